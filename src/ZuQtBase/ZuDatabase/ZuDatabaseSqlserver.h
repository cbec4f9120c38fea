#pragma once

#if defined(ZU_UPDATER_BUILD)
#include "ZuIDatabase.h"
#else
#include "ZuADatabase.h"
#endif

namespace zuqtbase {

// A SQL Server database reached through ODBC (driver "QODBC", the connection string
// "DRIVER={SQL SERVER};SERVER=<server>;DATABASE=<database>"). Each thread works on its own
// connection, named by the server, the database and the thread id
// (ZuSqlConnectionRegistry::ConnectionName).
class ZUQTBASE_EXPORT ZuDatabaseSqlserver
#if defined(ZU_UPDATER_BUILD)
    : public ZuIDatabase
#else
    : public ZuADatabase
#endif
{
public:
#if defined(ZU_UPDATER_BUILD)
    // Opens nothing; the calling thread's connection is opened by its first statement and
    // removed when the object goes in that thread.
    ZuDatabaseSqlserver(const QString &server, const QString &database, const QString &user = QString(),
                        const QString &password = QString());
#else
    ZuDatabaseSqlserver(const QString &server, const QString &database, const QString &user = QString(),
                        const QString &password = QString(), int maxConnections = 20);
#endif
    ~ZuDatabaseSqlserver() override;

protected:
    QString _getId() const override;
#if defined(ZU_UPDATER_BUILD)
    Connection _getDatabase() const override;
#else
    QString _getType() const override;
    QString _getDbn() const override;
#endif

private:
    QString _connectionString() const;

    QString m_server;
    QString m_database;
#if defined(ZU_UPDATER_BUILD)
    QString m_user;
    QString m_password;
#endif
};

} // namespace zuqtbase
