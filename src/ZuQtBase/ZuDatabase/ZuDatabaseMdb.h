#pragma once

#if defined(ZU_UPDATER_BUILD)
#include "ZuIDatabase.h"
#else
#include "ZuADatabase.h"
#endif

namespace zuqtbase {

// An Access database file reached through ODBC (driver "QODBC", the connection string
// "DRIVER={Microsoft Access Driver (*.mdb)};FIL={MS Access};DBQ=<file>"). Each thread works on its
// own connection, named by the file path and the thread id (ZuSqlConnectionRegistry::ConnectionName).
class ZUQTBASE_EXPORT ZuDatabaseMdb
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
    explicit ZuDatabaseMdb(const QString &filePath, const QString &user = QString(),
                           const QString &password = QString());
#else
    explicit ZuDatabaseMdb(const QString &filePath, const QString &user = QString(),
                           const QString &password = QString(), int maxConnections = 20);
#endif
    ~ZuDatabaseMdb() override;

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

    QString m_filePath;
#if defined(ZU_UPDATER_BUILD)
    QString m_user;
    QString m_password;
#endif
};

} // namespace zuqtbase
