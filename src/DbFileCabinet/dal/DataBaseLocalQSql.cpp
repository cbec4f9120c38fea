/*
 * Reads and writes folders, files, history entries and queued tasks in a local SQL database
 * through Qt's SQL classes. Most methods build a statement from table constants and column names
 * taken from the records, then pass it with an optional Binder to a shared runner. Each run asks
 * the virtual GetDatabase for its connection; DataBaseLocalMdb answers that through
 * OpenThreadConnection, which draws on m_connections. Records are returned as raw pointers that
 * the caller then owns. A failed read is logged and then answers as if no row had matched.
 */
#include "DataBaseLocalQSql.h"

#include "CabinetLog.h"
#include "LocalConnectionSet.h"
#include "SqlPieces.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace file_browser {

namespace {

// Column names, taken once from the records' own field lists.
struct FileColumns
{
    // The list in "all" names the record's own fields. The stored content is no field of DBFile,
    // so selecting by this list does not load it.
    QString all, key, folder, registerDate, fileSize, flowStatus, rightCode;
};

// The names are built on the first call and kept. C++ runs the initialisation of a static local
// once, even when several threads arrive together, so worker threads may call this without a lock
// of their own.
const FileColumns &fileColumns()
{
    static const FileColumns columns = [] {
        // FieldNameOf takes a record and the address of one of its members, so both must refer to
        // the same r. The record is needed just until the names have been copied into the struct.
        const DBFile r;
        return FileColumns{r.FormatFieldNameList(),
                           SqlPieces::FieldNameOf(r, &r.keyGuid),
                           SqlPieces::FieldNameOf(r, &r.catalogTreeGuid),
                           SqlPieces::FieldNameOf(r, &r.registerDate),
                           SqlPieces::FieldNameOf(r, &r.fileSize),
                           SqlPieces::FieldNameOf(r, &r.flowStatus),
                           SqlPieces::FieldNameOf(r, &r.rightCode)};
    }();
    return columns;
}

struct TreeColumns
{
    QString all, key, parent, sortIndex;
};

// Built once, in the same way as fileColumns.
const TreeColumns &treeColumns()
{
    static const TreeColumns columns = [] {
        const CatalogTreeItem r;
        return TreeColumns{r.FormatFieldNameList(), SqlPieces::FieldNameOf(r, &r.keyGuid),
                           SqlPieces::FieldNameOf(r, &r.parentGuid), SqlPieces::FieldNameOf(r, &r.sortIndex)};
    }();
    return columns;
}

struct FlowColumns
{
    // GetFlowTables selects by parent and sorts by registerDate.
    QString all, key, parent, registerDate;
};

const FlowColumns &flowColumns()
{
    static const FlowColumns columns = [] {
        const FlowTable r;
        return FlowColumns{r.FormatFieldNameList(), SqlPieces::FieldNameOf(r, &r.keyGuid),
                           SqlPieces::FieldNameOf(r, &r.parentGuid), SqlPieces::FieldNameOf(r, &r.registerDate)};
    }();
    return columns;
}

struct TaskColumns
{
    // There is no combined list here: the task selects use "select *", and an insert takes its
    // list from the record. The registerDate column doubles as the queue position, since PickTasks
    // sorts by it and MoveTaskLast rewrites it.
    QString key, file, kind, registerDate, allWorkload, curWorkload;
};

const TaskColumns &taskColumns()
{
    static const TaskColumns columns = [] {
        const FileTask r;
        return TaskColumns{SqlPieces::FieldNameOf(r, &r.keyGuid),     SqlPieces::FieldNameOf(r, &r.fileGuid),
                           SqlPieces::FieldNameOf(r, &r.flowKind),    SqlPieces::FieldNameOf(r, &r.registerDate),
                           SqlPieces::FieldNameOf(r, &r.allWorkload), SqlPieces::FieldNameOf(r, &r.curWorkload)};
    }();
    return columns;
}

// Keys are bound in QUuid's braced, lower-case text form. The single-key statements use the same
// form, so a key must be stored that way to be found by a text comparison.
QStringList keyTexts(const QList<QUuid> &keys)
{
    QStringList texts;
    for (const QUuid &key : keys)
        texts.append(key.toString());
    return texts;
}

// Makes a Binder that fills the "?" marks from left to right, so the order of texts must be the
// order of the marks in the statement. The list is captured by value because the Binder outlives
// the argument, which is often a temporary.
DataBaseLocalQSql::Binder bindTexts(const QStringList &texts)
{
    return [texts](QSqlQuery &query) {
        for (const QString &text : texts)
            query.addBindValue(QVariant(text));
    };
}

// Runs one statement for all the runners. On false the reason stays in query, where the caller
// reads it with lastError.
bool runStatement(QSqlQuery &query, const QString &statement, const DataBaseLocalQSql::Binder &binder)
{
    // An empty Binder means that the statement has no marks to fill, so it is executed directly
    // without a prepare step.
    if (!binder)
        return query.exec(statement);
    if (!query.prepare(statement))
        return false;
    binder(query);
    return query.exec();
}

// A count or sum as the driver hands it: an integer, a floating number or its text; 0 for null.
qint64 toWholeNumber(const QVariant &value)
{
    bool ok = false;
    const qint64 whole = value.toLongLong(&ok);
    return ok ? whole : qRound64(value.toDouble());
}

// Treats a missing pointer and a null key alike. taskFilter does not use this: there a pointer to
// a null key is a real condition.
bool isAbsent(const QUuid *key)
{
    return !key || key->isNull();
}

// The rows of one task select: its condition and the values it binds.
struct TaskFilter
{
    QString condition;
    // One text for each "?" in condition, in the same order.
    QStringList bound;
    // False when condition has no marks; the callers then take the runner without a Binder.
    bool binds = false;
};

// Builds the condition shared by picking, counting and deleting tasks. With a file, one kind and
// two excluded keys it reads "kind=n and file=? and key not in (...)" under the real column names,
// with three marks and three bound texts: the file first, then the excluded keys. Kinds are
// written into the text as numbers and need no binding.
TaskFilter taskFilter(const QUuid *fileId, const QList<FlowKind> &kinds, const QList<QUuid> &excluded)
{
    const TaskColumns &c = taskColumns();
    TaskFilter filter;
    // Stays in place when kinds is empty, so that tasks of every kind match and the later " and
    // ..." parts still have something to follow.
    filter.condition = QStringLiteral("1=1");
    if (kinds.size() == 1)
        filter.condition = QStringLiteral("%1=%2").arg(c.kind, QString::number(int(kinds.first())));
    else if (kinds.size() > 1)
        filter.condition = QStringLiteral("%1 in (%2)").arg(c.kind, SqlPieces::NumberList(kinds));
    if (fileId) {
        filter.condition += QStringLiteral(" and %1=?").arg(c.file);
        filter.bound.append(fileId->toString());
    }
    // Skipped for an empty list, because "not in ()" is not valid in every SQL dialect.
    if (!excluded.isEmpty()) {
        filter.condition += QStringLiteral(" and %1 not in (%2)").arg(c.key, SqlPieces::PlaceholderList(excluded.size()));
        filter.bound += keyTexts(excluded);
    }
    filter.binds = fileId || !excluded.isEmpty();
    return filter;
}

// The condition of the file count and size.
QString fileCondition(const DBFile::FileStatus *status, const bool *isDataNull)
{
    const QString &data = IDataBaseLocal::FileDataField;
    // Each pointer that is null leaves its part out. StatusUploaded with *isDataNull false gives
    // "FlowStatus=2 and ... is not null"; with both pointers null the result is empty, and
    // SumOrCount then writes no "where".
    QStringList parts;
    if (status)
        parts.append(QStringLiteral("%1=%2").arg(fileColumns().flowStatus, QString::number(int(*status))));
    if (isDataNull)
        parts.append(data + (*isDataNull ? QStringLiteral(" is null") : QStringLiteral(" is not null")));
    return parts.join(QStringLiteral(" and "));
}

} // namespace

DataBaseLocalQSql::DataBaseLocalQSql()
    : m_connections(std::make_unique<LocalConnectionSet>())
{
}

// A copy gets a connection set of its own instead of sharing the other object's, so destroying one
// object does not take away connections the other is using.
DataBaseLocalQSql::DataBaseLocalQSql(const DataBaseLocalQSql &other)
    : IDataBaseLocal(other)
    , m_connections(std::make_unique<LocalConnectionSet>())
{
}

// Only the base part is assigned; this object keeps its own connection set.
DataBaseLocalQSql &DataBaseLocalQSql::operator=(const DataBaseLocalQSql &other)
{
    IDataBaseLocal::operator=(other);
    return *this;
}

DataBaseLocalQSql::~DataBaseLocalQSql() = default;

// For the GetDatabase of derived classes: they supply driver, names and setup statement, while the
// set that holds the connections stays here.
LocalConnection DataBaseLocalQSql::OpenThreadConnection(const QString &prefix, const QString &driver,
                                                         const QString &databaseName, const QString &user,
                                                         const QString &password,
                                                         const QString &setupStatement) const
{
    return m_connections->Open(prefix, driver, databaseName, user, password, setupStatement);
}

// ---- runners ----

bool DataBaseLocalQSql::ExecuteLocalMdb(const QString &statement) const
{
    return ExecuteLocalMdbBind(statement, Binder());
}

// True means that the statement ran, not that it touched a row: an update or delete whose key
// matches nothing also returns true.
bool DataBaseLocalQSql::ExecuteLocalMdbBind(const QString &statement, const Binder &binder) const
{
    // Declared before the query, so the query is destroyed first, while the connection is still
    // held. The other runners keep the same order.
    LocalConnection connection = GetDatabase();
    QSqlQuery query(connection.Database());
    if (runStatement(query, statement, binder))
        return true;
    ZU_CABINET_DEBUG() << query.lastError().text();
    return false;
}

// Runs a select and turns its rows into new records. pageIndex counts from 1, and 0 also starts at
// the first row; a pageSize of 0 reads all rows. With pageSize 20 and pageIndex 3, 40 rows are
// skipped and rows 41 to 60 are returned. A page past the end gives an empty list.
template <typename T>
QList<T *> DataBaseLocalQSql::RequireLocalMdb(const QString &statement, const Binder &binder, long pageSize,
                                              long pageIndex) const
{
    QList<T *> records;
    LocalConnection connection = GetDatabase();
    QSqlQuery query(connection.Database());
    // Rows are read once from front to back, so Qt need not cache them. This has to be set before
    // the statement is executed.
    query.setForwardOnly(true);
    if (!runStatement(query, statement, binder)) {
        ZU_CABINET_DEBUG() << QStringLiteral("执行sql+") + statement + QStringLiteral("+失败");
        ZU_CABINET_DEBUG() << query.lastError().text();
        return records;
    }
    bool onRow = query.next();
    if (pageIndex > 0) {
        // The query already stands on the first row, so skipping n rows takes n calls of next. The
        // product is computed in 64 bits because long has 32 bits on some platforms.
        for (qint64 skip = qint64(pageIndex - 1) * pageSize; skip > 0 && onRow; --skip)
            onRow = query.next();
    }
    while (onRow) {
        // The unique_ptr holds the record while it is being filled, so an exception there does not
        // leak it.
        auto record = std::make_unique<T>();
        record->FromQSqlQuery(query);
        records.append(record.release());
        // Tested before the next fetch, so a pageSize of 1 reads a single row.
        if (pageSize > 0 && records.size() >= pageSize)
            break;
        onRow = query.next();
    }
    return records;
}

qint64 DataBaseLocalQSql::RequireLocalMdbCount(const QString &statement) const
{
    return RequireLocalMdbCountBind(statement, Binder());
}

// Reads the first column of the first row. A 0 can therefore mean a count of zero, a null sum, no
// row or a failed statement; the last two are logged.
qint64 DataBaseLocalQSql::RequireLocalMdbCountBind(const QString &statement, const Binder &binder) const
{
    LocalConnection connection = GetDatabase();
    QSqlQuery query(connection.Database());
    query.setForwardOnly(true);
    if (!runStatement(query, statement, binder)) {
        ZU_CABINET_DEBUG() << query.lastError().text();
        return 0;
    }
    if (!query.next()) {
        ZU_CABINET_DEBUG() << QStringLiteral("无数据");
        return 0;
    }
    return toWholeNumber(query.value(0));
}

QList<FileTask *> DataBaseLocalQSql::RequireLocalMdbFileTask(const QString &statement, long pageSize) const
{
    return RequireLocalMdb<FileTask>(statement, Binder(), pageSize, 0);
}

QList<FileTask *> DataBaseLocalQSql::RequireLocalMdbFileTaskBind(const QString &statement, const Binder &binder,
                                                                 long pageSize) const
{
    return RequireLocalMdb<FileTask>(statement, binder, pageSize, 0);
}

// The column list, the number of marks and the bound values all come from the same record, and
// they must agree in count and order for each value to reach its column.
bool DataBaseLocalQSql::InsertDBObject(const ZuFieldsObject &record, const QString &table) const
{
    const QString statement = QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(table, record.FormatFieldNameList(), SqlPieces::PlaceholderList(record.FieldSize()));
    // Capturing the record by reference is enough, because the Binder runs before this call
    // returns.
    return ExecuteLocalMdbBind(statement, [&record](QSqlQuery &query) { record.BindToQuery(query); });
}

// Null stands for both a missing row and a failed select. Otherwise the caller owns the record, as
// GetWarningCountByFileGuid shows with its unique_ptr.
template <typename T>
T *DataBaseLocalQSql::RequireOneByKey(const QString &table, const QUuid &key) const
{
    // A default record that serves only to supply the field list and the name of the key column.
    const T pattern;
    const QString statement = QStringLiteral("select %1 from %2 where %3=?")
                                  .arg(pattern.FormatFieldNameList(), table, SqlPieces::FieldNameOf(pattern, &pattern.keyGuid));
    QList<T *> records = RequireLocalMdb<T>(statement, bindTexts({key.toString()}), 1, 0);
    return records.isEmpty() ? nullptr : records.first();
}

// Writes just the fields that differ, so columns that are equal in both records keep what the
// database holds. If just FlowStatus differs and the counter is RightCode, the statement is
// "update ... set FlowStatus=?,RightCode=RightCode+1 where KeyGuid=?". The row is found by the key
// passed in, which the callers take from after, so both records should carry the same key.
bool DataBaseLocalQSql::UpdateChanged(const QString &table, const ZuFieldsObject &before, const ZuFieldsObject &after,
                                      const QString &keyColumn, const QUuid &key, const QString &counterColumn) const
{
    const QList<ZuFieldPtr> changed = after.DiffrentFields(before);
    // Without this return the "set" list would be empty and the statement invalid. The counter is
    // not raised either.
    if (changed.isEmpty())
        return true;
    QStringList sets;
    QStringList values;
    bool counterChanged = false;
    for (const ZuFieldPtr &field : changed) {
        sets.append(field->GetName() + QStringLiteral("=?"));
        values.append(field->ToString());
        // A counter that differs is already in the list and is written with its given value;
        // raising it as well would name the column twice.
        counterChanged = counterChanged || field->GetName() == counterColumn;
    }
    // The key goes last because its mark stands in the "where" part, behind all the "set" marks.
    // The counter step adds no mark.
    values.append(key.toString());
    QString statement;
    if (counterColumn.isEmpty() || counterChanged)
        statement = QStringLiteral("update %1 set %2 where %3=?").arg(table, sets.join(QLatin1Char(',')), keyColumn);
    else
        statement = QStringLiteral("update %1 set %2,%4=%4+1 where %3=?")
                        .arg(table, sets.join(QLatin1Char(',')), keyColumn, counterColumn);
    return ExecuteLocalMdbBind(statement, bindTexts(values));
}

bool DataBaseLocalQSql::DeleteByKeys(const QString &table, const QString &keyColumn, const QList<QUuid> &keys) const
{
    // Nothing to delete counts as success, and no "in ()" is sent.
    if (keys.isEmpty())
        return true;
    const QString statement = QStringLiteral("delete from %1 where %2 in (%3)")
                                  .arg(table, keyColumn, SqlPieces::PlaceholderList(keys.size()));
    return ExecuteLocalMdbBind(statement, bindTexts(keyTexts(keys)));
}

// Returns the matching tasks with the earliest registerDate first, which makes the table a queue.
// A pageSize of 0 returns all of them.
QList<FileTask *> DataBaseLocalQSql::PickTasks(const QUuid *fileId, const QList<FlowKind> &kinds,
                                               const QList<QUuid> &excluded, long pageSize) const
{
    const TaskFilter filter = taskFilter(fileId, kinds, excluded);
    const QString statement = QStringLiteral("%1 from %2 where %3%4")
                                  .arg(QStringLiteral("select *"), TableTask, filter.condition,
                                       QStringLiteral(" order by ") + taskColumns().registerDate);
    if (!filter.binds)
        return RequireLocalMdbFileTask(statement, pageSize);
    return RequireLocalMdbFileTaskBind(statement, bindTexts(filter.bound), pageSize);
}

// what is the selected expression. It must yield a single value, since only the first column of
// the first row is read.
qint64 DataBaseLocalQSql::SumOrCount(const QString &what, const DBFile::FileStatus *status, const bool *isDataNull) const
{
    const QString condition = fileCondition(status, isDataNull);
    QString statement = QStringLiteral("select %1 from %2").arg(what, TableFile);
    if (!condition.isEmpty())
        statement += QStringLiteral(" where ") + condition;
    return RequireLocalMdbCount(statement);
}

// ---- folders, files and history ----

QList<CatalogTreeItem *> DataBaseLocalQSql::GetTreeList(const QUuid *parentId, IWebResponseListener *) const
{
    const TreeColumns &c = treeColumns();
    // In SQL a comparison with null by "=" is not true, so the top level needs its own "is null"
    // test beside the comparison with the null key.
    if (isAbsent(parentId)) {
        // Top-level folders: a parent that is null, or the null key as the cabinet stores it.
        const QString statement = QStringLiteral("select %1 from %2 where %3 is null or %3=? Order by %4")
                                      .arg(c.all, TableTree, c.parent, c.sortIndex);
        return RequireLocalMdb<CatalogTreeItem>(statement, bindTexts({QUuid().toString()}), 0, 0);
    }
    // Only direct sub-folders are selected. They come back as separate items; placing them in a
    // tree is left to the caller.
    const QString statement =
        QStringLiteral("select %1 from %2 where %3=? Order by %4").arg(c.all, TableTree, c.parent, c.sortIndex);
    return RequireLocalMdb<CatalogTreeItem>(statement, bindTexts({parentId->toString()}), 0, 0);
}

// Lists files with the newest registerDate first. skipIds are removed by the statement itself,
// before paging, so a page is filled with files that are not skipped.
QList<DBFile *> DataBaseLocalQSql::GetDBFiles(const QUuid *catalogId, long onePage, long pageNumber,
                                              const QList<QUuid> &skipIds, IWebResponseListener *) const
{
    const FileColumns &c = fileColumns();
    const QString marks = SqlPieces::PlaceholderList(skipIds.size());
    QString statement;
    QStringList bound;
    // Without a folder there is no folder condition at all: files of every folder are returned,
    // not just those at the root.
    if (isAbsent(catalogId)) {
        if (skipIds.isEmpty()) {
            statement = QStringLiteral("select %1 from %2 Order by %3 desc").arg(c.all, TableFile, c.registerDate);
        } else {
            statement = QStringLiteral("select %1 from %2 where %3 not in (%4) Order by %5 desc")
                            .arg(c.all, TableFile, c.key, marks, c.registerDate);
        }
    } else {
        bound.append(catalogId->toString());
        if (skipIds.isEmpty()) {
            statement = QStringLiteral("select %1 from %2 where %3=? Order by %4 desc")
                            .arg(c.all, TableFile, c.folder, c.registerDate);
        } else {
            statement = QStringLiteral("select %1 from %2 where %3=? and %4 not in (%5) Order by %6 desc")
                            .arg(c.all, TableFile, c.folder, c.key, marks, c.registerDate);
        }
    }
    // The folder's text, if there is one, was added first because its mark precedes those of the
    // skipped keys.
    bound += keyTexts(skipIds);
    return RequireLocalMdb<DBFile>(statement, bound.isEmpty() ? Binder() : bindTexts(bound), onePage, pageNumber);
}

DBFile *DataBaseLocalQSql::GetDBFile(const QUuid &key, IWebResponseListener *) const
{
    return RequireOneByKey<DBFile>(TableFile, key);
}

// Answers with an empty list without asking the database, as do the other getters for deleted
// records, of which the single one returns null.
QList<DBFile *> DataBaseLocalQSql::GetDeletedDBFiles(const QUuid *, long, long, const QList<QUuid> &,
                                                     IWebResponseListener *) const
{
    return {};
}

DBFile *DataBaseLocalQSql::GetDeletedDBFile(const QUuid &, IWebResponseListener *) const
{
    return nullptr;
}

// Returns the history entries whose parent is parentId, oldest first.
QList<FlowTable *> DataBaseLocalQSql::GetFlowTables(const QUuid &parentId, IWebResponseListener *) const
{
    const FlowColumns &c = flowColumns();
    const QString statement =
        QStringLiteral("select %1 from %2 where %3=? Order by %4").arg(c.all, TableFlow, c.parent, c.registerDate);
    return RequireLocalMdb<FlowTable>(statement, bindTexts({parentId.toString()}), 0, 0);
}

QList<FlowTable *> DataBaseLocalQSql::GetDeletedFlowTables(const QUuid &, IWebResponseListener *) const
{
    return {};
}

FlowTable *DataBaseLocalQSql::GetFlowTable(const QUuid &key, IWebResponseListener *) const
{
    return RequireOneByKey<FlowTable>(TableFlow, key);
}

// The insert covers the record's own fields and leaves the content column out. WriteFileData is an
// update, so this row has to exist before content can be stored.
bool DataBaseLocalQSql::InsertDBFile(const DBFile &file) const
{
    return InsertDBObject(file, TableFile);
}

// Passes RightCode as the counter, so each update that changes something raises it by 1 unless
// after brings its own value. UpdateDBTree and UpdateFileTask pass an empty name and have no such
// step.
bool DataBaseLocalQSql::UpdateDBFile(const DBFile &before, const DBFile &after) const
{
    const FileColumns &c = fileColumns();
    return UpdateChanged(TableFile, before, after, c.key, after.keyGuid, c.rightCode);
}

bool DataBaseLocalQSql::DeleteDbFile(const QUuid &key) const
{
    const QString statement = QStringLiteral("delete from %1 where %2=?").arg(TableFile, fileColumns().key);
    return ExecuteLocalMdbBind(statement, bindTexts({key.toString()}));
}

bool DataBaseLocalQSql::DeleteDbFiles(const QList<QUuid> &keys) const
{
    return DeleteByKeys(TableFile, fileColumns().key, keys);
}

bool DataBaseLocalQSql::InsertFlowTable(const FlowTable &entry) const
{
    return InsertDBObject(entry, TableFlow);
}

bool DataBaseLocalQSql::DeleteFlowTable(const QUuid &key) const
{
    const QString statement = QStringLiteral("delete from %1 where %2=?").arg(TableFlow, flowColumns().key);
    return ExecuteLocalMdbBind(statement, bindTexts({key.toString()}));
}

// Null pointers leave their conditions out; with both null every file is counted.
qint64 DataBaseLocalQSql::GetFileCount(const DBFile::FileStatus *status, const bool *isDataNull) const
{
    return SumOrCount(QStringLiteral("count(1) as allFileCount"), status, isDataNull);
}

qint64 DataBaseLocalQSql::GetFileSize(const DBFile::FileStatus *status, const bool *isDataNull) const
{
    // Summed as a floating number: whole up to 2^53 on SQLite, SQL Server (whose sum of an int column
    // overflows past 2^31) and Access, and through ODBC drivers that report every integer result as
    // 32 bits.
    return SumOrCount(QStringLiteral("sum(%1*1.0) as allfileSize").arg(fileColumns().fileSize), status, isDataNull);
}

bool DataBaseLocalQSql::InsertDBTree(const CatalogTreeItem &folder) const
{
    return InsertDBObject(folder, TableTree);
}

// The condition names this one folder's row. Sub-folders and files that refer to the key are not
// part of the statement.
bool DataBaseLocalQSql::DeleteDBTree(const QUuid &key) const
{
    const QString statement = QStringLiteral("delete from %1 where %2=?").arg(TableTree, treeColumns().key);
    return ExecuteLocalMdbBind(statement, bindTexts({key.toString()}));
}

bool DataBaseLocalQSql::UpdateDBTree(const CatalogTreeItem &before, const CatalogTreeItem &after) const
{
    return UpdateChanged(TableTree, before, after, treeColumns().key, after.keyGuid, QString());
}

CatalogTreeItem *DataBaseLocalQSql::GetDBTree(const QUuid &key) const
{
    return RequireOneByKey<CatalogTreeItem>(TableTree, key);
}

// ---- stored content and warnings ----

bool DataBaseLocalQSql::WriteFileData(const DBFile &file, const QByteArray &data) const
{
    const QString statement =
        QStringLiteral("update %1 set %2=? where %3=?").arg(TableFile, FileDataField, fileColumns().key);
    const QString key = file.keyGuid.toString();
    // The content is bound as a QByteArray, so it travels as binary and not as text. It comes
    // before the key because the "set" mark comes first.
    return ExecuteLocalMdbBind(statement, [&data, &key](QSqlQuery &query) {
        query.addBindValue(QVariant(data));
        query.addBindValue(QVariant(key));
    });
}

// Returns the same data object it was given. After a failed statement or without a matching row
// data keeps its earlier content, so a caller should pass an empty array if it wants to notice
// that.
QByteArray &DataBaseLocalQSql::ReadFileData(const DBFile &file, QByteArray &data) const
{
    const QString statement =
        QStringLiteral("select %1 from %2 where %3=?").arg(FileDataField, TableFile, fileColumns().key);
    LocalConnection connection = GetDatabase();
    QSqlQuery query(connection.Database());
    query.setForwardOnly(true);
    if (!runStatement(query, statement, bindTexts({file.keyGuid.toString()}))) {
        ZU_CABINET_DEBUG() << query.lastError().text();
        return data;
    }
    if (!query.next()) {
        ZU_CABINET_DEBUG() << QStringLiteral("无数据");
        return data;
    }
    // A null column replaces data with an empty array, the same result as stored content of length
    // 0. IsFileDataEmpty tells these two apart.
    data = query.value(0).toByteArray();
    return data;
}

bool DataBaseLocalQSql::IsFileDataEmpty(const QUuid &fileKey) const
{
    // No "top 1": one text for SQLite, SQL Server and Access; the first row is read.
    const QString statement = QStringLiteral("select iif(%1 is null, 1, 0) as IsDataEmpty from %2 where %3=?")
                                  .arg(FileDataField, TableFile, fileColumns().key);
    LocalConnection connection = GetDatabase();
    QSqlQuery query(connection.Database());
    query.setForwardOnly(true);
    // Failure and a missing row both answer true, so false means that a row with non-null content
    // was really read.
    if (!runStatement(query, statement, bindTexts({fileKey.toString()}))) {
        ZU_CABINET_DEBUG() << query.lastError().text();
        return true;
    }
    if (!query.next()) {
        ZU_CABINET_DEBUG() << QStringLiteral("无数据");
        return true;
    }
    return query.value(QStringLiteral("IsDataEmpty")).toBool();
}

// Counts the Warning tasks of files lying directly in the folder; files in sub-folders have
// another folder key and do not count. The folder needs a row of its own in the tree table,
// otherwise the inner join leaves nothing and the result is 0.
int DataBaseLocalQSql::GetWarningCount(const QUuid &folderKey) const
{
    const FileColumns &f = fileColumns();
    const TaskColumns &t = taskColumns();
    // The right join also keeps tasks without a file row, but their folder column is null and
    // matches no folder, so the outer join drops them. All nine pieces go into one arg call, which
    // fills %1 to %9 in a single pass. The text has one mark, although the tree key appears twice.
    const QString statement =
        QStringLiteral("select count(1) as WarningCount from %5 inner join (select * from %1 right join %2 on %3=%4) "
                       "as ff on ff.%6=%7 where %7=? and ff.%8=%9")
            .arg(TableFile, TableTask, TableFile + QLatin1Char('.') + f.key, TableTask + QLatin1Char('.') + t.file,
                 TableTree, f.folder, TableTree + QLatin1Char('.') + treeColumns().key, t.kind,
                 QString::number(int(Warning)));
    return int(RequireLocalMdbCountBind(statement, bindTexts({folderKey.toString()})));
}

int DataBaseLocalQSql::GetWarningCountByFileGuid(const QUuid &fileKey) const
{
    // The file is looked up only for its folder, and the unique_ptr frees the record. An unknown
    // file gives 0.
    const std::unique_ptr<DBFile> file(GetDBFile(fileKey, nullptr));
    return file ? GetWarningCount(file->catalogTreeGuid) : 0;
}

// ---- task queue ----

bool DataBaseLocalQSql::PushFileTask(const FileTask &task)
{
    return InsertDBObject(task, TableTask);
}

bool DataBaseLocalQSql::DeleteFileTask(const QUuid &key)
{
    const QString statement = QStringLiteral("delete from %1 where %2=?").arg(TableTask, taskColumns().key);
    return ExecuteLocalMdbBind(statement, bindTexts({key.toString()}));
}

// Changes the kind alone; registerDate stays, so the task keeps its place in the order of
// PickTasks.
bool DataBaseLocalQSql::ModifyTaskFlowKind(const QUuid &key, FlowKind kind)
{
    const TaskColumns &c = taskColumns();
    const QString statement =
        QStringLiteral("update %1 set %2=%3 where %4=?").arg(TableTask, c.kind, QString::number(int(kind)), c.key);
    return ExecuteLocalMdbBind(statement, bindTexts({key.toString()}));
}

// Returns the earliest matching task, or null. The task stays in the table, so the next call
// returns it again unless it is deleted, changed, moved or listed in excluded.
FileTask *DataBaseLocalQSql::PickTaskByStatus(const QUuid *fileId, FlowKind kind, const QList<QUuid> &excluded) const
{
    // No "top 1": the plain select, of which the first row is read.
    QList<FileTask *> tasks = PickTasks(fileId, {kind}, excluded, 1);
    return tasks.isEmpty() ? nullptr : tasks.first();
}

// Puts a task behind the others by giving it the current time as registerDate. There is no return
// value; a failure shows only in the log.
void DataBaseLocalQSql::MoveTaskLast(const QUuid &key) const
{
    const TaskColumns &c = taskColumns();
    const QString statement = QStringLiteral("update %1 set %2=? where %3=?").arg(TableTask, c.registerDate, c.key);
    // Year first and fixed width, so that sorting these texts is the same as sorting by time, down
    // to whole seconds.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    ExecuteLocalMdbBind(statement, bindTexts({now, key.toString()}));
}

// An empty kinds list selects tasks of every kind, and a null fileId those of every file.
QList<FileTask *> DataBaseLocalQSql::PickTasksByStatus(const QUuid *fileId, const QList<FlowKind> &kinds,
                                                       const QList<QUuid> &excluded) const
{
    return PickTasks(fileId, kinds, excluded, 0);
}

QList<FileTask *> DataBaseLocalQSql::PickTasksByStatus(const QUuid *fileId, FlowKind kind,
                                                       const QList<QUuid> &excluded) const
{
    return PickTasks(fileId, {kind}, excluded, 0);
}

// Uses the same filter as PickTasksByStatus, so equal arguments count the rows that method would
// select.
int DataBaseLocalQSql::GetTaskCountByStatus(const QUuid *fileId, const QList<FlowKind> &kinds,
                                            const QList<QUuid> &excluded) const
{
    const TaskFilter filter = taskFilter(fileId, kinds, excluded);
    const QString statement = QStringLiteral("%1 from %2 where %3")
                                  .arg(QStringLiteral("select count(1) as allTaskCount"), TableTask, filter.condition);
    if (!filter.binds)
        return int(RequireLocalMdbCount(statement));
    return int(RequireLocalMdbCountBind(statement, bindTexts(filter.bound)));
}

// With a null fileId the kind is the only condition, and the tasks of that kind go for all files.
bool DataBaseLocalQSql::DeleteTasksByStatus(const QUuid *fileId, FlowKind kind) const
{
    const TaskFilter filter = taskFilter(fileId, {kind}, {});
    const QString statement =
        QStringLiteral("%1 from %2 where %3").arg(QStringLiteral("delete"), TableTask, filter.condition);
    if (!filter.binds)
        return ExecuteLocalMdb(statement);
    return ExecuteLocalMdbBind(statement, bindTexts(filter.bound));
}

bool DataBaseLocalQSql::DeleteFileTasks(const QList<QUuid> &keys) const
{
    return DeleteByKeys(TableTask, taskColumns().key, keys);
}

// Can be called again at any time: the table is created on the first call, and later calls leave
// it and its rows as they are. The statement bypasses ExecuteLocalMdb, which would log the
// failure.
void DataBaseLocalQSql::MakesureTaskTable() const
{
    const TaskColumns &c = taskColumns();
    const QString statement =
        QStringLiteral("create table %1 (%2 guid primary key, %3 guid, %4 int, %5 DateTime, %6 long, %7 long)")
            .arg(TableTask, c.key, c.file, c.kind, c.registerDate, c.allWorkload, c.curWorkload);
    // An existing table makes the statement fail; that failure is the expected case and stays silent.
    LocalConnection connection = GetDatabase();
    QSqlQuery query(connection.Database());
    query.exec(statement);
}

// Writes only the differing fields. A changed registerDate also changes the task's place in the
// queue.
bool DataBaseLocalQSql::UpdateFileTask(const FileTask &before, const FileTask &after) const
{
    return UpdateChanged(TableTask, before, after, taskColumns().key, after.keyGuid, QString());
}

} // namespace file_browser
