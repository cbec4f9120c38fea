#pragma once

#include "ZuMutex.h"

#include <QString>

// One entry of a ZuLockList: a name and the mutex that the thread which took the name holds.
struct ZuFileLocker
{
    explicit ZuFileLocker(const QString &lockName)
        : name(lockName)
    {
    }

    QString name;
    ZuMutex mutex;
};
