#pragma once

#include "zuqtbase_global.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

#if !defined(ZU_UPDATER_BUILD)
#include "ZuSqlDatabase.h"
#endif

class QSqlQuery;
class ZuFieldsObject;

namespace zuqtbase {

// Runs SQL for records (ZuFieldsObject): paged selects that make one record per row, single-row
// selects, inserts, updates of the changed fields only, deletes by key and free statements, each on
// the calling thread's own connection.
//
// Table names, conditions (where) and orderings (order by) are SQL fragments written by the
// calling code with its own column names and "?" placeholders. Values never go into them: they
// reach the statement only as bound values (binder functions, BindToQuery).
//
// Failures: a connection that cannot be opened throws ZuDBException
// ("打开数据库失败，错误：" and the driver's text) from any operation; Require and RequireOne throw
// ZuDBException ("查询失败" and the driver's text) when their statement fails; the other
// operations answer false and write the failure to the log of kind 2. An empty function object
// throws std::bad_function_call when it would be called.
class ZUQTBASE_EXPORT ZuIDatabase
{
public:
    using Binder = std::function<void(QSqlQuery &)>;
    using Reader = std::function<void(QSqlQuery &)>;
    using RowHandler = std::function<void(ZuFieldsObject *)>;
    using Creator = std::function<ZuFieldsObject *()>;

#if defined(ZU_UPDATER_BUILD)
    using Connection = QSqlDatabase;
#else
    using Connection = ZuSqlDatabase;
#endif

    virtual ~ZuIDatabase() = 0;

    // Prepares sql, lets binder bind its values and runs it (without a binder the text runs as
    // it is); on success calls reader, when given, on the executed query.
    bool ExecuteSql(const QString &sql, Binder binder = Binder(), Reader reader = Reader()) const;

    // Runs "select <creator's fields> from table [where ...] [order by ...]" and hands one new
    // record per row to onRow, which takes it over: pageSize rows starting at row
    // pageSize × (pageIndex − 1) when pageIndex is 1 or more, else from the first row; every row
    // from there when pageSize is 0 or less. A page that starts before the first row or past
    // what an int counts gives no rows. Returns the number of rows of the whole statement.
    //
    // The main build counts them with "select count(*)" of the same condition and bound values
    // and reads only the rows of the page, so a page costs about the same whatever its number;
    // the updater build returns what QSqlQuery::size reports (-1 when the driver cannot tell).
    int Require(RowHandler onRow, Creator creator, const QString &table, const QString &where,
                const QString &orderBy, long pageSize, long pageIndex, Binder binder = Binder()) const;

    // The first row of the select as a new record that the caller owns; null when there is none.
    ZuFieldsObject *RequireOne(Creator creator, const QString &table, const QString &where,
                               const QString &orderBy, Binder binder = Binder()) const;

    // Inserts every field of the record, bound in field order.
    bool InsertObject(const QString &table, const ZuFieldsObject &record) const;

    // Sets the fields in which after differs from before (nothing runs when there are none) on
    // the row whose key column (after's GetKey) equals the value keyBinder binds.
    bool UpdateObject(const QString &table, const ZuFieldsObject &before, const ZuFieldsObject &after,
                      Binder keyBinder) const;

    // Deletes the rows whose keyColumn equals the value binder binds.
    bool DeleteObject(const QString &table, const QString &keyColumn, Binder binder) const;

protected:
    // The name of the calling thread's connection.
    virtual QString _getId() const = 0;
    // The calling thread's open connection, held for the caller.
    virtual Connection _getDatabase() const = 0;
    // The text of the single-row select; the SQL Server and Access form ("select top 1") unless
    // a back end speaks another dialect.
    virtual QString _selectOneText(const QString &columns, const QString &table, const QString &where,
                                   const QString &orderBy) const;
#if !defined(ZU_UPDATER_BUILD)
    // The select of the rows firstRow ... firstRow + rowCount − 1 (every row from firstRow on
    // when rowCount is 0 or less). A back end whose dialect limits rows selects the page alone
    // and sets *pageOnly; it is then read on a forward-only query. The SQL Server and Access form
    // selects every row, and the reader places its scrollable cursor on the page by row number,
    // which reads none of the rows before it.
    virtual QString _selectPageText(const QString &columns, const QString &table, const QString &where,
                                    const QString &orderBy, qint64 firstRow, qint64 rowCount,
                                    bool *pageOnly) const;
#endif
};

} // namespace zuqtbase
