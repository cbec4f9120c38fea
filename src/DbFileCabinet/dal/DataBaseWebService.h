#pragma once

#include "IDataBase.h"
#include "WebServiceAddress.h"

#include <QSharedPointer>

#include <atomic>
#include <memory>

class IQtWebArgument;

namespace file_browser {

// The address of the cabinet's web service: host, port, WCF contract, request path, namespace.
using WebService = zuft::WebServiceAddress;

// The remote cabinet database: every operation is one call of a method of the cabinet's WCF web
// service, records travelling as data contracts, keys as text, key lists as serialization arrays.
//
// Without a response listener a call blocks its caller until the answer is there, or until the
// call's time-out (60 s unless set) or AbortCalls has ended it; a failed call (transport, time-out,
// any SOAP fault, an aborted wait) throws ZuDBException("网络调用失败"). With a listener a reading
// operation returns an empty result at once, never throws, and hands (ok, return value) to the
// listener later.
//
// Only the method's own answer is taken (its <method>Response element, the return value its
// <method>Result child); an answer of another element (another method's, say) is refused: the
// call throws ZuRefusedReplyException (a ZuDBException), as the service was reached but answered
// something else. A reply that is no record
// or list where one is expected reads as null or an empty list, except for the histories
// (GetFlowTables, GetDeletedFlowTables): a history list replaces the local history it is mirrored
// to, so only a well-formed list is taken (an empty result element, or one FlowTable element per
// entry, each with a key and naming the file asked for as its parent) and any other reply fails
// the call with ZuRefusedReplyException (a ZuDBException): the service was reached, but this one
// answer cannot be taken.
//
// The object holds no connection and is read-only after it is set up (but for its time-out and
// AbortCalls), so any thread may call it, also several at once. A copy shares the address, the
// ids and the time-out, not the abort.
class DBFILECABINET_EXPORT DataBaseWebService : public IDataBase
{
public:
    // userId and moduleId name the cabinet on the server; the address is copied.
    DataBaseWebService(const QString &userId, const QString &moduleId, const WebService &service);
    DataBaseWebService(const DataBaseWebService &other);
    DataBaseWebService &operator=(const DataBaseWebService &other);
    ~DataBaseWebService() override;

    // Time-out of each call in ms (0 or less: none); calls already made keep theirs.
    void SetTimeout(int msecs);
    int GetTimeout() const;
    // Ends every blocking call that waits now and every later one at once, each failing as a call
    // does (the requests themselves run out on their own threads). Whoever ends the callers calls
    // it, so that they need not wait for the service.
    void AbortCalls();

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
    // An empty list answers true without a call.
    bool DeleteDbFiles(const QList<QUuid> &keys) const override;
    bool InsertFlowTable(const FlowTable &entry) const override;
    bool DeleteFlowTable(const QUuid &key) const override;
    qint64 GetFileCount(const DBFile::FileStatus *status, const bool *isDataNull) const override;
    qint64 GetFileSize(const DBFile::FileStatus *status, const bool *isDataNull) const override;
    bool InsertDBTree(const CatalogTreeItem &folder) const override;
    bool DeleteDBTree(const QUuid &key) const override;
    bool UpdateDBTree(const CatalogTreeItem &before, const CatalogTreeItem &after) const override;
    CatalogTreeItem *GetDBTree(const QUuid &key) const override;

private:
    using Arguments = QList<QSharedPointer<IQtWebArgument>>;

    // One call of the method. Without a listener: blocks and returns convert(return value), run
    // on the request thread; throws ZuDBException when the call fails. With one: starts the call,
    // returns initial at once and hands the answer to the listener.
    template <typename Result, typename Convert>
    Result CallWeb(const QString &method, const Arguments &arguments, Convert convert, Result initial,
                   IWebResponseListener *listener) const;
    bool CallYesNo(const QString &method, const Arguments &arguments) const;
    qint64 CallNumber(const QString &method, const DBFile::FileStatus *status, const bool *isDataNull) const;
    Arguments FileListArguments(const QUuid *catalogId, long onePage, long pageNumber,
                                const QList<QUuid> &skipIds) const;

    // What the blocking calls of this object wait on, shared with their result listeners.
    struct CallGate;

    WebService m_service;
    // Time-out of each call in ms (set while other threads call).
    std::atomic<int> m_timeout;
    QString m_userId;
    QString m_moduleId;
    std::shared_ptr<CallGate> m_gate;
};

} // namespace file_browser
