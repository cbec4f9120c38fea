#pragma once

#include "zuqtbase_global.h"

#include <QSharedPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class ZuMutex;

namespace zuqtbase {

// Keeps track of the per-thread connections of the database layer in Qt's connection registry.
//
// A connection name ends with the id of the thread that uses it. The system hands the id of an
// ended thread to the next thread it starts, and Qt refuses a connection in any thread but the one
// that made it, so a name may still stand for the connection of a thread that has ended. The
// registry remembers which thread made each connection and treats a connection of another thread
// as left over: it is removed and made anew for the calling thread.
//
// It also hands out one lock per connection name, shared by every database object that uses the
// name: the connection is in use while its lock is held, and only a holder of the lock may remove
// it from Qt's registry.
class ZUQTBASE_EXPORT ZuSqlConnectionRegistry
{
public:
    ZuSqlConnectionRegistry() = delete;

    // The calling thread's id in decimal, as connection names end with it.
    static QString ThreadIdText();

    // A connection name made of parts (a path, or a server and a database, then the thread id):
    // each part with "\" and "|" escaped by a "\", joined by "|", so that different parts never
    // give one name ("db1" and thread 23, "db12" and thread 3).
    static QString ConnectionName(const QStringList &parts);

    // The lock of the connection of that name; the same object for every caller while anyone
    // keeps it.
    static QSharedPointer<ZuMutex> Lock(const QString &name);

    // The calling thread's connection of that name, not opened; an invalid connection when there
    // is none. A connection of that name made by another thread is removed first. Call it with the
    // name's lock held.
    static QSqlDatabase Find(const QString &name);

    // How long a statement on a SQLite file waits for a lock that another connection holds
    // before it fails with "database is locked" (Qt's own default is 5 s, which many writers on
    // one file exceed under load).
    static constexpr int SqliteBusyTimeoutMs = 60000;

    // Adds a connection of that name for the calling thread; user name and password are set only
    // when they are not empty, and a SQLite connection waits SqliteBusyTimeoutMs for a busy file.
    // Call it with the name's lock held and no connection of the name.
    static QSqlDatabase Add(const QString &name, const QString &driver, const QString &databaseName,
                            const QString &user, const QString &password);

    // Opens the connection unless it is open; throws ZuDBException
    // ("打开数据库失败，错误：" and the driver's text) when that fails.
    static void Open(QSqlDatabase &database);

    // Removes the connection of that name from Qt's registry. Call it with the name's lock held.
    static void Remove(const QString &name);

    // Removes the connection of that name when the calling thread made it.
    static void RemoveOwn(const QString &name);

    // The calling thread's connection of that name, opened; made and added when missing. For
    // the form without a pool, where only the calling thread ever touches its connection.
    static QSqlDatabase OpenForThread(const QString &name, const QString &driver,
                                      const QString &databaseName, const QString &user,
                                      const QString &password);
};

} // namespace zuqtbase
