/*
 * Turns record operations into SQL text, runs it on the calling thread's connection and turns
 * result rows back into records. Each operation gets its text from ZuSqlStatementText or a back
 * end's override, obtains the connection from _getDatabase, and runs the query through the run
 * helper, which binds the values. The selects go through runOrThrow and throw on failure, while
 * insert, update and delete pass through ExecuteSql, which logs and returns false.
 */
#include "ZuIDatabase.h"

#include "ZuDBException.h"
#include "ZuFieldsObject.h"
#include "ZuLog.h"
#include "ZuSqlStatementText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <limits>
#include <memory>

namespace zuqtbase {

namespace {

#if defined(ZU_UPDATER_BUILD)
// The two overloads hide the build's connection type, so the operations below are written once for
// both.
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
    // Binding has to follow prepare, since preparing a statement discards the values bound before.
    query.prepare(sql);
    binder(query);
    return query.exec();
}

void runOrThrow(QSqlQuery &query, const QString &sql, const ZuIDatabase::Binder &binder)
{
    if (!run(query, sql, binder))
        throw ZuDBException(QStringLiteral("查询失败") + query.lastError().text());
}

// The first row of the page Require hands over: pageSize × (pageIndex − 1) when pageIndex is 1 or
// more, else 0; -1 when that is no row, because it lies before the first one or past what an int
// counts (where it would otherwise wrap round to another page).
qint64 firstRowOfPage(long pageSize, long pageIndex)
{
    if (pageIndex <= 0)
        return 0;
    // Page 3 of 20 rows starts at 20 × 2 = 40. A page size of -5 with page 3 gives -10 and so -1,
    // while page 1 gives 0 for any size.
    qint64 first = 0;
    if (__builtin_mul_overflow(qint64(pageSize), qint64(pageIndex) - 1, &first) || first < 0
        || first > std::numeric_limits<int>::max())
        return -1;
    return first;
}

// Hands one new record per row to onRow, from the row the query is on: pageSize rows, or every
// row when pageSize is 0 or less.
void deliverRows(QSqlQuery &query, const ZuIDatabase::RowHandler &onRow, const ZuIDatabase::Creator &creator,
                 long pageSize)
{
    // The query must already stand on a row, because the loop reads before it moves. The count is
    // tested before next(), so no row beyond the page is fetched.
    long delivered = 0;
    do {
        std::unique_ptr<ZuFieldsObject> record(creator());
        record->FromQSqlQuery(query);
        // Tested before release(), so the record is still owned and gets freed when this throws.
        // Calling an empty onRow would throw the same exception, but only after ownership had been
        // given up.
        if (!onRow)
            throw std::bad_function_call();
        onRow(record.release());
        ++delivered;
    } while ((pageSize <= 0 || delivered < pageSize) && query.next());
}

} // namespace

ZuIDatabase::~ZuIDatabase() = default;

QString ZuIDatabase::_selectOneText(const QString &columns, const QString &table, const QString &where,
                                    const QString &orderBy) const
{
    return ZuSqlStatementText::SelectTop1(columns, table, where, orderBy);
}

#if !defined(ZU_UPDATER_BUILD)
// The row numbers go unused here: the text selects all rows, and the false in pageOnly tells
// Require to seek to the first row itself.
QString ZuIDatabase::_selectPageText(const QString &columns, const QString &table, const QString &where,
                                     const QString &orderBy, qint64, qint64, bool *pageOnly) const
{
    *pageOnly = false;
    return ZuSqlStatementText::Select(columns, table, where, orderBy);
}
#endif

bool ZuIDatabase::ExecuteSql(const QString &sql, Binder binder, Reader reader) const
{
    // Declared before the query so that the query is destroyed first, while the connection is
    // still held. The same order matters in Require and RequireOne.
    Connection connection = _getDatabase();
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
    // This record only supplies the field names and is freed on return; the rows get records of
    // their own.
    const std::unique_ptr<ZuFieldsObject> columns(creator());
    const QString columnList = columns->FormatFieldNameList();
    const qint64 first = firstRowOfPage(pageSize, pageIndex);

    Connection connection = _getDatabase();
#if defined(ZU_UPDATER_BUILD)
    QSqlQuery query(sqlOf(connection));
    runOrThrow(query, ZuSqlStatementText::Select(columnList, table, where, orderBy), binder);
    const int count = query.size();
    // Seeking also detects an empty result, since even seek(0) fails when there is no row.
    if (first < 0 || !query.seek(int(first)))
        return count;
#else
    QSqlQuery counter(sqlOf(connection));
    counter.setForwardOnly(true);
    // The binder is called once for the count and again for the page, so it must bind the same
    // values each time.
    runOrThrow(counter, ZuSqlStatementText::SelectCount(table, where), binder);
    const qint64 total = counter.next() ? counter.value(0).toLongLong() : 0;
    // Releases the count's result before the next statement runs on the same connection.
    counter.finish();
    const int count = int(qMin<qint64>(total, std::numeric_limits<int>::max()));
    // With 45 rows and 20 to a page, page 3 starts at 40 and gives 5 rows; page 4 would start at
    // 60, so no second select is run.
    if (first < 0 || first >= total)
        return count;

    bool pageOnly = false;
    const QString sql = _selectPageText(columnList, table, where, orderBy, first, pageSize > 0 ? pageSize : 0, &pageOnly);
    QSqlQuery query(sqlOf(connection));
    // Has to be set before the query is executed. A full result stays scrollable because the seek
    // below places it on the page.
    query.setForwardOnly(pageOnly);
    runOrThrow(query, sql, binder);
    // Count and page are separate statements, so rows can vanish between them; the page is then
    // empty but the earlier count is returned.
    if (!(pageOnly ? query.next() : query.seek(int(first))))
        return count;
#endif
    deliverRows(query, onRow, creator, pageSize);
    return count;
}

ZuFieldsObject *ZuIDatabase::RequireOne(Creator creator, const QString &table, const QString &where,
                                        const QString &orderBy, Binder binder) const
{
    const std::unique_ptr<ZuFieldsObject> columns(creator());
    const QString sql = _selectOneText(columns->FormatFieldNameList(), table, where, orderBy);

    Connection connection = _getDatabase();
    QSqlQuery query(sqlOf(connection));
    runOrThrow(query, sql, binder);
    if (!query.first())
        return nullptr;
    // Held by a smart pointer until it is filled, so an exception while reading the row does not
    // leak it.
    std::unique_ptr<ZuFieldsObject> record(creator());
    record->FromQSqlQuery(query);
    return record.release();
}

bool ZuIDatabase::InsertObject(const QString &table, const ZuFieldsObject &record) const
{
    // Capturing by reference is enough, because ExecuteSql calls the binder before it returns.
    return ExecuteSql(ZuSqlStatementText::Insert(table, record),
                      [&record](QSqlQuery &query) { record.BindToQuery(query); });
}

bool ZuIDatabase::UpdateObject(const QString &table, const ZuFieldsObject &before,
                               const ZuFieldsObject &after, Binder keyBinder) const
{
    const QList<ZuFieldPtr> changed = after.DiffrentFields(before);
    // No connection is opened and keyBinder is not called in this case.
    if (changed.isEmpty())
        return true;
    return ExecuteSql(ZuSqlStatementText::Update(table, changed, after.GetKey()),
                      [&changed, &keyBinder](QSqlQuery &query) {
                          // Values are bound by position: with two changed fields they take places
                          // 1 and 2 and the key place 3. So keyBinder must run last and append its
                          // value with addBindValue.
                          for (const ZuFieldPtr &field : changed)
                              query.addBindValue(QVariant(field->ToSqlString()), QSql::In);
                          keyBinder(query);
                      });
}

bool ZuIDatabase::DeleteObject(const QString &table, const QString &keyColumn, Binder binder) const
{
    return ExecuteSql(ZuSqlStatementText::Delete(table, keyColumn), binder);
}

} // namespace zuqtbase
