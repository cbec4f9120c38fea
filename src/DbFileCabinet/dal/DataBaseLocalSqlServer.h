#pragma once

#include "DataBaseLocalQSql.h"

namespace file_browser {

// The cabinet's statements on a SQL Server database through Qt's ODBC driver
// ("DRIVER={SQL SERVER};SERVER=<server>;DATABASE=<database>"), for hosts; the cabinet itself
// uses DataBaseLocalMdb. Each thread gets its own connection, named by the server and database
// texts (joined without a separator) and the thread id; all of the object's connections go with
// it.
//
// The task table is created with Access column types ("guid", "long") that SQL Server refuses,
// so on a real SQL Server the task queue only works when the host has made "dbf_Task" itself.
class DBFILECABINET_EXPORT DataBaseLocalSqlServer : public DataBaseLocalQSql
{
public:
    DataBaseLocalSqlServer(const QString &server, const QString &database, const QString &user,
                           const QString &password);
    DataBaseLocalSqlServer(const DataBaseLocalSqlServer &other);
    DataBaseLocalSqlServer &operator=(const DataBaseLocalSqlServer &other);
    ~DataBaseLocalSqlServer() override;

private:
    LocalConnection GetDatabase() const override;
    // The connection's name before the thread id.
    QString GetId() const;

    QString m_server;
    QString m_database;
    QString m_user;
    QString m_password;
};

} // namespace file_browser
