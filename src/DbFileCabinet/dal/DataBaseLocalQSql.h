#pragma once

#include "IDataBaseLocal.h"
#include "LocalConnection.h"

#include <functional>
#include <memory>

class QSqlQuery;

namespace file_browser {

class LocalConnectionSet;

// The local database over Qt SQL. Where the database lives is the subclass's choice
// (GetDatabase); everything else is one statement per operation, run on the calling thread's own
// connection, values always bound.
//
// Nothing throws: failures answer false, 0, an empty list or null, and write the driver's text to
// the debug log. No transaction is opened: each statement commits by itself.
class DBFILECABINET_EXPORT DataBaseLocalQSql : public IDataBaseLocal
{
public:
    using Binder = std::function<void(QSqlQuery &)>;

    DataBaseLocalQSql();
    // A copy makes connections of its own.
    DataBaseLocalQSql(const DataBaseLocalQSql &other);
    DataBaseLocalQSql &operator=(const DataBaseLocalQSql &other);
    ~DataBaseLocalQSql() override;

    QList<CatalogTreeItem *> GetTreeList(const QUuid *parentId, IWebResponseListener *listener) const override;
    QList<DBFile *> GetDBFiles(const QUuid *catalogId, long onePage, long pageNumber, const QList<QUuid> &skipIds,
                               IWebResponseListener *listener) const override;
    DBFile *GetDBFile(const QUuid &key, IWebResponseListener *listener) const override;
    QList<DBFile *> GetDeletedDBFiles(const QUuid *catalogId, long onePage, long pageNumber,
                                      const QList<QUuid> &skipIds, IWebResponseListener *listener) const override;
    DBFile *GetDeletedDBFile(const QUuid &key, IWebResponseListener *listener) const override;
    QList<FlowTable *> GetFlowTables(const QUuid &parentId, IWebResponseListener *listener) const override;
    QList<FlowTable *> GetDeletedFlowTables(const QUuid &parentId, IWebResponseListener *listener) const override;
    FlowTable *GetFlowTable(const QUuid &key, IWebResponseListener *listener) const override;
    bool InsertDBFile(const DBFile &file) const override;
    bool UpdateDBFile(const DBFile &before, const DBFile &after) const override;
    bool DeleteDbFile(const QUuid &key) const override;
    bool DeleteDbFiles(const QList<QUuid> &keys) const override;
    bool InsertFlowTable(const FlowTable &entry) const override;
    bool DeleteFlowTable(const QUuid &key) const override;
    qint64 GetFileCount(const DBFile::FileStatus *status, const bool *isDataNull) const override;
    qint64 GetFileSize(const DBFile::FileStatus *status, const bool *isDataNull) const override;
    bool InsertDBTree(const CatalogTreeItem &folder) const override;
    bool DeleteDBTree(const QUuid &key) const override;
    bool UpdateDBTree(const CatalogTreeItem &before, const CatalogTreeItem &after) const override;
    CatalogTreeItem *GetDBTree(const QUuid &key) const override;

    bool WriteFileData(const DBFile &file, const QByteArray &data) const override;
    QByteArray &ReadFileData(const DBFile &file, QByteArray &data) const override;
    bool PushFileTask(const FileTask &task) override;
    bool DeleteFileTask(const QUuid &key) override;
    bool ModifyTaskFlowKind(const QUuid &key, FlowKind kind) override;
    FileTask *PickTaskByStatus(const QUuid *fileId, FlowKind kind, const QList<QUuid> &excluded) const override;
    void MoveTaskLast(const QUuid &key) const override;
    QList<FileTask *> PickTasksByStatus(const QUuid *fileId, const QList<FlowKind> &kinds,
                                        const QList<QUuid> &excluded) const override;
    QList<FileTask *> PickTasksByStatus(const QUuid *fileId, FlowKind kind, const QList<QUuid> &excluded) const override;
    int GetTaskCountByStatus(const QUuid *fileId, const QList<FlowKind> &kinds,
                             const QList<QUuid> &excluded) const override;
    bool DeleteTasksByStatus(const QUuid *fileId, FlowKind kind) const override;
    bool DeleteFileTasks(const QList<QUuid> &keys) const override;
    void MakesureTaskTable() const override;
    bool IsFileDataEmpty(const QUuid &fileKey) const override;
    int GetWarningCount(const QUuid &folderKey) const override;
    int GetWarningCountByFileGuid(const QUuid &fileKey) const override;
    bool UpdateFileTask(const FileTask &before, const FileTask &after) const override;

protected:
    // The calling thread's connection named prefix + thread id (made when missing, opened when
    // closed, then set up by the statement when one is given), for GetDatabase. A connection that
    // cannot be opened is logged and handed out closed, so that the statement after it fails and
    // is logged in its turn.
    LocalConnection OpenThreadConnection(const QString &prefix, const QString &driver, const QString &databaseName,
                                         const QString &user, const QString &password,
                                         const QString &setupStatement = QString()) const;

private:
    // The connection a statement runs on, held for that statement.
    virtual LocalConnection GetDatabase() const = 0;

    // Runs the statement text; false (driver's text logged) when it fails.
    bool ExecuteLocalMdb(const QString &statement) const;
    // Prepares the statement, lets binder add the values in the order of the "?" marks, runs it.
    bool ExecuteLocalMdbBind(const QString &statement, const Binder &binder) const;
    // Runs the statement (prepared and bound when binder is given) and reads one page of rows
    // into new records made by create; failures log "执行sql+<statement>+失败" and the driver's
    // text, and give an empty list.
    template <typename T>
    QList<T *> RequireLocalMdb(const QString &statement, const Binder &binder, long pageSize, long pageIndex) const;
    // The first column of the first row as a number; 0 with the driver's text or "无数据" logged
    // when the statement fails or gives no row.
    qint64 RequireLocalMdbCount(const QString &statement) const;
    qint64 RequireLocalMdbCountBind(const QString &statement, const Binder &binder) const;
    QList<FileTask *> RequireLocalMdbFileTask(const QString &statement, long pageSize) const;
    QList<FileTask *> RequireLocalMdbFileTaskBind(const QString &statement, const Binder &binder, long pageSize) const;
    // "insert into <table> (<fields>) values (?,...)" with the record's values.
    bool InsertDBObject(const ZuFieldsObject &record, const QString &table) const;
    // The first record of the select by key, or null.
    template <typename T>
    T *RequireOneByKey(const QString &table, const QUuid &key) const;
    // The select of the task queue, "<head> from dbf_Task where <condition><order>", run with or
    // without binding as the filter needs; at most pageSize tasks (0: all).
    QList<FileTask *> PickTasks(const QUuid *fileId, const QList<FlowKind> &kinds, const QList<QUuid> &excluded,
                                long pageSize) const;
    // "select <what> as <alias> from dbf_File[ where <condition>]", the first column as a number.
    qint64 SumOrCount(const QString &what, const DBFile::FileStatus *status, const bool *isDataNull) const;
    // Sets the fields in which after differs from before (nothing runs when none differ) on the
    // row of the key; a counter column that is not among them goes up by 1.
    bool UpdateChanged(const QString &table, const ZuFieldsObject &before, const ZuFieldsObject &after,
                       const QString &keyColumn, const QUuid &key, const QString &counterColumn) const;
    // Deletes one or more rows by key; true without a statement for no key.
    bool DeleteByKeys(const QString &table, const QString &keyColumn, const QList<QUuid> &keys) const;

    std::unique_ptr<LocalConnectionSet> m_connections;
};

} // namespace file_browser
