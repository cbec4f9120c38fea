#pragma once

#include "dbfilecabinet_global.h"
#include "CatalogTreeItem.h"
#include "DBFile.h"
#include "FlowTable.h"

#include <QList>
#include <QUuid>

namespace file_browser {

class IWebResponseListener;

// What both the remote database (the web service) and the local database offer. Every record
// returned, alone or in a list, is new and belongs to the caller (wrap lists in ZuSmartList).
//
// A reading operation's listener may be null. The remote database then blocks until the answer
// is there; with a listener it returns an empty result at once and hands the answer to the
// listener later. The local database ignores the listener.
//
// Paging: the page index counts from 1 and starts at row (index - 1) x size; an index of 0 or
// less starts at the first row; a size of 0 or less means every row.
class DBFILECABINET_EXPORT IDataBase
{
public:
    IDataBase();
    IDataBase(const IDataBase &other);
    IDataBase &operator=(const IDataBase &other);
    virtual ~IDataBase();

    // The folders under the parent; the top-level folders for a null pointer or the null key.
    virtual QList<CatalogTreeItem *> GetTreeList(const QUuid *parentId, IWebResponseListener *listener) const = 0;
    // One page of the folder's files (every file for a null pointer or the null key), newest
    // RegisterDate first, without the skipped keys.
    virtual QList<DBFile *> GetDBFiles(const QUuid *catalogId, long onePage, long pageNumber,
                                       const QList<QUuid> &skipIds, IWebResponseListener *listener) const = 0;
    virtual DBFile *GetDBFile(const QUuid &key, IWebResponseListener *listener) const = 0;
    // Files the server marks as deleted, selected as GetDBFiles.
    virtual QList<DBFile *> GetDeletedDBFiles(const QUuid *catalogId, long onePage, long pageNumber,
                                              const QList<QUuid> &skipIds, IWebResponseListener *listener) const = 0;
    virtual DBFile *GetDeletedDBFile(const QUuid &key, IWebResponseListener *listener) const = 0;
    // The history entries of a file.
    virtual QList<FlowTable *> GetFlowTables(const QUuid &parentId, IWebResponseListener *listener) const = 0;
    virtual QList<FlowTable *> GetDeletedFlowTables(const QUuid &parentId, IWebResponseListener *listener) const = 0;
    virtual FlowTable *GetFlowTable(const QUuid &key, IWebResponseListener *listener) const = 0;
    virtual bool InsertDBFile(const DBFile &file) const = 0;
    // Writes the fields in which after differs from before into the row of after's key.
    virtual bool UpdateDBFile(const DBFile &before, const DBFile &after) const = 0;
    virtual bool DeleteDbFile(const QUuid &key) const = 0;
    virtual bool DeleteDbFiles(const QList<QUuid> &keys) const = 0;
    virtual bool InsertFlowTable(const FlowTable &entry) const = 0;
    virtual bool DeleteFlowTable(const QUuid &key) const = 0;
    // The number of files, restricted to a FlowStatus and to files without (true) or with
    // (false) stored content when the pointers are given.
    virtual qint64 GetFileCount(const DBFile::FileStatus *status, const bool *isDataNull) const = 0;
    // The sum of FileSize over the same selection; 0 when nothing matches.
    virtual qint64 GetFileSize(const DBFile::FileStatus *status, const bool *isDataNull) const = 0;
    virtual bool InsertDBTree(const CatalogTreeItem &folder) const = 0;
    // Removes one folder row (not its children, not its files).
    virtual bool DeleteDBTree(const QUuid &key) const = 0;
    virtual bool UpdateDBTree(const CatalogTreeItem &before, const CatalogTreeItem &after) const = 0;
    // One folder, without children.
    virtual CatalogTreeItem *GetDBTree(const QUuid &key) const = 0;
};

} // namespace file_browser
