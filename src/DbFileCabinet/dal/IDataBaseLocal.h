#pragma once

#include "IDataBase.h"
#include "FileTask.h"
#include "FlowKind.h"

#include <QByteArray>
#include <QString>

namespace file_browser {

// The local database: IDataBase plus the stored content of each file and the task queue.
class DBFILECABINET_EXPORT IDataBaseLocal : public IDataBase
{
public:
    // Table of the DBFile records, with the content column.
    static const QString TableFile;
    // Column of TableFile holding a file's stored content.
    static const QString FileDataField;
    // Table of the folders.
    static const QString TableTree;
    // Table of the return history.
    static const QString TableFlow;
    // Table of the task queue.
    static const QString TableTask;

    IDataBaseLocal();
    IDataBaseLocal(const IDataBaseLocal &other);
    IDataBaseLocal &operator=(const IDataBaseLocal &other);
    ~IDataBaseLocal() override;

    // Stores data as the content of the file's row.
    virtual bool WriteFileData(const DBFile &file, const QByteArray &data) const = 0;
    // Fills data with the stored content (empty when the column is null); leaves it as it was when
    // the row is missing or the statement fails. Returns data.
    virtual QByteArray &ReadFileData(const DBFile &file, QByteArray &data) const = 0;
    virtual bool PushFileTask(const FileTask &task) = 0;
    virtual bool DeleteFileTask(const QUuid &key) = 0;
    virtual bool ModifyTaskFlowKind(const QUuid &key, FlowKind kind) = 0;
    // The oldest task of the kind (of the file when the pointer is given) whose key is not
    // excluded; null when there is none. Picking claims nothing.
    virtual FileTask *PickTaskByStatus(const QUuid *fileId, FlowKind kind, const QList<QUuid> &excluded) const = 0;
    // Makes the task the newest of the queue (RegisterDate := now).
    virtual void MoveTaskLast(const QUuid &key) const = 0;
    // Every task of any of the kinds, oldest first.
    virtual QList<FileTask *> PickTasksByStatus(const QUuid *fileId, const QList<FlowKind> &kinds,
                                                const QList<QUuid> &excluded) const = 0;
    virtual QList<FileTask *> PickTasksByStatus(const QUuid *fileId, FlowKind kind,
                                                const QList<QUuid> &excluded) const = 0;
    // The number of such tasks; no kind counts every kind.
    virtual int GetTaskCountByStatus(const QUuid *fileId, const QList<FlowKind> &kinds,
                                     const QList<QUuid> &excluded) const = 0;
    virtual bool DeleteTasksByStatus(const QUuid *fileId, FlowKind kind) const = 0;
    virtual bool DeleteFileTasks(const QList<QUuid> &keys) const = 0;
    // Creates the task table when it is missing.
    virtual void MakesureTaskTable() const = 0;
    // Whether the file's row has no stored content; true also for a missing row or a failure.
    virtual bool IsFileDataEmpty(const QUuid &fileKey) const = 0;
    // The number of Warning tasks whose file lies directly in the folder.
    virtual int GetWarningCount(const QUuid &folderKey) const = 0;
    // GetWarningCount of the folder holding the file; 0 when no file has the key.
    virtual int GetWarningCountByFileGuid(const QUuid &fileKey) const = 0;
    virtual bool UpdateFileTask(const FileTask &before, const FileTask &after) const = 0;
};

} // namespace file_browser
