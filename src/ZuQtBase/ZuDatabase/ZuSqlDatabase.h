#pragma once

#if !defined(ZU_UPDATER_BUILD)

#include "zuqtbase_global.h"

#include <QSharedPointer>
#include <QSqlDatabase>

class ZuMutex;

namespace zuqtbase {

// A pooled connection held by the calling thread. Making one takes the connection's lock; the
// lock is given back when the last copy goes. Keep every copy in the thread that made it: a
// connection is never used by two threads, and only the holder can give the lock back.
struct ZUQTBASE_EXPORT ZuSqlDatabase
{
    explicit ZuSqlDatabase(const QSharedPointer<ZuMutex> &lock);

    // Declared first so that it goes last, after the connection handle below.
    QSharedPointer<ZuMutex> hold;
    QSqlDatabase database;
};

} // namespace zuqtbase

#endif
