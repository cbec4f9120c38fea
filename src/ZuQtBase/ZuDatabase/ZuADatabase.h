#pragma once

#if !defined(ZU_UPDATER_BUILD)

#include "ZuIDatabase.h"
#include "ZuMutex.h"
#include "ZuSqlDatabaseKey.h"

#include <QList>
#include <QString>

namespace zuqtbase {

// A database whose connections are pooled: one named connection per thread, made on the thread's
// first call, kept open for its later calls, and thinned out, oldest first, when the pool reaches
// its maximum. Back ends name the Qt SQL driver (_getType), the database given to it (_getDbn)
// and the connection of the calling thread (_getId).
//
// A connection is never handed to two threads at once: each thread uses only the connection named
// after it, and a connection is removed only by whoever holds its lock. Thinning out skips
// connections in use rather than waiting for them, so no call ever waits for another thread's
// statement. Two database objects over the same database meet the same connections (the names
// come from the database and the thread) and share their locks.
class ZUQTBASE_EXPORT ZuADatabase : public ZuIDatabase
{
    Q_DISABLE_COPY(ZuADatabase)

protected:
    explicit ZuADatabase(const QString &user = QString(), const QString &password = QString(),
                         int maxConnections = 20);
    ~ZuADatabase() override;

    QString _getId() const override = 0;
    Connection _getDatabase() const override;
    // The Qt SQL driver name.
    virtual QString _getType() const = 0;
    // The database name given to the driver (a file, or an ODBC connection string).
    virtual QString _getDbn() const = 0;

    // A copy of the pool entry of that name; an entry without name and lock when there is none.
    ZuSqlDatabaseKey _findKey(const QString &name) const;
    // Removes the n oldest connections that are not in use (every free one when n <= 0).
    void _removeFrontDatabase(int n) const;

private:
    int _indexOf(const QString &name) const;
    void _makeRoom() const;

    QString m_user;
    QString m_password;
    int m_maxConnections;
    mutable QList<ZuSqlDatabaseKey> m_pool; // oldest first
    mutable ZuMutex m_poolMutex;
};

} // namespace zuqtbase

#endif
