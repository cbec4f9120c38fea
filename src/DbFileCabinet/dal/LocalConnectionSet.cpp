/*
 * Gives each calling thread its own connection and returns it with that connection's lock held.
 * Open first clears out connections of ended threads, then finds or makes the caller's and records
 * it in m_made with the thread's life token. While threads are calling Open, m_lock guards m_made,
 * and the registry's lock for a name guards the connection itself.
 */
#include "LocalConnectionSet.h"

#include "CabinetLog.h"
#include "ZuMutex.h"
#include "ZuSqlConnectionRegistry.h"

#include <QSqlError>
#include <QSqlQuery>

using zuqtbase::ZuSqlConnectionRegistry;

namespace file_browser {

namespace {

// Lives as long as the calling thread.
std::weak_ptr<void> threadLifeToken()
{
    // The thread holds the only lasting strong reference, so the weak pointers in m_made expire
    // when it ends.
    thread_local const std::shared_ptr<void> token = std::make_shared<char>(0);
    return token;
}

} // namespace

LocalConnectionSet::LocalConnectionSet() = default;

LocalConnectionSet::~LocalConnectionSet()
{
    for (auto it = m_made.constBegin(); it != m_made.constEnd(); ++it) {
        const QSharedPointer<ZuMutex> lock = ZuSqlConnectionRegistry::Lock(it.key());
        // Waits for a holder that still has the connection in use.
        ZuMutexLocker locker(*lock);
        if (QSqlDatabase::contains(it.key()))
            ZuSqlConnectionRegistry::Remove(it.key());
    }
}

LocalConnection LocalConnectionSet::Open(const QString &prefix, const QString &driver,
                                         const QString &databaseName, const QString &user,
                                         const QString &password, const QString &setupStatement)
{
    RemoveConnectionsOfEndedThreads();

    const QString name = prefix + ZuSqlConnectionRegistry::ThreadIdText();
    QSharedPointer<ZuMutex> lock = ZuSqlConnectionRegistry::Lock(name);
    // Taken before the lookup and not released here: the returned LocalConnection unlocks it when
    // destroyed.
    lock->Lock();
    QSqlDatabase database = ZuSqlConnectionRegistry::Find(name);
    if (!database.isValid())
        database = ZuSqlConnectionRegistry::Add(name, driver, databaseName, user, password);
    {
        QMutexLocker locker(&m_lock);
        // Replaces an older token under the same name, so a reused thread id counts as alive
        // again.
        m_made.insert(name, threadLifeToken());
    }
    if (!database.isOpen()) {
        if (!database.open()) {
            ZU_CABINET_DEBUG() << database.lastError().text();
        } else if (!setupStatement.isEmpty()) {
            QSqlQuery setup(database);
            if (!setup.exec(setupStatement))
                ZU_CABINET_DEBUG() << setup.lastError().text();
        }
    }
    return LocalConnection(std::move(lock), database);
}

void LocalConnectionSet::RemoveConnectionsOfEndedThreads()
{
    // Names are gathered under m_lock but removed after its release, because Open takes m_lock
    // while holding a name's lock.
    QStringList ended;
    {
        QMutexLocker locker(&m_lock);
        for (auto it = m_made.begin(); it != m_made.end();) {
            if (it.value().expired()) {
                ended.append(it.key());
                it = m_made.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const QString &name : ended) {
        const QSharedPointer<ZuMutex> lock = ZuSqlConnectionRegistry::Lock(name);
        if (!lock->TryLock()) {
            // A thread that got the ended thread's id is using the name: leave it to that thread.
            continue;
        }
        if (QSqlDatabase::contains(name))
            ZuSqlConnectionRegistry::Remove(name);
        lock->Unlock();
    }
}

} // namespace file_browser
