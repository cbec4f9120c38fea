/*
 * Finds, makes, opens and removes Qt's named connections, and remembers which thread made each
 * one. Qt's own registry holds the connections; the Records table beside it holds a shared lock
 * and an owner serial for each name. Find hands back a connection only to the thread that made it
 * and clears away one left under the same name by another thread. Callers then use Add if nothing
 * was found, and Open last.
 */
#include "ZuSqlConnectionRegistry.h"

#include "ZuDBException.h"
#include "ZuMutex.h"

#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QThread>
#include <QWeakPointer>

#include <atomic>

namespace zuqtbase {

namespace {

// A number no other thread of the process ever gets, unlike the system's thread id.
quint64 currentThreadSerial()
{
    // Serials start at 1, which leaves 0 free to mean "not numbered yet" here and "no owner" in a
    // record.
    static std::atomic<quint64> s_last{0};
    thread_local quint64 t_serial = 0;
    if (t_serial == 0)
        t_serial = ++s_last;
    return t_serial;
}

struct ConnectionRecord
{
    // Weak, so the table does not keep a lock alive once the pools and users that share it are
    // gone.
    QWeakPointer<ZuMutex> lock;
    quint64 owner = 0; // serial of the thread whose connection is in Qt's registry; 0 for none
};

class Records
{
public:
    static Records &instance()
    {
        static Records records;
        return records;
    }

    QSharedPointer<ZuMutex> lock(const QString &name)
    {
        QMutexLocker locker(&m_mutex);
        ConnectionRecord &record = _record(name);
        // Everyone asking for a name gets the same mutex while somebody still holds a pointer to
        // it; a new one is made only after the last pointer has gone.
        QSharedPointer<ZuMutex> lock = record.lock.toStrongRef();
        if (!lock) {
            lock = QSharedPointer<ZuMutex>::create();
            record.lock = lock;
        }
        return lock;
    }

    quint64 owner(const QString &name) const
    {
        QMutexLocker locker(&m_mutex);
        // value() gives a default record for an unknown name, so the answer is 0 and nothing is
        // inserted.
        return m_records.value(name).owner;
    }

    void setOwner(const QString &name, quint64 owner)
    {
        QMutexLocker locker(&m_mutex);
        _record(name).owner = owner;
    }

private:
    // Records of names that have neither a connection nor a lock are dropped now and then, so
    // the table does not grow with every thread that ever ran.
    ConnectionRecord &_record(const QString &name)
    {
        if (!m_records.contains(name) && m_records.size() >= m_pruneAt) {
            for (auto it = m_records.begin(); it != m_records.end();) {
                if (it->owner == 0 && !it->lock.toStrongRef())
                    it = m_records.erase(it);
                else
                    ++it;
            }
            // Doubling keeps the full scans rare: if 50 records survive, the next scan waits for
            // 100; if 10 survive, it waits for 64.
            m_pruneAt = qMax(64, 2 * m_records.size());
        }
        // The reference is valid only while m_mutex is held, as a later insertion may move the
        // records.
        return m_records[name];
    }

    mutable QMutex m_mutex;
    QHash<QString, ConnectionRecord> m_records;
    int m_pruneAt = 64;
};

} // namespace

QString ZuSqlConnectionRegistry::ThreadIdText()
{
    // The system can give an ended thread's id to a new thread, so this text alone does not prove
    // who made a connection; the owner serial does.
    return QString::number(static_cast<long>(reinterpret_cast<quintptr>(QThread::currentThreadId())), 10);
}

QString ZuSqlConnectionRegistry::ConnectionName(const QStringList &parts)
{
    QStringList escaped;
    // Backslashes are doubled first, or those added before each | would be doubled too. Escaping
    // keeps different parts apart: "a|b" and "c" give a\|b|c, while "a" and "b|c" give a|b\|c.
    for (QString part : parts)
        escaped.append(part.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                           .replace(QLatin1Char('|'), QLatin1String("\\|")));
    return escaped.join(QLatin1Char('|'));
}

QSharedPointer<ZuMutex> ZuSqlConnectionRegistry::Lock(const QString &name)
{
    return Records::instance().lock(name);
}

QSqlDatabase ZuSqlConnectionRegistry::Find(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return QSqlDatabase();
    // The false keeps Qt from opening the connection here, so that Open can do it and report a
    // failure.
    if (Records::instance().owner(name) == currentThreadSerial())
        return QSqlDatabase::database(name, false);
    // Made by another thread whose id text was the same. Qt allows a connection to be used only in
    // the thread that created it, so it is replaced, not reused.
    Remove(name);
    return QSqlDatabase();
}

QSqlDatabase ZuSqlConnectionRegistry::Add(const QString &name, const QString &driver,
                                          const QString &databaseName, const QString &user,
                                          const QString &password)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(driver, name);
    database.setDatabaseName(databaseName);
    // Connect options take effect only when set before the connection is opened, and this one is
    // known only to the SQLite driver.
    if (driver == QLatin1String("QSQLITE"))
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteBusyTimeoutMs));
    if (!user.isEmpty())
        database.setUserName(user);
    if (!password.isEmpty())
        database.setPassword(password);
    Records::instance().setOwner(name, currentThreadSerial());
    return database;
}

void ZuSqlConnectionRegistry::Open(QSqlDatabase &database)
{
    // An open connection passes straight through, which makes the call cheap to repeat before each
    // statement.
    if (database.isOpen() || database.open())
        return;
    throw ZuDBException(QStringLiteral("打开数据库失败，错误：") + database.lastError().text());
}

void ZuSqlConnectionRegistry::Remove(const QString &name)
{
    // No QSqlDatabase copy or query on this connection may still be in use, or Qt warns and those
    // queries stop working.
    QSqlDatabase::removeDatabase(name);
    Records::instance().setOwner(name, 0);
}

void ZuSqlConnectionRegistry::RemoveOwn(const QString &name)
{
    // The owner test leaves alone a connection that an earlier thread with the same id made.
    if (QSqlDatabase::contains(name) && Records::instance().owner(name) == currentThreadSerial())
        Remove(name);
}

QSqlDatabase ZuSqlConnectionRegistry::OpenForThread(const QString &name, const QString &driver,
                                                    const QString &databaseName,
                                                    const QString &user, const QString &password)
{
    QSqlDatabase database = Find(name);
    // If Open throws below, the new connection stays registered, and the thread's next call finds
    // it and tries to open it again.
    if (!database.isValid())
        database = Add(name, driver, databaseName, user, password);
    Open(database);
    return database;
}

} // namespace zuqtbase
