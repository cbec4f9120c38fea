/*
 * Puts SQL statement texts together from names and clauses supplied by the caller; it runs
 * nothing. The selects share one helper for the optional where and order by parts. Insert takes
 * its column list and its placeholder count from the same record, so ZuFieldsObject::BindToQuery
 * can supply the values by position.
 */
#include "ZuSqlStatementText.h"

#include "ZuFieldsObject.h"

#include <QStringList>

namespace zuqtbase {

namespace {

// Conditions are appended here, never passed through arg, so a "%1" inside a like pattern stays as
// written.
QString clauses(const QString &where, const QString &orderBy)
{
    QString text;
    if (!where.isEmpty())
        text += QStringLiteral(" where ") + where;
    if (!orderBy.isEmpty())
        text += QStringLiteral(" order by ") + orderBy;
    return text;
}

} // namespace

QString ZuSqlStatementText::Select(const QString &columns, const QString &table, const QString &where,
                                   const QString &orderBy)
{
    // The two-argument arg fills both markers in one pass; chained calls would also replace a "%2"
    // found inside columns.
    return QStringLiteral("select %1 from %2").arg(columns, table) + clauses(where, orderBy);
}

QString ZuSqlStatementText::SelectTop1(const QString &columns, const QString &table,
                                       const QString &where, const QString &orderBy)
{
    return QStringLiteral("select top 1 %1 from %2").arg(columns, table) + clauses(where, orderBy);
}

QString ZuSqlStatementText::SelectLimit1(const QString &columns, const QString &table,
                                         const QString &where, const QString &orderBy)
{
    return Select(columns, table, where, orderBy) + QStringLiteral(" limit 1");
}

QString ZuSqlStatementText::SelectCount(const QString &table, const QString &where)
{
    return QStringLiteral("select count(*) from ") + table + clauses(where, QString());
}

QString ZuSqlStatementText::SelectLimit(const QString &columns, const QString &table, const QString &where,
                                        const QString &orderBy, qint64 firstRow, qint64 rowCount)
{
    // SQLite takes an offset only after a limit, and a negative limit means no limit: firstRow 20
    // with rowCount 0 ends in " limit -1 offset 20".
    return Select(columns, table, where, orderBy)
        + QStringLiteral(" limit %1 offset %2").arg(QString::number(rowCount > 0 ? rowCount : -1),
                                                     QString::number(firstRow));
}

QString ZuSqlStatementText::Insert(const QString &table, const ZuFieldsObject &record)
{
    QStringList placeholders;
    for (int i = record.FieldSize(); i > 0; --i)
        placeholders.append(QStringLiteral("?"));
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, record.FormatFieldNameList(), placeholders.join(QLatin1Char(',')));
}

// Bind the values in the order of fields, then the key value last. The list must not be empty, or
// nothing stands after "set".
QString ZuSqlStatementText::Update(const QString &table, const QList<ZuFieldPtr> &fields,
                                   const QString &keyColumn)
{
    QStringList assignments;
    for (const ZuFieldPtr &field : fields)
        assignments.append(field->GetName() + QStringLiteral("=?"));
    return QStringLiteral("update %1 set %2 where %3=?")
        .arg(table, assignments.join(QLatin1Char(',')), keyColumn);
}

QString ZuSqlStatementText::Delete(const QString &table, const QString &keyColumn)
{
    return QStringLiteral("delete from %1 where %2=?").arg(table, keyColumn);
}

} // namespace zuqtbase
