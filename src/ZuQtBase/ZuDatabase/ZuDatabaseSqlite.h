#pragma once

#if defined(ZU_UPDATER_BUILD)
#include "ZuIDatabase.h"
#else
#include "ZuADatabase.h"
#endif

namespace zuqtbase {

// A SQLite database file (driver "QSQLITE"). Each thread works on its own connection, named by the
// file path and the thread id (ZuSqlConnectionRegistry::ConnectionName).
class ZUQTBASE_EXPORT ZuDatabaseSqlite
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
    explicit ZuDatabaseSqlite(const QString &filePath, const QString &user = QString(),
                              const QString &password = QString());
#else
    explicit ZuDatabaseSqlite(const QString &filePath, const QString &user = QString(),
                              const QString &password = QString(), int maxConnections = 20);
#endif
    ~ZuDatabaseSqlite() override;

protected:
    QString _getId() const override;
    QString _selectOneText(const QString &columns, const QString &table, const QString &where,
                           const QString &orderBy) const override;
#if defined(ZU_UPDATER_BUILD)
    Connection _getDatabase() const override;
#else
    // SQLite's dialect: the page alone, through "limit" and "offset".
    QString _selectPageText(const QString &columns, const QString &table, const QString &where,
                            const QString &orderBy, qint64 firstRow, qint64 rowCount,
                            bool *pageOnly) const override;
    QString _getType() const override;
    QString _getDbn() const override;
#endif

private:
    QString m_filePath;
#if defined(ZU_UPDATER_BUILD)
    QString m_user;
    QString m_password;
#endif
};

} // namespace zuqtbase
