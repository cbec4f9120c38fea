#pragma once

#include "dbfilecabinet_global.h"

#include <QSharedPointer>
#include <QSqlDatabase>

class ZuMutex;

namespace file_browser {

// The calling thread's connection to the local database, held for one statement: while it lives,
// the connection's lock is held, so no other database object removes the connection under it.
// Make every QSqlQuery on it after the holder, so that the queries go first.
class DBFILECABINET_EXPORT LocalConnection
{
public:
    // Takes over a lock that the caller has locked.
    LocalConnection(QSharedPointer<ZuMutex> heldLock, const QSqlDatabase &database);
    LocalConnection(LocalConnection &&other) noexcept;
    LocalConnection(const LocalConnection &) = delete;
    LocalConnection &operator=(const LocalConnection &) = delete;
    LocalConnection &operator=(LocalConnection &&) = delete;
    ~LocalConnection();

    // Open, or closed when it could not be opened (its statements then fail).
    QSqlDatabase &Database();

private:
    QSharedPointer<ZuMutex> m_lock;
    QSqlDatabase m_database;
};

} // namespace file_browser
