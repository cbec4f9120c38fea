/*
 * Supplies the SQL Server connection on which the inherited statements run: each request for a
 * database builds an ODBC connection text from the stored server and database and passes it, with
 * the login, to the base class, which opens it per thread.
 */
#include "DataBaseLocalSqlServer.h"

namespace file_browser {

DataBaseLocalSqlServer::DataBaseLocalSqlServer(const QString &server, const QString &database, const QString &user,
                                               const QString &password)
    : m_server(server)
    , m_database(database)
    , m_user(user)
    , m_password(password)
{
}

DataBaseLocalSqlServer::DataBaseLocalSqlServer(const DataBaseLocalSqlServer &other) = default;
DataBaseLocalSqlServer &DataBaseLocalSqlServer::operator=(const DataBaseLocalSqlServer &other) = default;
DataBaseLocalSqlServer::~DataBaseLocalSqlServer() = default;

QString DataBaseLocalSqlServer::GetId() const
{
    return m_server + m_database;
}

LocalConnection DataBaseLocalSqlServer::GetDatabase() const
{
    // One arg() call, so a "%2" inside the server text is not taken for the database.
    const QString name = QStringLiteral("DRIVER={SQL SERVER};SERVER=%1;DATABASE=%2").arg(m_server, m_database);
    // Server "db01" with database "Files" gives the name prefix "db01Files"; no setup statement is
    // passed.
    return OpenThreadConnection(GetId(), QStringLiteral("QODBC"), name, m_user, m_password);
}

} // namespace file_browser
