#include "LocalConnection.h"

#include "ZuMutex.h"

#include <utility>

namespace file_browser {

LocalConnection::LocalConnection(QSharedPointer<ZuMutex> heldLock, const QSqlDatabase &database)
    : m_lock(std::move(heldLock))
    , m_database(database)
{
}

LocalConnection::LocalConnection(LocalConnection &&other) noexcept
    : m_lock(std::move(other.m_lock))
    , m_database(std::move(other.m_database))
{
    other.m_lock.reset();
}

LocalConnection::~LocalConnection()
{
    // The handle goes before the lock: only a holder of the lock may remove the connection.
    m_database = QSqlDatabase();
    if (m_lock)
        m_lock->Unlock();
}

QSqlDatabase &LocalConnection::Database()
{
    return m_database;
}

} // namespace file_browser
