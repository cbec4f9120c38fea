#include "ZuIDatabase.h"

#include "ZuDBException.h"
#include "ZuFieldsObject.h"
#include "ZuLog.h"
#include "ZuSqlStatementText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <memory>

namespace zuqtbase {

namespace {

#if defined(ZU_UPDATER_BUILD)
QSqlDatabase &sqlOf(QSqlDatabase &connection)
{
    return connection;
}
#else
QSqlDatabase &sqlOf(ZuSqlDatabase &connection)
{
    return connection.database;
}
#endif

bool run(QSqlQuery &query, const QString &sql, const ZuIDatabase::Binder &binder)
{
    if (!binder)
        return query.exec(sql);
    query.prepare(sql);
    binder(query);
    return query.exec();
}

void runOrThrow(QSqlQuery &query, const QString &sql, const ZuIDatabase::Binder &binder)
{
    if (!run(query, sql, binder))
        throw ZuDBException(QStringLiteral("查询失败") + query.lastError().text());
}

#if !defined(ZU_UPDATER_BUILD)
// The number of rows of an executed select. Qt calls numRowsAffected undefined for a select (the
// SQLite driver answers the change count of the last update), so the rows are counted when the
// driver cannot tell the size.
int rowCount(QSqlQuery &query)
{
    if (query.size() >= 0)
        return query.size();
    if (!query.last())
        return 0;
    if (query.at() >= 0)
        return query.at() + 1;
    // Some ODBC drivers cannot tell the row number of a scrollable cursor.
    int count = 0;
    for (bool more = query.first(); more; more = query.next())
        ++count;
    return count;
}
#endif

} // namespace

ZuIDatabase::~ZuIDatabase() = default;

QString ZuIDatabase::_SelectOneText(const QString &columns, const QString &table, const QString &where,
                                    const QString &orderBy) const
{
    return ZuSqlStatementText::SelectTop1(columns, table, where, orderBy);
}

bool ZuIDatabase::ExecuteSql(const QString &sql, Binder binder, Reader reader) const
{
    Connection connection = _GetDatabase();
    QSqlQuery query(sqlOf(connection));
    if (run(query, sql, binder)) {
        if (reader)
            reader(query);
        return true;
    }
    const QString error = query.lastError().text();
#if defined(ZU_UPDATER_BUILD)
    ZU_LOG(zulog::KindError, "%s", error.toUtf8().constData());
#else
    if (binder)
        ZU_LOG(zulog::KindError, "数据库操作失败，sql：%s，error：%s", sql.toUtf8().constData(),
               error.toUtf8().constData());
    else
        ZU_LOG(zulog::KindError, "%s", error.toUtf8().constData());
#endif
    return false;
}

int ZuIDatabase::Require(RowHandler onRow, Creator creator, const QString &table, const QString &where,
                         const QString &orderBy, long pageSize, long pageIndex, Binder binder) const
{
    const std::unique_ptr<ZuFieldsObject> columns(creator());
    const QString sql = ZuSqlStatementText::Select(columns->FormatFieldNameList(), table, where, orderBy);

    Connection connection = _GetDatabase();
    QSqlQuery query(sqlOf(connection));
    runOrThrow(query, sql, binder);
#if defined(ZU_UPDATER_BUILD)
    const int count = query.size();
#else
    const int count = rowCount(query);
#endif

    const bool positioned = pageIndex > 0 ? query.seek(static_cast<int>(pageSize * (pageIndex - 1)))
                                          : query.first();
    if (!positioned)
        return count;
    long delivered = 0;
    do {
        std::unique_ptr<ZuFieldsObject> record(creator());
        record->FromQSqlQuery(query);
        if (!onRow)
            throw std::bad_function_call();
        onRow(record.release());
        ++delivered;
    } while ((pageSize <= 0 || delivered < pageSize) && query.next());
    return count;
}

ZuFieldsObject *ZuIDatabase::RequireOne(Creator creator, const QString &table, const QString &where,
                                        const QString &orderBy, Binder binder) const
{
    const std::unique_ptr<ZuFieldsObject> columns(creator());
    const QString sql = _SelectOneText(columns->FormatFieldNameList(), table, where, orderBy);

    Connection connection = _GetDatabase();
    QSqlQuery query(sqlOf(connection));
    runOrThrow(query, sql, binder);
    if (!query.first())
        return nullptr;
    std::unique_ptr<ZuFieldsObject> record(creator());
    record->FromQSqlQuery(query);
    return record.release();
}

bool ZuIDatabase::InsertObject(const QString &table, const ZuFieldsObject &record) const
{
    return ExecuteSql(ZuSqlStatementText::Insert(table, record),
                      [&record](QSqlQuery &query) { record.BindToQuery(query); });
}

bool ZuIDatabase::UpdateObject(const QString &table, const ZuFieldsObject &before,
                               const ZuFieldsObject &after, Binder keyBinder) const
{
    const QList<ZuFieldPtr> changed = after.DiffrentFields(before);
    if (changed.isEmpty())
        return true;
    return ExecuteSql(ZuSqlStatementText::Update(table, changed, after.GetKey()),
                      [&changed, &keyBinder](QSqlQuery &query) {
                          for (const ZuFieldPtr &field : changed)
                              query.addBindValue(QVariant(field->ToString()), QSql::In);
                          keyBinder(query);
                      });
}

bool ZuIDatabase::DeleteObject(const QString &table, const QString &keyColumn, Binder binder) const
{
    return ExecuteSql(ZuSqlStatementText::Delete(table, keyColumn), binder);
}

} // namespace zuqtbase
