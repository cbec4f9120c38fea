/*
 * Turns each cabinet operation into one SOAP request and its reply into records, a number or a
 * yes/no. An operation picks the method name, packs the arguments and chooses a converter; CallWeb
 * does the rest, either passing the reply to a listener or blocking until the converter has run. A
 * blocking call and its result callback share an outcome guarded by the gate's mutex, which
 * settles who owns the converted records when a wait ends early. Every object, a copy included,
 * has a gate of its own.
 */
#include "DataBaseWebService.h"

#include "CabinetLog.h"
#include "QtSoapHttpTransport.h"
#include "QtSoapStruct.h"
#include "QtWebArgumentArrary.h"
#include "QtWebArgumentBool.h"
#include "QtWebArgumentNumber.h"
#include "QtWebArgumentObject.h"
#include "QtWebArgumentStr.h"
#include "QtWebRequesterSoap.h"
#include "QtWebResultListenerT.h"
#include "WebDBFile.h"
#include "WebDBTree.h"
#include "ZuSmartList.h"
#include "file_browser/IWebResponseListener.h"
#include "file_browser/ZuDBException.h"
#include "file_browser/ZuRefusedReplyException.h"

#include <QMutex>
#include <QWaitCondition>

#include <memory>

namespace file_browser {

namespace {

using Arguments = QList<QSharedPointer<IQtWebArgument>>;

// A key as text; a missing key is the null key.
QString keyText(const QUuid *key)
{
    // A null pointer and a pointer to a null key give the same text, so the service cannot tell
    // them apart.
    return (key ? *key : QUuid()).toString();
}

QSharedPointer<IQtWebArgument> text(const QString &key, const QString &value)
{
    return QSharedPointer<IQtWebArgument>(new QtWebArgumentStr(key, value));
}

QSharedPointer<IQtWebArgument> record(const QString &key, const ZuFieldsObject &value)
{
    return QSharedPointer<IQtWebArgument>(new QtWebArgumentObject(key, value));
}

QSharedPointer<IQtWebArgument> keys(const QString &key, const QList<QUuid> &values)
{
    return QSharedPointer<IQtWebArgument>(new QtWebArgumentArrary<QUuid>(key, values, QStringLiteral("guid")));
}

QSharedPointer<IQtWebArgument> yesNo(const QString &key, bool value)
{
    return QSharedPointer<IQtWebArgument>(new QtWebArgumentBool(key, value));
}

template <typename T>
QSharedPointer<IQtWebArgument> number(const QString &key, T value)
{
    return QSharedPointer<IQtWebArgument>(new QtWebArgumentNumber<T>(key, value));
}

// One record from a struct reply; null (with the reply's text logged) for any other reply.
template <typename T>
T *g_ToNewDBObjectType(const QtSoapType &value)
{
    const auto *contract = value.type() == QtSoapType::Struct ? dynamic_cast<const QtSoapStruct *>(&value) : nullptr;
    if (!contract) {
        ZU_CABINET_DEBUG() << QStringLiteral("no record in the reply:") << value.toString();
        return nullptr;
    }
    // Held by the unique_ptr while the fields are read, so a throw there does not leak the record;
    // after release the caller owns it.
    auto result = std::make_unique<T>();
    result->FromQtSoapStruct(*contract);
    return result.release();
}

// One record per member of a struct reply, in order; empty for an empty result element (an empty
// list), and empty with the reply's text logged for any other reply.
template <typename T>
QList<T *> g_AnalysisResult(const QtSoapType &value)
{
    QList<T *> records;
    const auto *list = value.type() == QtSoapType::Struct ? dynamic_cast<const QtSoapStruct *>(&value) : nullptr;
    if (!list) {
        // Only a valid item without text stays out of the log, being the way an empty list
        // arrives. The result is the same empty list in either case.
        if (!value.isValid() || !value.toString().isEmpty())
            ZU_CABINET_DEBUG() << QStringLiteral("no list in the reply:") << value.toString();
        return records;
    }
    for (int i = 0; i < list->count(); ++i) {
        const QtSoapType &item = (*list)[i];
        const auto *member = item.type() == QtSoapType::Struct ? dynamic_cast<const QtSoapStruct *>(&item) : nullptr;
        if (!member) {
            // Not a record: a default one in its place would carry a made-up key.
            ZU_CABINET_DEBUG() << QStringLiteral("no record in the list item:") << item.toString();
            // The result can be shorter than the reply: three members of which the second is plain
            // text give two records.
            continue;
        }
        auto result = std::make_unique<T>();
        result->FromQtSoapStruct(*member);
        records.append(result.release());
    }
    return records;
}

// Why a history reply is refused, logged with the file it was asked for.
void refuseHistory(const QUuid &fileId, const QString &reason)
{
    // Only writes the log; the caller has to throw by itself afterwards.
    ZU_CABINET_DEBUG() << QStringLiteral("history reply for %1 refused: %2").arg(fileId.toString(), reason);
}

// The history of a file from a reply that must be one, since the list replaces the local history
// it is mirrored to: an empty result element gives an empty list, a struct one entry per member.
// Each member must be a FlowTable element with a key, naming the file asked for as its parent.
// Anything else (no result, a text, a member of another type such as a file record, an entry of
// another file or of none) is logged and refused: the call throws ZuRefusedReplyException.
QList<FlowTable *> g_HistoryList(const QtSoapType &value, const QUuid &fileId)
{
    const auto *list = value.type() == QtSoapType::Struct ? dynamic_cast<const QtSoapStruct *>(&value) : nullptr;
    if (!list) {
        // All three tests must hold. Text of nothing but spaces or line breaks counts as empty,
        // but an invalid item is refused: read as an empty history it would wipe the local one.
        if (value.isValid() && value.count() == 0 && value.toString().trimmed().isEmpty())
            return {};
        refuseHistory(fileId, QStringLiteral("the reply holds no list: ") + value.toString());
        throw ZuRefusedReplyException(QStringLiteral("网络调用失败"));
    }
    ZuSmartList<FlowTable> records;
    for (int i = 0; i < list->count(); ++i) {
        const QtSoapType &item = (*list)[i];
        const auto *member = item.type() == QtSoapType::Struct ? dynamic_cast<const QtSoapStruct *>(&item) : nullptr;
        // The element name is compared without regard to case, so "flowtable" passes too. A struct
        // of another name is refused before its fields are read.
        if (!member || item.name().name().compare(QLatin1String("FlowTable"), Qt::CaseInsensitive) != 0) {
            refuseHistory(fileId, QStringLiteral("item %1 is no history entry").arg(item.name().name()));
            throw ZuRefusedReplyException(QStringLiteral("网络调用失败"));
        }
        auto entry = std::make_unique<FlowTable>();
        entry->FromQtSoapStruct(*member);
        // An empty text means the entry is acceptable. One faulty entry refuses the whole reply:
        // nine good entries and a bad one give no list, not a list of nine.
        const QString fault = entry->FaultAsEntryOf(fileId);
        if (!fault.isEmpty()) {
            refuseHistory(fileId, fault);
            throw ZuRefusedReplyException(QStringLiteral("网络调用失败"));
        }
        records.list.append(entry.release());
    }
    // The swap leaves the local list empty, so the entries now belong to the caller alone.
    QList<FlowTable *> taken;
    taken.swap(records.list);
    return taken;
}

// What a call left without a caller made: records are deleted, values dropped.
template <typename T>
void g_Discard(QList<T *> &records)
{
    // The overloads of this name let the callback in CallWeb drop its result without knowing the
    // type; the list form frees each record before it clears the pointers.
    qDeleteAll(records);
    records.clear();
}

template <typename T>
void g_Discard(T *&record)
{
    // The record may be null, when the reply held none; delete accepts that.
    delete record;
    record = nullptr;
}

// Plain values own nothing. The two empty overloads are there so that CallWeb also compiles for
// yes/no and number results.
void g_Discard(bool &)
{
}

void g_Discard(qint64 &)
{
}

// The reply's text as a decimal number; 0 when it is none.
qint64 toNumber(const QtSoapType &value)
{
    bool ok = false;
    // The whole text must be a number: " 42 " gives 42, while "42 files", "4.5" and a value too
    // large for 64 bits give 0. The caller cannot tell these from a real 0.
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    return ok ? number : 0;
}

// Inserts, updates and deletes answer a count: yes when it is above 0.
bool toYesNo(const QtSoapType &value)
{
    // "3" is a yes; "0", "-1" and a word such as "true" are a no.
    return toNumber(value) > 0;
}

} // namespace

// The mutex guards the abort flag and also the Outcome of each blocking call. All waiting calls
// share the one condition, so a woken call has to check its own state again.
struct DataBaseWebService::CallGate
{
    QMutex lock;
    QWaitCondition changed;
    // Nothing sets this back to false: an object once aborted refuses its later blocking calls.
    bool aborted = false;
};

DataBaseWebService::DataBaseWebService(const QString &userId, const QString &moduleId, const WebService &service)
    : m_service(service)
    , m_timeout(QtSoapHttpTransport::DefaultTimeout)
    , m_userId(userId)
    , m_moduleId(moduleId)
    , m_gate(std::make_shared<CallGate>())
{
}

// The fresh gate keeps the two objects apart: aborting one leaves the other's calls waiting, and a
// copy of an aborted object can call again.
DataBaseWebService::DataBaseWebService(const DataBaseWebService &other)
    : IDataBase(other)
    , m_service(other.m_service)
    , m_timeout(other.m_timeout.load())
    , m_userId(other.m_userId)
    , m_moduleId(other.m_moduleId)
    , m_gate(std::make_shared<CallGate>())
{
}

// The gate is left as it is, so an earlier abort of this object stays in force. Only the time-out
// is atomic; the address and ids are plain members, so no other thread may be calling while they
// are assigned.
DataBaseWebService &DataBaseWebService::operator=(const DataBaseWebService &other)
{
    m_service = other.m_service;
    m_timeout = other.m_timeout.load();
    m_userId = other.m_userId;
    m_moduleId = other.m_moduleId;
    return *this;
}

DataBaseWebService::~DataBaseWebService() = default;

void DataBaseWebService::AbortCalls()
{
    QMutexLocker locker(&m_gate->lock);
    // Set under the mutex, so that a call between its test of the flag and its wait cannot miss
    // the wake-up. All waiters are woken, since each of them has to give up.
    m_gate->aborted = true;
    m_gate->changed.wakeAll();
}

void DataBaseWebService::SetTimeout(int msecs)
{
    m_timeout = msecs;
}

int DataBaseWebService::GetTimeout() const
{
    return m_timeout.load();
}

// A null listener selects the blocking path. Only that path runs convert; a listener gets the
// reply unconverted. The type of initial decides Result, so callers must pass it with the exact
// type they return.
template <typename Result, typename Convert>
Result DataBaseWebService::CallWeb(const QString &method, const Arguments &arguments, Convert convert, Result initial,
                                   IWebResponseListener *listener) const
{
    QtWebRequesterSoap requester(m_service.host, m_service.port, m_service.contract, m_service.path,
                                 m_service.nameSpace);
    requester.SetTimeout(m_timeout.load());
    // Only the method's own answer: a reply to another method read as this one's would be taken
    // for records it does not hold.
    requester.SetStrictResponse(true);
    if (listener) {
        // The listener is captured as a bare pointer and used when the answer comes, so it must
        // live until then.
        auto deliver = [listener](bool ok, const QtSoapType &value) { listener->DeliverResponse(ok, value); };
        requester.Request(method, arguments, new QtWebResultListenerT<decltype(deliver)>(deliver));
        return initial;
    }

    // Shared with the result listener, which may outlive this call (an aborted wait).
    struct Outcome
    {
        // done and abandoned exclude each other: whichever side takes the mutex first decides
        // whether the caller or the callback disposes of the result.
        bool done = false;
        bool ok = false;
        // The service answered, but the converter refused the reply.
        bool refused = false;
        // Set by the waiting side when it gives up; from then on the callback must drop what it
        // converted.
        bool abandoned = false;
        Result result{};
    };
    const auto outcome = std::make_shared<Outcome>();
    // The callback keeps its own share of the gate and copies of everything else it uses, so it
    // can still run after this call has thrown and even after the object is gone.
    const std::shared_ptr<CallGate> gate = m_gate;
    auto onResult = [gate, outcome, convert, initial](bool ok, const QtSoapType &value) {
        Result converted = initial;
        bool success = ok;
        bool refused = false;
        if (success) {
            // Conversion runs before the mutex is taken, so a long reply does not hold up other
            // calls. Exceptions become flags here, because one thrown on the request thread would
            // not reach the waiting caller.
            try {
                converted = convert(value);
            } catch (const ZuRefusedReplyException &) {
                success = false;
                refused = true;
            } catch (...) {
                // Any other exception counts as an ordinary failed call, not as a refused reply.
                success = false;
            }
        } else if (!value.isValid()) {
            // The service answered, but not as this method: the strict requester fails such an
            // answer with the empty item, where every other failure carries its fault's code.
            refused = true;
        }
        QMutexLocker locker(&gate->lock);
        // The caller has already thrown and will not collect the result, so a list that arrives
        // late is deleted here.
        if (outcome->abandoned) {
            g_Discard(converted);
            return;
        }
        // Written under the mutex that the waiter holds when it tests done, so it cannot see done
        // without the result and flags that belong to it.
        outcome->result = std::move(converted);
        outcome->ok = success;
        outcome->refused = refused;
        outcome->done = true;
        gate->changed.wakeAll();
    };
    {
        // Tested before anything is sent, so an aborted object starts no further insert or delete.
        // The lock ends with this block because the callback takes the same non-recursive mutex
        // and would deadlock if it ran within Request.
        QMutexLocker locker(&gate->lock);
        if (gate->aborted)
            throw ZuDBException(QStringLiteral("网络调用失败"));
    }
    requester.Request(method, arguments, new QtWebResultListenerT<decltype(onResult)>(std::move(onResult)));
    QMutexLocker locker(&gate->lock);
    // The loop is needed because the wake-up may be for another call on the same gate. If the
    // answer came before the lock was taken, done is already true and there is no wait. The wait
    // has no limit of its own: it relies on the requester reporting a time-out through the
    // callback.
    while (!outcome->done && !gate->aborted)
        gate->changed.wait(&gate->lock);
    // Tests done and not the abort flag, so an answer that arrived together with an abort is still
    // returned. Giving up does not recall the request: an insert may yet take effect at the
    // service.
    if (!outcome->done) {
        outcome->abandoned = true;
        throw ZuDBException(QStringLiteral("网络调用失败"));
    }
    // Must come before the test of ok: a refused reply has ok false as well and would otherwise be
    // thrown as the general ZuDBException.
    if (outcome->refused)
        throw ZuRefusedReplyException(QStringLiteral("网络调用失败"));
    if (!outcome->ok)
        throw ZuDBException(QStringLiteral("网络调用失败"));
    return std::move(outcome->result);
}

bool DataBaseWebService::CallYesNo(const QString &method, const Arguments &arguments) const
{
    // False means that the service answered without a count above 0; a call that fails throws
    // instead.
    return CallWeb(method, arguments, toYesNo, false, nullptr);
}

qint64 DataBaseWebService::CallNumber(const QString &method, const DBFile::FileStatus *status,
                                      const bool *isDataNull) const
{
    // Each optional filter travels as a value and a flag saying whether it counts. A pointer to
    // false sends isDataNull false with isDataNullValid true; a null pointer sends false for both.
    const Arguments arguments{number<int>(QStringLiteral("status"), status ? int(*status) : 0),
                              yesNo(QStringLiteral("isStatusValid"), status != nullptr),
                              yesNo(QStringLiteral("isDataNull"), isDataNull ? *isDataNull : false),
                              yesNo(QStringLiteral("isDataNullValid"), isDataNull != nullptr)};
    // The qint64(0) makes the result type 64 bits wide; a plain 0 would make it int and cut large
    // sizes.
    return CallWeb(method, arguments, toNumber, qint64(0), nullptr);
}

DataBaseWebService::Arguments DataBaseWebService::FileListArguments(const QUuid *catalogId, long onePage,
                                                                    long pageNumber,
                                                                    const QList<QUuid> &skipIds) const
{
    // Shared by the lists of current and deleted files, so both page and skip alike. The page
    // values are passed on unchanged, without a range check.
    return {text(QStringLiteral("userId"), m_userId),         text(QStringLiteral("moduleId"), m_moduleId),
            text(QStringLiteral("catalogId"), keyText(catalogId)), number<long>(QStringLiteral("onePage"), onePage),
            number<long>(QStringLiteral("pageNumber"), pageNumber), keys(QStringLiteral("skipIds"), skipIds)};
}

QList<CatalogTreeItem *> DataBaseWebService::GetTreeList(const QUuid *parentId, IWebResponseListener *listener) const
{
    // An unreadable reply also gives an empty list, so an empty result does not prove that there
    // are no folders.
    return CallWeb(QStringLiteral("GetCatalogTrees"), {text(QStringLiteral("parentId"), keyText(parentId))},
                   g_AnalysisResult<CatalogTreeItem>, QList<CatalogTreeItem *>(), listener);
}

QList<DBFile *> DataBaseWebService::GetDBFiles(const QUuid *catalogId, long onePage, long pageNumber,
                                               const QList<QUuid> &skipIds, IWebResponseListener *listener) const
{
    return CallWeb(QStringLiteral("GetDBFiles"), FileListArguments(catalogId, onePage, pageNumber, skipIds),
                   g_AnalysisResult<DBFile>, QList<DBFile *>(), listener);
}

DBFile *DataBaseWebService::GetDBFile(const QUuid &key, IWebResponseListener *listener) const
{
    // The cast gives CallWeb the pointer type to return, which a bare nullptr would not. A null
    // result means that the reply held no record; a failed call throws.
    return CallWeb(QStringLiteral("GetDBFile"), {text(QStringLiteral("keyGuid"), key.toString())},
                   g_ToNewDBObjectType<DBFile>, static_cast<DBFile *>(nullptr), listener);
}

QList<DBFile *> DataBaseWebService::GetDeletedDBFiles(const QUuid *catalogId, long onePage, long pageNumber,
                                                      const QList<QUuid> &skipIds, IWebResponseListener *listener) const
{
    return CallWeb(QStringLiteral("GetDeletedDBFiles"), FileListArguments(catalogId, onePage, pageNumber, skipIds),
                   g_AnalysisResult<DBFile>, QList<DBFile *>(), listener);
}

DBFile *DataBaseWebService::GetDeletedDBFile(const QUuid &key, IWebResponseListener *listener) const
{
    return CallWeb(QStringLiteral("GetDeletedDBFile"), {text(QStringLiteral("keyGuid"), key.toString())},
                   g_ToNewDBObjectType<DBFile>, static_cast<DBFile *>(nullptr), listener);
}

QList<FlowTable *> DataBaseWebService::GetFlowTables(const QUuid &parentId, IWebResponseListener *listener) const
{
    // parentId is captured by value because the converter may run after an aborted call has
    // returned, when a reference would dangle.
    return CallWeb(QStringLiteral("GetFlowTables"), {text(QStringLiteral("parentId"), parentId.toString())},
                   [parentId](const QtSoapType &value) { return g_HistoryList(value, parentId); },
                   QList<FlowTable *>(), listener);
}

QList<FlowTable *> DataBaseWebService::GetDeletedFlowTables(const QUuid &parentId,
                                                            IWebResponseListener *listener) const
{
    // Deleted entries must pass the same check as current ones. With a listener the converter does
    // not run, so the check covers the blocking form only.
    return CallWeb(QStringLiteral("GetDeletedFlowTables"), {text(QStringLiteral("parentId"), parentId.toString())},
                   [parentId](const QtSoapType &value) { return g_HistoryList(value, parentId); },
                   QList<FlowTable *>(), listener);
}

FlowTable *DataBaseWebService::GetFlowTable(const QUuid &key, IWebResponseListener *listener) const
{
    return CallWeb(QStringLiteral("GetFlowTable"), {text(QStringLiteral("keyGuid"), key.toString())},
                   g_ToNewDBObjectType<FlowTable>, static_cast<FlowTable *>(nullptr), listener);
}

bool DataBaseWebService::InsertDBFile(const DBFile &file) const
{
    // An insert wraps the record together with the user and module ids; the update below sends its
    // records without them.
    return CallYesNo(QStringLiteral("InsertDbFile"),
                     {record(QStringLiteral("dbFile"), WebDBFile(file, m_userId, m_moduleId))});
}

bool DataBaseWebService::UpdateDBFile(const DBFile &before, const DBFile &after) const
{
    // Both states are sent, told apart by argument name alone; swapping the names would present
    // the new state as the old one.
    return CallYesNo(QStringLiteral("UpdateDbFile"),
                     {record(QStringLiteral("oldDbFile"), before), record(QStringLiteral("dbFile"), after)});
}

bool DataBaseWebService::DeleteDbFile(const QUuid &key) const
{
    return CallYesNo(QStringLiteral("DeleteDbFile"), {text(QStringLiteral("id"), key.toString())});
}

// The parameter is not called keys as in the header, because that name would hide the helper
// function used below.
bool DataBaseWebService::DeleteDbFiles(const QList<QUuid> &keyList) const
{
    // Decided before CallWeb, so an empty list answers true even after an abort, when other
    // blocking calls throw.
    if (keyList.isEmpty())
        return true;
    return CallYesNo(QStringLiteral("DeleteDbFiles"), {keys(QStringLiteral("ids"), keyList)});
}

bool DataBaseWebService::InsertFlowTable(const FlowTable &entry) const
{
    return CallYesNo(QStringLiteral("InsertFlowTable"), {record(QStringLiteral("flowTable"), entry)});
}

bool DataBaseWebService::DeleteFlowTable(const QUuid &key) const
{
    return CallYesNo(QStringLiteral("DeleteFlowTable"), {text(QStringLiteral("id"), key.toString())});
}

qint64 DataBaseWebService::GetFileCount(const DBFile::FileStatus *status, const bool *isDataNull) const
{
    return CallNumber(QStringLiteral("GetFileCount"), status, isDataNull);
}

qint64 DataBaseWebService::GetFileSize(const DBFile::FileStatus *status, const bool *isDataNull) const
{
    return CallNumber(QStringLiteral("GetFileSize"), status, isDataNull);
}

bool DataBaseWebService::InsertDBTree(const CatalogTreeItem &folder) const
{
    // As with files, only the insert carries the user and module ids.
    return CallYesNo(QStringLiteral("InsertDbTree"),
                     {record(QStringLiteral("dbTree"), WebDBTree(folder, m_userId, m_moduleId))});
}

bool DataBaseWebService::DeleteDBTree(const QUuid &key) const
{
    // Sends the key of this one folder; no request is made here for its subfolders or files.
    return CallYesNo(QStringLiteral("DeleteDbTree"), {text(QStringLiteral("id"), key.toString())});
}

bool DataBaseWebService::UpdateDBTree(const CatalogTreeItem &before, const CatalogTreeItem &after) const
{
    return CallYesNo(QStringLiteral("UpdateDbTree"),
                     {record(QStringLiteral("oldDbTree"), before), record(QStringLiteral("dbTree"), after)});
}

CatalogTreeItem *DataBaseWebService::GetDBTree(const QUuid &key) const
{
    // The argument is named "dbTree" but holds the key as text, not a folder record. There is no
    // listener to pass, so this read always blocks.
    return CallWeb(QStringLiteral("GetDBTree"), {text(QStringLiteral("dbTree"), key.toString())},
                   g_ToNewDBObjectType<CatalogTreeItem>, static_cast<CatalogTreeItem *>(nullptr), nullptr);
}

} // namespace file_browser
