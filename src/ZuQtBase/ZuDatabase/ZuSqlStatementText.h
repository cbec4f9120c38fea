#pragma once

#include "zuqtbase_global.h"
#include "ZuField.h"

#include <QList>
#include <QString>

class ZuFieldsObject;

namespace zuqtbase {

// The statement texts the database layer runs over records. Table names, columns, conditions and
// orderings are SQL written by the calling code; values are never part of a text, they are bound
// to its "?" placeholders.
class ZUQTBASE_EXPORT ZuSqlStatementText
{
public:
    ZuSqlStatementText() = delete;

    // "select <columns> from <table>[ where <where>][ order by <orderBy>]"
    static QString Select(const QString &columns, const QString &table, const QString &where,
                          const QString &orderBy);
    // The single-row select of SQL Server and Access: "select top 1 <columns> from ..."
    static QString SelectTop1(const QString &columns, const QString &table, const QString &where,
                              const QString &orderBy);
    // The single-row select of SQLite: Select(...) followed by " limit 1".
    static QString SelectLimit1(const QString &columns, const QString &table, const QString &where,
                                const QString &orderBy);
    // "select count(*) from <table>[ where <where>]": the number of rows Select gives.
    static QString SelectCount(const QString &table, const QString &where);
    // The rows firstRow ... firstRow + rowCount - 1 of Select in SQLite's dialect: Select(...)
    // followed by " limit <rowCount> offset <firstRow>"; every row from firstRow on when rowCount
    // is 0 or less.
    static QString SelectLimit(const QString &columns, const QString &table, const QString &where,
                               const QString &orderBy, qint64 firstRow, qint64 rowCount);
    // "insert into <table> (<fields>) values (?,?,...)", one placeholder per field.
    static QString Insert(const QString &table, const ZuFieldsObject &record);
    // "update <table> set a=?,b=? where <keyColumn>=?" over the given fields, in their order.
    static QString Update(const QString &table, const QList<ZuFieldPtr> &fields,
                          const QString &keyColumn);
    // "delete from <table> where <keyColumn>=?"
    static QString Delete(const QString &table, const QString &keyColumn);
};

} // namespace zuqtbase
