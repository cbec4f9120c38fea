/*
 * Describes one SQL Server database to the shared connection code through a driver name, an ODBC
 * connection string and a connection name. User and password stay out of the connection string and
 * travel beside it to the registry, which sets them on the connection when they are not empty.
 */
#include "ZuDatabaseSqlserver.h"

#include "ZuSqlConnectionRegistry.h"

namespace zuqtbase {

namespace {
const QString kDriver = QStringLiteral("QODBC");
}

#if defined(ZU_UPDATER_BUILD)
ZuDatabaseSqlserver::ZuDatabaseSqlserver(const QString &server, const QString &database,
                                         const QString &user, const QString &password)
    : m_server(server)
    , m_database(database)
    , m_user(user)
    , m_password(password)
{
}

ZuDatabaseSqlserver::~ZuDatabaseSqlserver()
{
    // The id is that of the destroying thread, so connections opened by other threads stay
    // registered.
    ZuSqlConnectionRegistry::RemoveOwn(_getId());
}

ZuIDatabase::Connection ZuDatabaseSqlserver::_getDatabase() const
{
    // Called for each statement, but only the thread's first call has to open; later ones find the
    // open connection by its name.
    return ZuSqlConnectionRegistry::OpenForThread(_getId(), kDriver, _connectionString(), m_user,
                                                  m_password);
}
#else
ZuDatabaseSqlserver::ZuDatabaseSqlserver(const QString &server, const QString &database,
                                         const QString &user, const QString &password,
                                         int maxConnections)
    : ZuADatabase(user, password, maxConnections)
    , m_server(server)
    , m_database(database)
{
}

ZuDatabaseSqlserver::~ZuDatabaseSqlserver() = default;

QString ZuDatabaseSqlserver::_getType() const
{
    return kDriver;
}

QString ZuDatabaseSqlserver::_getDbn() const
{
    return _connectionString();
}
#endif

QString ZuDatabaseSqlserver::_getId() const
{
    // Server and database are separate parts, so two databases on one server get different
    // connections: server s, databases a and b and thread id 7 give s|a|7 and s|b|7.
    return ZuSqlConnectionRegistry::ConnectionName({m_server, m_database, ZuSqlConnectionRegistry::ThreadIdText()});
}

QString ZuDatabaseSqlserver::_connectionString() const
{
    // One arg() call, so a "%2" inside the server text is not taken for the database.
    return QStringLiteral("DRIVER={SQL SERVER};SERVER=%1;DATABASE=%2").arg(m_server, m_database);
}

} // namespace zuqtbase
