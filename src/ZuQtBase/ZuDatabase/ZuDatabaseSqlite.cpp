/*
 * Gives the shared connection code SQLite's driver name, the plain file path and a connection name
 * for each thread, and replaces the base class's select texts with ones in SQLite's dialect. In
 * the main build the base class pools the connections; in the updater build the registry finds or
 * makes the thread's connection on each _getDatabase call.
 */
#include "ZuDatabaseSqlite.h"

#include "ZuSqlConnectionRegistry.h"
#include "ZuSqlStatementText.h"

namespace zuqtbase {

namespace {
const QString kDriver = QStringLiteral("QSQLITE");
}

#if defined(ZU_UPDATER_BUILD)
ZuDatabaseSqlite::ZuDatabaseSqlite(const QString &filePath, const QString &user, const QString &password)
    : m_filePath(filePath)
    , m_user(user)
    , m_password(password)
{
}

ZuDatabaseSqlite::~ZuDatabaseSqlite()
{
    ZuSqlConnectionRegistry::RemoveOwn(_getId());
}

ZuIDatabase::Connection ZuDatabaseSqlite::_getDatabase() const
{
    return ZuSqlConnectionRegistry::OpenForThread(_getId(), kDriver, m_filePath, m_user, m_password);
}
#else
ZuDatabaseSqlite::ZuDatabaseSqlite(const QString &filePath, const QString &user, const QString &password,
                                   int maxConnections)
    : ZuADatabase(user, password, maxConnections)
    , m_filePath(filePath)
{
}

ZuDatabaseSqlite::~ZuDatabaseSqlite() = default;

QString ZuDatabaseSqlite::_getType() const
{
    return kDriver;
}

QString ZuDatabaseSqlite::_getDbn() const
{
    return m_filePath;
}

QString ZuDatabaseSqlite::_selectPageText(const QString &columns, const QString &table, const QString &where,
                                         const QString &orderBy, qint64 firstRow, qint64 rowCount,
                                         bool *pageOnly) const
{
    *pageOnly = true;
    // The text itself skips to firstRow, so Require has to step onto the first result row with
    // next(); a seek to firstRow would skip those rows twice.
    return ZuSqlStatementText::SelectLimit(columns, table, where, orderBy, firstRow, rowCount);
}
#endif

QString ZuDatabaseSqlite::_getId() const
{
    return ZuSqlConnectionRegistry::ConnectionName({m_filePath, ZuSqlConnectionRegistry::ThreadIdText()});
}

QString ZuDatabaseSqlite::_selectOneText(const QString &columns, const QString &table,
                                         const QString &where, const QString &orderBy) const
{
    // SQLite does not know "select top 1", which the base class would write.
    return ZuSqlStatementText::SelectLimit1(columns, table, where, orderBy);
}

} // namespace zuqtbase
