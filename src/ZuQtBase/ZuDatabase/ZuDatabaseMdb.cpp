/*
 * Supplies the driver, the ODBC connection string and the per-thread connection name for an Access
 * file. In the main build ZuADatabase pools connections made from these; in the updater build
 * _getDatabase goes straight to the registry, and the destructor removes the calling thread's
 * connection.
 */
#include "ZuDatabaseMdb.h"

#include "ZuSqlConnectionRegistry.h"

namespace zuqtbase {

namespace {
const QString kDriver = QStringLiteral("QODBC");
}

#if defined(ZU_UPDATER_BUILD)
ZuDatabaseMdb::ZuDatabaseMdb(const QString &filePath, const QString &user, const QString &password)
    : m_filePath(filePath)
    , m_user(user)
    , m_password(password)
{
}

ZuDatabaseMdb::~ZuDatabaseMdb()
{
    ZuSqlConnectionRegistry::RemoveOwn(_getId());
}

ZuIDatabase::Connection ZuDatabaseMdb::_getDatabase() const
{
    return ZuSqlConnectionRegistry::OpenForThread(_getId(), kDriver, _connectionString(), m_user,
                                                  m_password);
}
#else
ZuDatabaseMdb::ZuDatabaseMdb(const QString &filePath, const QString &user, const QString &password,
                             int maxConnections)
    : ZuADatabase(user, password, maxConnections)
    , m_filePath(filePath)
{
}

ZuDatabaseMdb::~ZuDatabaseMdb() = default;

QString ZuDatabaseMdb::_getType() const
{
    return kDriver;
}

QString ZuDatabaseMdb::_getDbn() const
{
    return _connectionString();
}
#endif

QString ZuDatabaseMdb::_getId() const
{
    // File C:\a.mdb and thread id 12 give the name C:\\a.mdb|12, the backslash being doubled by
    // ConnectionName.
    return ZuSqlConnectionRegistry::ConnectionName({m_filePath, ZuSqlConnectionRegistry::ThreadIdText()});
}

QString ZuDatabaseMdb::_connectionString() const
{
    // QODBC takes a database name that contains DRIVER= as a whole connection string, not as the
    // name of a configured data source.
    return QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb)};FIL={MS Access};DBQ=") + m_filePath;
}

} // namespace zuqtbase
