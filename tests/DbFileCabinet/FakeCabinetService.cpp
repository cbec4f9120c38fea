/*
 * Parses each SOAP request, finds the called method by its local name and answers it from maps in
 * memory. The tests fill and inspect those maps through the public methods, while Respond reads
 * and changes them for the caller; m_lock guards both sides. Helpers turn XML into records and
 * back through the field lists of the records, so the XML names follow the field names. Settings
 * for failing, holding, refusing or replacing an answer are looked up on each request, so a test
 * can change them between calls.
 */
#include "FakeCabinetService.h"

#include <QDomDocument>
#include <QRegularExpression>

#include <algorithm>

using namespace file_browser;

namespace {

const QString Namespace = QStringLiteral("urn:cabinet/");

QString localName(const QDomElement &element)
{
    // The document is parsed without namespace processing, so the tag still carries its prefix:
    // "a:DBFile" becomes "DBFile".
    const QString tag = element.tagName();
    const int colon = tag.indexOf(QLatin1Char(':'));
    return colon < 0 ? tag : tag.mid(colon + 1);
}

QDomElement child(const QDomElement &parent, const QString &name)
{
    // Looks at direct children only. When none matches, the null element returned has empty text,
    // so callers can chain on it and get 0 from toInt or a null key.
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (localName(e) == name)
            return e;
    }
    return QDomElement();
}

// A record from a contract parameter: each member sets the field of its name.
template <typename T>
T recordOf(const QDomElement &parameter)
{
    T record;
    // Members are found by name, so their order in the request does not matter. A field without a
    // member keeps the value of a default-constructed record.
    for (ZuFieldPtr &field : record.Fields()) {
        const QDomElement member = child(parameter, field->GetName());
        if (!member.isNull())
            field->FromString(member.text());
    }
    return record;
}

QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The members of a record's contract, in its SOAP text forms.
QByteArray members(const ZuFieldsObject &record)
{
    QByteArray xml;
    for (const ZuFieldPtr &field : record.Fields()) {
        const QByteArray name = field->GetName().toUtf8();
        // The prefix "a" is not declared here; Respond declares it on the Result element around
        // these members.
        xml += "<a:" + name + ">" + escaped(field->ToSoapString()) + "</a:" + name + ">";
    }
    return xml;
}

template <typename T>
QByteArray listOf(const QList<T> &records, const QByteArray &itemName)
{
    QByteArray xml;
    for (const T &record : records)
        xml += "<a:" + itemName + ">" + members(record) + "</a:" + itemName + ">";
    return xml;
}

QByteArray envelope(const QByteArray &body)
{
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + body
           + "</s:Body></s:Envelope>";
}

QList<QUuid> keysOf(const QDomElement &array)
{
    QList<QUuid> keys;
    // Item names are not checked. A missing array gives an empty list, and text that is no valid
    // key becomes a null key.
    for (QDomElement e = array.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        keys.append(QUuid(e.text()));
    return keys;
}

// One page of files, newest first, without the skipped ones.
QList<DBFile> page(const QMap<QUuid, DBFile> &files, const QDomElement &method)
{
    // Skipped keys are removed before paging, so later records move up to fill the page.
    const QList<QUuid> skip = keysOf(child(method, QStringLiteral("skipIds")));
    QList<DBFile> listed;
    for (const DBFile &file : files) {
        if (!skip.contains(file.keyGuid))
            listed.append(file);
    }
    // The map iterates in key order and the sort is stable, so files with equal dates keep the
    // same order from one page request to the next.
    std::stable_sort(listed.begin(), listed.end(), [](const DBFile &a, const DBFile &b) {
        return a.registerDate > b.registerDate;
    });
    const int size = child(method, QStringLiteral("onePage")).text().toInt();
    const int number = child(method, QStringLiteral("pageNumber")).text().toInt();
    if (size <= 0)
        return listed;
    // Pages count from 1: with size 10, page 3 starts at record 20. Page 0 is treated as page 1,
    // and a page past the end is empty.
    return listed.mid(qMax(0, number - 1) * size, size);
}

} // namespace

// The handler captures this and uses the lock and the maps. m_server is declared last so that it
// is destroyed first, while those members still exist.
FakeCabinetService::FakeCabinetService()
    : m_server(std::make_unique<SoapTestServer>([this](const QByteArray &request) { return Respond(request); }))
{
}

FakeCabinetService::~FakeCabinetService() = default;

bool FakeCabinetService::Start()
{
    return m_server->Start();
}

zuft::WebServiceAddress FakeCabinetService::Address() const
{
    zuft::WebServiceAddress address;
    address.host = QStringLiteral("127.0.0.1");
    address.port = m_server->Port();
    address.contract = QStringLiteral("Cabinet");
    address.path = QStringLiteral("/Cabinet.svc");
    address.nameSpace = Namespace;
    return address;
}

QMap<QUuid, DBFile> FakeCabinetService::Files() const
{
    QMutexLocker locker(&m_lock);
    return m_files;
}

QList<FlowTable> FakeCabinetService::FlowTables(const QUuid &parent) const
{
    QMutexLocker locker(&m_lock);
    QList<FlowTable> entries;
    for (const FlowTable &entry : m_flows) {
        if (entry.parentGuid == parent)
            entries.append(entry);
    }
    return entries;
}

void FakeCabinetService::Clear()
{
    // Records, settings and counts are reset under one lock, so no request sees a half-cleared
    // state. The server keeps running.
    QMutexLocker locker(&m_lock);
    m_files.clear();
    m_deleted.clear();
    m_flows.clear();
    m_failing.clear();
    m_held.clear();
    m_refused.clear();
    m_replies.clear();
    m_delayMs = 0;
    m_keepsRightCode = false;
    m_calls.clear();
    m_asked.clear();
    m_listedPages.clear();
}

void FakeCabinetService::PutFile(const DBFile &file)
{
    QMutexLocker locker(&m_lock);
    // Stores the record as given, replacing one with the same key; RightCode is not raised as it
    // is by an update.
    m_files.insert(file.keyGuid, file);
}

void FakeCabinetService::PutDeletedFile(const DBFile &file)
{
    QMutexLocker locker(&m_lock);
    m_deleted.insert(file.keyGuid, file);
}

void FakeCabinetService::PutFlowTable(const FlowTable &entry)
{
    QMutexLocker locker(&m_lock);
    m_flows.insert(entry.keyGuid, entry);
}

void FakeCabinetService::SetFailing(const QSet<QString> &methods)
{
    QMutexLocker locker(&m_lock);
    m_failing = methods;
}

void FakeCabinetService::SetRefused(const QSet<QString> &methods)
{
    QMutexLocker locker(&m_lock);
    m_refused = methods;
}

void FakeCabinetService::SetHeld(const QSet<QString> &methods)
{
    QMutexLocker locker(&m_lock);
    m_held = methods;
}

void FakeCabinetService::SetReply(const QString &method, const QByteArray &body, const QUuid &about)
{
    QMutexLocker locker(&m_lock);
    // The subscript creates an entry for the method even when only removing, which is why an empty
    // map is dropped again below.
    QMap<QUuid, QByteArray> &replies = m_replies[method];
    if (body.isEmpty())
        replies.remove(about);
    else
        replies.insert(about, body);
    if (replies.isEmpty())
        m_replies.remove(method);
}

void FakeCabinetService::SetDelay(int msecs)
{
    QMutexLocker locker(&m_lock);
    m_delayMs = msecs;
}

void FakeCabinetService::SetKeepsRightCode(bool keeps)
{
    QMutexLocker locker(&m_lock);
    m_keepsRightCode = keeps;
}

int FakeCabinetService::Calls(const QString &method) const
{
    QMutexLocker locker(&m_lock);
    return m_calls.value(method);
}

QList<QUuid> FakeCabinetService::Asked(const QString &method) const
{
    QMutexLocker locker(&m_lock);
    return m_asked.value(method);
}

QList<int> FakeCabinetService::ListedPages() const
{
    QMutexLocker locker(&m_lock);
    return m_listedPages;
}

// The order of the checks decides which setting wins: held, then failing, then a replaced reply,
// then refused, then the service's own answer. A call is counted before all of them, so Calls and
// Asked include calls that got no normal answer.
SoapTestServer::Answer FakeCabinetService::Respond(const QByteArray &request)
{
    const int bodyStart = request.indexOf("\r\n\r\n");
    QDomDocument document;
    // The XML starts after the four bytes of the blank line that ends the HTTP headers. A request
    // that cannot be parsed gets 400 and is not counted.
    if (bodyStart < 0 || !document.setContent(request.mid(bodyStart + 4)))
        return {SoapTestServer::HttpAnswer(400, "Bad Request", QByteArray())};
    const QDomElement body = child(document.documentElement(), QStringLiteral("Body"));
    const QDomElement method = body.firstChildElement();
    const QString name = localName(method);

    // Held until the answer is built. QMutex is not recursive by default, so calling a public
    // method that locks, such as Files, from here would deadlock.
    QMutexLocker locker(&m_lock);
    ++m_calls[name];
    QUuid about;
    // The first parameter present wins. Methods with none of them, such as InsertDbFile, leave the
    // key null and add nothing to Asked.
    for (const char *parameter : {"keyGuid", "parentId", "id"}) {
        const QDomElement asked = child(method, QLatin1String(parameter));
        if (!asked.isNull()) {
            about = QUuid(asked.text());
            m_asked[name].append(about);
            break;
        }
    }
    if (m_held.contains(name) || m_held.contains(QStringLiteral("*")))
        return {QByteArray(), SoapTestServer::Answer::Silent};
    if (m_failing.contains(name) || m_failing.contains(QStringLiteral("*"))) {
        return {SoapTestServer::HttpAnswer(
                    500, "Internal Server Error",
                    envelope("<s:Fault><faultcode>s:Server</faultcode><faultstring>refused</faultstring></s:Fault>")),
                SoapTestServer::Answer::Reply, m_delayMs};
    }

    const QMap<QUuid, QByteArray> replies = m_replies.value(name);
    // A reply set for this key goes before the one set for every call.
    const QByteArray replaced = replies.value(about, replies.value(QUuid()));
    if (!replaced.isEmpty())
        return {SoapTestServer::HttpAnswer(200, "OK", envelope(replaced)), SoapTestServer::Answer::Reply, m_delayMs};

    QByteArray result;
    const auto key = [&method](const char *parameter) { return QUuid(child(method, QLatin1String(parameter)).text()); };
    // Unlike the held and failing sets, "*" has no special meaning here. A refused GetDBFiles does
    // not reach ListedPages.
    if (m_refused.contains(name)) {
        result = "0";
    } else if (name == QLatin1String("GetDBFiles")) {
        m_listedPages.append(child(method, QStringLiteral("pageNumber")).text().toInt());
        result = listOf(page(m_files, method), "DBFile");
    } else if (name == QLatin1String("GetDeletedDBFiles")) {
        result = listOf(page(m_deleted, method), "DBFile");
    } else if (name == QLatin1String("GetDBFile")) {
        // An unknown key leaves the result empty, so the caller gets status 200 with an empty
        // Result element.
        if (m_files.contains(key("keyGuid")))
            result = members(m_files.value(key("keyGuid")));
    } else if (name == QLatin1String("GetDeletedDBFile")) {
        if (m_deleted.contains(key("keyGuid")))
            result = members(m_deleted.value(key("keyGuid")));
    } else if (name == QLatin1String("GetFlowTables")) {
        QList<FlowTable> entries;
        for (const FlowTable &entry : m_flows) {
            if (entry.parentGuid == key("parentId"))
                entries.append(entry);
        }
        result = listOf(entries, "FlowTable");
    } else if (name == QLatin1String("InsertDbFile")) {
        const DBFile file = recordOf<DBFile>(child(method, QStringLiteral("dbFile")));
        // Decided before the insert, which would otherwise make the key look taken. A duplicate
        // answers 0 and leaves the stored record as it was.
        result = m_files.contains(file.keyGuid) ? "0" : "1";
        if (!m_files.contains(file.keyGuid))
            m_files.insert(file.keyGuid, file);
    } else if (name == QLatin1String("UpdateDbFile")) {
        const DBFile before = recordOf<DBFile>(child(method, QStringLiteral("oldDbFile")));
        const DBFile after = recordOf<DBFile>(child(method, QStringLiteral("dbFile")));
        const auto stored = m_files.find(after.keyGuid);
        if (stored != m_files.end()) {
            // Computed before UpdateFields, which may overwrite the stored value. Stored 4 and
            // sent 2 give 5; stored 4 and sent 7 give 8.
            const int rightCode = m_keepsRightCode ? after.rightCode : qMax(after.rightCode, stored->rightCode) + 1;
            stored->UpdateFields(before, after);
            stored->rightCode = rightCode;
            result = "1";
        } else {
            result = "0";
        }
    } else if (name == QLatin1String("DeleteDbFiles")) {
        // Deleting moves the record to m_deleted, where the deleted listing finds it. Unknown keys
        // are skipped and the answer is still 1.
        for (const QUuid &id : keysOf(child(method, QStringLiteral("ids")))) {
            if (m_files.contains(id))
                m_deleted.insert(id, m_files.take(id));
        }
        result = "1";
    } else if (name == QLatin1String("InsertFlowTable")) {
        const FlowTable entry = recordOf<FlowTable>(child(method, QStringLiteral("flowTable")));
        m_flows.insert(entry.keyGuid, entry);
        result = "1";
    } else if (name == QLatin1String("DeleteFlowTable")) {
        // An entry that is not there answers 0, unlike DeleteDbFiles.
        result = m_flows.remove(key("id")) > 0 ? "1" : "0";
    } else if (name == QLatin1String("GetFileCount")) {
        result = QByteArray::number(m_files.size());
    } else if (name == QLatin1String("GetFileSize")) {
        // Summed in 64 bits, over the files that are not deleted.
        qint64 size = 0;
        for (const DBFile &file : m_files)
            size += file.fileSize;
        result = QByteArray::number(size);
    } else if (name == QLatin1String("GetDBTree")) {
        // No folder is kept: the cabinet sends folders only through its priority passes.
    } else if (name == QLatin1String("InsertDbTree") || name == QLatin1String("UpdateDbTree")) {
        // Accepted without storing anything.
        result = "1";
    }
    // The element names derive from the method: GetFileCount answers GetFileCountResult inside
    // GetFileCountResponse. A method no branch knows also ends here, with an empty result.
    const QByteArray reply = "<" + name.toUtf8() + "Response xmlns=\"" + Namespace.toUtf8() + "\"><" + name.toUtf8()
                             + "Result xmlns:a=\"urn:model\">" + result + "</" + name.toUtf8() + "Result></"
                             + name.toUtf8() + "Response>";
    return {SoapTestServer::HttpAnswer(200, "OK", envelope(reply)), SoapTestServer::Answer::Reply, m_delayMs};
}
