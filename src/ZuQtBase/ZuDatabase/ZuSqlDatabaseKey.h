#pragma once

#if !defined(ZU_UPDATER_BUILD)

#include "ZuMutex.h"

#include <QSharedPointer>
#include <QString>

namespace zuqtbase {

// One entry of a connection pool: the connection's name in Qt's registry and its lock. The
// connection is in use while its lock is held.
struct ZuSqlDatabaseKey
{
    QString name;
    QSharedPointer<ZuMutex> lock;
};

} // namespace zuqtbase

#endif
