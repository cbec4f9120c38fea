/*
 * Keeps a list of named Qt connections and hands the calling thread its own one, locked and open.
 * _getDatabase takes m_poolMutex first and the connection's lock second, then finds or adds the
 * connection in the registry and opens it. Thinning out holds the same pool mutex but only tries
 * the connection locks, so it passes over a busy connection.
 */
#include "ZuADatabase.h"

#if !defined(ZU_UPDATER_BUILD)

#include "ZuDBException.h"
#include "ZuLog.h"
#include "ZuSqlConnectionRegistry.h"

namespace zuqtbase {

ZuADatabase::ZuADatabase(const QString &user, const QString &password, int maxConnections)
    : m_user(user)
    , m_password(password)
    , m_maxConnections(maxConnections)
{
}

ZuADatabase::~ZuADatabase()
{
    _removeFrontDatabase(0);
}

ZuIDatabase::Connection ZuADatabase::_getDatabase() const
{
    ZuMutexLocker pool(m_poolMutex);
    const QString id = _getId();
    const int index = _indexOf(id);
    const QSharedPointer<ZuMutex> lock =
        index >= 0 ? m_pool.at(index).lock : ZuSqlConnectionRegistry::Lock(id);

    // Held from here on, so no other thread (nor another object over the same database) can
    // remove the connection while this thread looks it up and uses it.
    ZuSqlDatabase connection(lock);
    connection.database = ZuSqlConnectionRegistry::Find(id);
    if (connection.database.isValid()
        && (connection.database.driverName() != _getType() || connection.database.databaseName() != _getDbn()))
        throw ZuDBException(QStringLiteral("打开数据库失败，错误：连接名%1已被另一个数据库使用").arg(id));
    // The entry goes into the pool before Open runs, so if opening throws, this thread's next call
    // finds the entry and tries again.
    if (index < 0) {
        _makeRoom();
        m_pool.append({id, lock});
    }
    if (!connection.database.isValid())
        connection.database = ZuSqlConnectionRegistry::Add(id, _getType(), _getDbn(), m_user, m_password);
    ZuSqlConnectionRegistry::Open(connection.database);
    return connection;
}

ZuSqlDatabaseKey ZuADatabase::_findKey(const QString &name) const
{
    ZuMutexLocker pool(m_poolMutex);
    const int index = _indexOf(name);
    return index >= 0 ? m_pool.at(index) : ZuSqlDatabaseKey();
}

void ZuADatabase::_removeFrontDatabase(int n) const
{
    // Locked a second time when _getDatabase comes here through _makeRoom, so ZuMutex has to let
    // its holder lock it again.
    ZuMutexLocker pool(m_poolMutex);
    if (n <= 0)
        n = m_pool.size();
    for (int i = 0; n > 0 && i < m_pool.size();) {
        // A copy, because removeAt destroys the list's entry while its lock is still to be
        // released.
        const ZuSqlDatabaseKey key = m_pool.at(i);
        // A connection in use stays, be its user another thread or this one further up the stack.
        if (key.lock->IsHeldByCurrentThread() || !key.lock->TryLock()) {
            ++i;
            continue;
        }
        ZuSqlConnectionRegistry::Remove(key.name);
        m_pool.removeAt(i);
        key.lock->Unlock();
        --n;
    }
}

int ZuADatabase::_indexOf(const QString &name) const
{
    for (int i = 0; i < m_pool.size(); ++i) {
        if (m_pool.at(i).name == name)
            return i;
    }
    return -1;
}

void ZuADatabase::_makeRoom() const
{
    if (m_pool.size() < m_maxConnections)
        return;
    // Half the maximum, rounded up: 20 gives 10.5001 and so 10, 5 gives 3.0001 and so 3. When
    // every connection is in use none is removed, and the pool grows past its maximum.
    const int n = static_cast<int>(m_maxConnections * 0.5 + 0.5001);
    ZU_LOG(zulog::KindInfo, "数据库连接池满，开始清除%d个连接", n);
    _removeFrontDatabase(n);
    ZU_LOG(zulog::KindInfo, "数据库连接池清除完毕");
}

} // namespace zuqtbase

#endif
