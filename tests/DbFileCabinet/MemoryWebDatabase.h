#pragma once

#include "DBFile.h"
#include "FlowTable.h"
#include "IDataBase.h"

#include <QMap>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <atomic>

// A remote cabinet database kept in memory, for the workers' tests. Files are listed newest first
// and paged like the web service's; every call is noted by name. With failing set every call
// throws ZuDBException("网络调用失败"), and so do the calls named in failingCalls; with refusing
// set, inserts, updates and deletes answer false. An update stores the new record and raises its
// RightCode above the stored and the sent one, or, with keepsRightCode set, keeps it as sent.
class MemoryWebDatabase : public file_browser::IDataBase
{
public:
    MemoryWebDatabase();
    ~MemoryWebDatabase() override;

    QList<file_browser::CatalogTreeItem *> GetTreeList(const QUuid *parentId,
                                                       file_browser::IWebResponseListener *listener) const override;
    QList<file_browser::DBFile *> GetDBFiles(const QUuid *catalogId, long onePage, long pageNumber,
                                             const QList<QUuid> &skipIds,
                                             file_browser::IWebResponseListener *listener) const override;
    file_browser::DBFile *GetDBFile(const QUuid &key, file_browser::IWebResponseListener *listener) const override;
    QList<file_browser::DBFile *> GetDeletedDBFiles(const QUuid *catalogId, long onePage, long pageNumber,
                                                    const QList<QUuid> &skipIds,
                                                    file_browser::IWebResponseListener *listener) const override;
    file_browser::DBFile *GetDeletedDBFile(const QUuid &key,
                                           file_browser::IWebResponseListener *listener) const override;
    QList<file_browser::FlowTable *> GetFlowTables(const QUuid &parentId,
                                                   file_browser::IWebResponseListener *listener) const override;
    QList<file_browser::FlowTable *> GetDeletedFlowTables(const QUuid &parentId,
                                                          file_browser::IWebResponseListener *listener) const override;
    file_browser::FlowTable *GetFlowTable(const QUuid &key, file_browser::IWebResponseListener *listener) const override;
    bool InsertDBFile(const file_browser::DBFile &file) const override;
    bool UpdateDBFile(const file_browser::DBFile &before, const file_browser::DBFile &after) const override;
    bool DeleteDbFile(const QUuid &key) const override;
    bool DeleteDbFiles(const QList<QUuid> &keys) const override;
    bool InsertFlowTable(const file_browser::FlowTable &entry) const override;
    bool DeleteFlowTable(const QUuid &key) const override;
    qint64 GetFileCount(const file_browser::DBFile::FileStatus *status, const bool *isDataNull) const override;
    qint64 GetFileSize(const file_browser::DBFile::FileStatus *status, const bool *isDataNull) const override;
    bool InsertDBTree(const file_browser::CatalogTreeItem &folder) const override;
    bool DeleteDBTree(const QUuid &key) const override;
    bool UpdateDBTree(const file_browser::CatalogTreeItem &before,
                      const file_browser::CatalogTreeItem &after) const override;
    file_browser::CatalogTreeItem *GetDBTree(const QUuid &key) const override;

    // Under the lock: what the database holds and what was called.
    mutable QMutex lock;
    mutable QMap<QUuid, file_browser::DBFile> files;
    mutable QMap<QUuid, file_browser::DBFile> deleted;
    mutable QMap<QUuid, file_browser::FlowTable> flows;
    mutable QStringList calls;
    // The page numbers GetDBFiles was asked for, in order.
    mutable QList<long> listedPages;

    mutable QSet<QString> failingCalls;
    std::atomic<bool> failing{false};
    std::atomic<bool> refusing{false};
    std::atomic<bool> keepsRightCode{false};

    int CallCount(const QString &name) const;

private:
    // Notes the call; throws when failing.
    void Enter(const QString &name) const;
    QList<file_browser::DBFile *> Page(const QMap<QUuid, file_browser::DBFile> &source, long onePage,
                                       long pageNumber, const QList<QUuid> &skipIds) const;
};
