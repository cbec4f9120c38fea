// The remote cabinet database against the test's own SOAP service on loopback: the requests of
// every operation byte for byte, the replies it understands, the listener form and time-outs.
#include "DataBaseWebService.h"
#include "SoapTestServer.h"
#include "ZuSmartList.h"
#include "file_browser/IWebResponseListener.h"
#include "file_browser/ZuDBException.h"
#include "file_browser/ZuRefusedReplyException.h"
#include "QtSoapType.h"
#include "QtWebRequestReaper.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace file_browser;

namespace {

using Operation = std::function<void(const DataBaseWebService &)>;

// Replies carry no line breaks around the body; bodyOf, in contrast, expects the line breaks the
// client writes in its requests.
const QByteArray kEnvelopeOpen = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">";
// Fixed keys, so expected requests can be written down in advance. Most calls ask for kKey; kOther
// stands for a second file or the wrong one.
const QUuid kKey(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
const QUuid kOther(QStringLiteral("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}"));
const QUuid kFolder(QStringLiteral("{01234567-89ab-cdef-0123-456789abcdef}"));
// Every part of the date and time differs, so a swapped day and month or hour and minute would
// show in "2021-02-03T04:05:06".
const QDateTime kDate(QDate(2021, 2, 3), QTime(4, 5, 6));

QByteArray envelope(const QByteArray &body)
{
    return kEnvelopeOpen + "<s:Body>" + body + "</s:Body></s:Envelope>";
}

// The reply of a method whose return value is result (inner XML of the Result element).
QByteArray reply(const QByteArray &method, const QByteArray &result)
{
    // For GetDBFile this gives GetDBFileResponse around GetDBFileResult. The prefix "a" is
    // declared on the Result element, so the inner XML handed in may use it without a declaration
    // of its own.
    return SoapTestServer::HttpAnswer(200, "OK", envelope("<" + method + "Response xmlns=\"urn:cabinet/\"><" + method
                                                          + "Result xmlns:a=\"urn:model\">" + result + "</" + method
                                                          + "Result></" + method + "Response>"));
}

// A fault goes out with HTTP status 500, as SOAP 1.1 over HTTP requires, so the client must read
// the failure from such an answer too.
QByteArray fault()
{
    return SoapTestServer::HttpAnswer(500, "Internal Server Error",
                                      envelope("<s:Fault><faultcode>s:Server</faultcode><faultstring>no</faultstring></s:Fault>"));
}

// The method name of a request (the SOAP action's last part).
QByteArray methodOf(const QByteArray &request)
{
    // The action is made of the name space, the contract and the method from address().
    // "SOAPAction: urn:cabinet/Cabinet/GetDBFile" gives "GetDBFile"; a request without such a
    // header gives an empty name.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("SOAPAction: urn:cabinet/Cabinet/(\\w+)")).match(QString::fromUtf8(request));
    return match.captured(1).toUtf8();
}

// The body element of a request, between <s:Body> and </s:Body>. The two namespace declarations
// of a contract are put in one order (XML gives attributes none).
QByteArray bodyOf(const QByteArray &request)
{
    // The line breaks next to the Body tags are part of the search text, so they stay out of the
    // result, which can then be compared with methodElement directly.
    const int start = request.indexOf("<s:Body>\n");
    const int end = request.indexOf("\n</s:Body>");
    // With no body found the whole request is returned: the comparison fails and its message shows
    // what was sent.
    if (start < 0 || end < 0)
        return request;
    // 9 is the length of "<s:Body>" with its line break: 8 characters and 1.
    QString body = QString::fromUtf8(request.mid(start + 9, end - start - 9));
    // Only the order with "i" directly before "d4p1" is turned round, to the order contract()
    // writes. A body that already has that order stays as it is.
    body.replace(QRegularExpression(QStringLiteral("( xmlns:i=\"[^\"]*\")( xmlns:d4p1=\"[^\"]*\")")), QStringLiteral("\\2\\1"));
    return body.toUtf8();
}

// A method element of the service namespace holding the parameters, one per line.
QByteArray methodElement(const QByteArray &name, const QList<QByteArray> &parameters)
{
    // Layout counts, because requests are compared byte for byte: a line break follows the opening
    // tag and each parameter, but not the closing tag.
    QByteArray element = "<" + name + " xmlns=\"urn:cabinet/\">\n";
    for (const QByteArray &parameter : parameters)
        element += parameter + "\n";
    return element + "</" + name + ">";
}

// The text goes in as it is, so callers pass it escaped already, like "module &lt;2>".
QByteArray parameter(const QByteArray &name, const QByteArray &text)
{
    return "<" + name + ">" + text + "</" + name + ">";
}

// Keys sent as plain parameters keep their braces; keys inside records and key lists go without,
// see bare().
QByteArray braced(const QUuid &key)
{
    return key.toString().toUtf8();
}

// toString() gives 38 characters with a brace at each end; the 36 from position 1 are the key
// itself.
QByteArray bare(const QUuid &key)
{
    return key.toString().mid(1, 36).toUtf8();
}

// A struct parameter with "d4p1" members (name, text), as written.
QByteArray contract(const QByteArray &name, const QByteArray &memberNamespace,
                    const QList<QPair<QByteArray, QByteArray>> &members)
{
    // Writes both namespace declarations on the element, "d4p1" before "i", the order to which
    // bodyOf brings a request.
    QByteArray element = "<" + name + " xmlns:d4p1=\"" + memberNamespace
                         + "\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"";
    // With no members the element closes itself, with no line break inside. An empty key list is
    // sent this way.
    if (members.isEmpty())
        return element + "/>";
    element += ">\n";
    for (const auto &member : members)
        element += "<d4p1:" + member.first + ">" + member.second + "</d4p1:" + member.first + ">\n";
    return element + "</" + name + ">";
}

// Namespaces of the members: kModel for records, kArrays for lists of keys. They are part of the
// compared bytes.
const QByteArray kModel = "http://schemas.datacontract.org/2004/07/Quarrystore.MODEL";
const QByteArray kArrays = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";

// A list of keys is written like a record whose members are all called "guid", in the order of the
// list.
QByteArray keyArray(const QByteArray &name, const QList<QUuid> &keys)
{
    QList<QPair<QByteArray, QByteArray>> items;
    for (const QUuid &key : keys)
        items.append(qMakePair(QByteArray("guid"), bare(key)));
    return contract(name, kArrays, items);
}

// The name mixes Chinese characters and double quotes, which must arrive as UTF-8 and unescaped.
// Size, status, right code and download count all differ, so two swapped members cannot go
// unnoticed.
DBFile sampleFile()
{
    return DBFile(kKey, kFolder, QStringLiteral("报告 \"final\""), QStringLiteral("docx"), kDate, 1234,
                  DBFile::StatusUploading, QStringLiteral("0123abcd"), 5, 2);
}

// Only the members, without an element around them: a single record stands directly in the Result
// element, while list rows wrap each in <a:DBFile>. The fixed values, such as size 77 and right
// code 9, appear again in replies() and must change there too. The name is passed in escaped.
QByteArray fileContract(const QUuid &key, const QByteArray &name)
{
    return "<a:KeyGuid>" + key.toString().mid(1, 36).toUtf8() + "</a:KeyGuid><a:CatalogTreeGuid>"
           + kFolder.toString().mid(1, 36).toUtf8() + "</a:CatalogTreeGuid><a:FileName>" + name
           + "</a:FileName><a:ExtensionName>txt</a:ExtensionName><a:RegisterDate>2021-02-03T04:05:06</a:RegisterDate>"
             "<a:FileSize>77</a:FileSize><a:FlowStatus>2</a:FlowStatus><a:MD5>ff</a:MD5><a:RightCode>9</a:RightCode>"
             "<a:DownloadCount>1</a:DownloadCount>";
}

// A response listener that notes what it receives.
class NotingListener : public IWebResponseListener
{
public:
    // Called on the request's thread. The plain members are written before calls is raised, and
    // the tests read them only after Finish has arrived.
    void OnWebResponse(bool ok, const QtSoapType &result) override
    {
        this->ok = ok;
        text = result.toString();
        count = result.count();
        ++calls;
    }
    std::atomic<int> calls{0};
    bool ok = false;
    QString text;
    // Starts at -1, so a listener that was never called differs from one that received a result
    // without items, which gives 0.
    int count = -1;
};

} // namespace

// Qt Test keeps column values in its metatype system, so the function type must be declared there
// before addColumn and QFETCH use it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Operation)

class TestCabinetWebDb : public QObject
{
    Q_OBJECT

private slots:
    void goldenRequests_data();
    void goldenRequests();
    void replies_data();
    void replies();
    void emptyDeleteSendsNothing();
    void onlyStrangeListsAreNoted_data();
    void onlyStrangeListsAreNoted();
    void listenerForm();
    void listenerFormFailure();
    void silentServerTimesOut();
    void abortEndsWaitingCalls();
    void lateAnswerTouchesNothing();
    void callsFromSeveralThreads();

private:
    WebService address(quint16 port) const;
};

// Name space and contract together form the action that methodOf looks for; a change to either
// needs its pattern changed as well.
WebService TestCabinetWebDb::address(quint16 port) const
{
    WebService service;
    service.host = QStringLiteral("127.0.0.1");
    service.port = port;
    service.contract = QStringLiteral("Cabinet");
    service.path = QStringLiteral("/Cabinet.svc");
    service.nameSpace = QStringLiteral("urn:cabinet/");
    return service;
}

// Each row pairs a call with the exact body it must send. The calls run later, in goldenRequests,
// when this function has returned, so the lambdas copy the local values they use.
void TestCabinetWebDb::goldenRequests_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("body");

    const QByteArray user = parameter("userId", "user 1");
    // Of the two angle brackets only "<" must be escaped in XML text; the expected text leaves ">"
    // as it is, like the client does.
    const QByteArray module = parameter("moduleId", "module &lt;2>");
    // What a null pointer for the parent or the folder is sent as: the null key, in braces.
    const QByteArray nullKey = braced(QUuid());
    const QList<QUuid> skip{kKey, kOther};
    const DBFile file = sampleFile();
    // Differs from file in the status alone, so the update row shows that the old record is sent
    // first and the new one second.
    DBFile changed = file;
    changed.flowStatus = DBFile::StatusUploaded;
    // The members stand in alphabetical order, the default order of data contracts, whose reader
    // may skip members that come out of order.
    const auto fileMembers = [](const DBFile &f) {
        return QList<QPair<QByteArray, QByteArray>>{{"CatalogTreeGuid", bare(f.catalogTreeGuid)},
                                                    {"DownloadCount", QByteArray::number(f.downloadCount)},
                                                    {"ExtensionName", f.extensionName.toUtf8()},
                                                    {"FileName", f.fileName.toUtf8()},
                                                    {"FileSize", QByteArray::number(f.fileSize)},
                                                    {"FlowStatus", QByteArray::number(f.flowStatus)},
                                                    {"KeyGuid", bare(f.keyGuid)},
                                                    {"MD5", f.md5.toUtf8()},
                                                    {"RegisterDate", "2021-02-03T04:05:06"},
                                                    {"RightCode", QByteArray::number(f.rightCode)}};
    };
    auto webFileMembers = fileMembers(file);
    // Place 8 is between MD5 (7) and RegisterDate, which keeps the alphabetical order; UserId goes
    // to the end for the same reason. Only the insert sends these two members, the update does
    // not.
    webFileMembers.insert(8, qMakePair(QByteArray("ModuleId"), QByteArray("module &lt;2>")));
    webFileMembers.append(qMakePair(QByteArray("UserId"), QByteArray("user 1")));
    const CatalogTreeItem folder(kKey, kFolder, QStringLiteral("Title 'q' & \"d\""), 3);
    const CatalogTreeItem renamed(kKey, kFolder, QStringLiteral("new"), 3);
    // The entry has a key of its own and kKey as its parent. The expected body reads that key from
    // this same object, so the lambda must send a copy of it and not a newly made entry.
    const FlowTable entry(kKey, kDate, QStringLiteral("理由 <x>"), 0);
    const DBFile::FileStatus uploaded = DBFile::StatusUploaded;
    const DBFile::FileStatus returned = DBFile::StatusReturned;
    // Static, because the address is taken inside a lambda that runs after this function has
    // returned; statics also need no capture.
    static const bool yes = true;
    static const bool no = false;

    // The name on the wire is GetCatalogTrees, not the method's own. As in the rows below, a
    // returned list goes into ZuSmartList and a single record is deleted, since both belong to the
    // caller.
    QTest::newRow("GetTreeList, top level")
        << Operation([](const DataBaseWebService &db) { ZuSmartList<CatalogTreeItem> l(db.GetTreeList(nullptr, nullptr)); })
        << methodElement("GetCatalogTrees", {parameter("parentId", nullKey)});
    QTest::newRow("GetTreeList, parent")
        << Operation([](const DataBaseWebService &db) { ZuSmartList<CatalogTreeItem> l(db.GetTreeList(&kFolder, nullptr)); })
        << methodElement("GetCatalogTrees", {parameter("parentId", braced(kFolder))});
    // User and module come first, then the folder, the page size, the page number and the keys to
    // skip, in the caller's order.
    QTest::newRow("GetDBFiles")
        << Operation([skip](const DataBaseWebService &db) { ZuSmartList<DBFile> l(db.GetDBFiles(&kFolder, 10, 2, skip, nullptr)); })
        << methodElement("GetDBFiles", {user, module, parameter("catalogId", braced(kFolder)), parameter("onePage", "10"),
                                        parameter("pageNumber", "2"), keyArray("skipIds", skip)});
    QTest::newRow("GetDeletedDBFiles")
        << Operation([](const DataBaseWebService &db) { ZuSmartList<DBFile> l(db.GetDeletedDBFiles(nullptr, 0, 0, {}, nullptr)); })
        << methodElement("GetDeletedDBFiles", {user, module, parameter("catalogId", nullKey), parameter("onePage", "0"),
                                               parameter("pageNumber", "0"), keyArray("skipIds", {})});
    // The answer "1" is no record, so the call returns null, and deleting null does nothing.
    QTest::newRow("GetDBFile") << Operation([](const DataBaseWebService &db) { delete db.GetDBFile(kKey, nullptr); })
                               << methodElement("GetDBFile", {parameter("keyGuid", braced(kKey))});
    QTest::newRow("GetDeletedDBFile") << Operation([](const DataBaseWebService &db) { delete db.GetDeletedDBFile(kKey, nullptr); })
                                      << methodElement("GetDeletedDBFile", {parameter("keyGuid", braced(kKey))});
    QTest::newRow("GetFlowTables")
        << Operation([](const DataBaseWebService &db) { ZuSmartList<FlowTable> l(db.GetFlowTables(kKey, nullptr)); })
        << methodElement("GetFlowTables", {parameter("parentId", braced(kKey))});
    QTest::newRow("GetDeletedFlowTables")
        << Operation([](const DataBaseWebService &db) { ZuSmartList<FlowTable> l(db.GetDeletedFlowTables(kKey, nullptr)); })
        << methodElement("GetDeletedFlowTables", {parameter("parentId", braced(kKey))});
    QTest::newRow("GetFlowTable") << Operation([](const DataBaseWebService &db) { delete db.GetFlowTable(kKey, nullptr); })
                                  << methodElement("GetFlowTable", {parameter("keyGuid", braced(kKey))});
    // The service spells it InsertDbFile. XML names are case sensitive, so the differing spelling
    // of the class and the service matters.
    QTest::newRow("InsertDBFile") << Operation([file](const DataBaseWebService &db) { db.InsertDBFile(file); })
                                  << methodElement("InsertDbFile", {contract("dbFile", kModel, webFileMembers)});
    QTest::newRow("UpdateDBFile")
        << Operation([file, changed](const DataBaseWebService &db) { db.UpdateDBFile(file, changed); })
        << methodElement("UpdateDbFile", {contract("oldDbFile", kModel, fileMembers(file)),
                                          contract("dbFile", kModel, fileMembers(changed))});
    QTest::newRow("DeleteDbFile") << Operation([](const DataBaseWebService &db) { db.DeleteDbFile(kKey); })
                                  << methodElement("DeleteDbFile", {parameter("id", braced(kKey))});
    QTest::newRow("DeleteDbFiles") << Operation([skip](const DataBaseWebService &db) { db.DeleteDbFiles(skip); })
                                   << methodElement("DeleteDbFiles", {keyArray("ids", skip)});
    QTest::newRow("InsertFlowTable")
        << Operation([entry](const DataBaseWebService &db) { db.InsertFlowTable(entry); })
        << methodElement("InsertFlowTable", {contract("flowTable", kModel,
                                                      {{"KeyGuid", bare(entry.keyGuid)}, {"ParentGuid", bare(kKey)},
                                                       {"Reason", "理由 &lt;x>"}, {"RegisterDate", "2021-02-03T04:05:06"},
                                                       {"RightCode", "0"}})});
    QTest::newRow("DeleteFlowTable") << Operation([](const DataBaseWebService &db) { db.DeleteFlowTable(kKey); })
                                     << methodElement("DeleteFlowTable", {parameter("id", braced(kKey))});
    // Each filter is sent as a value and a flag that tells whether it counts. A null pointer gives
    // "0" or "false" with the flag false.
    QTest::newRow("GetFileCount, no filter")
        << Operation([](const DataBaseWebService &db) { db.GetFileCount(nullptr, nullptr); })
        << methodElement("GetFileCount", {parameter("status", "0"), parameter("isStatusValid", "false"),
                                          parameter("isDataNull", "false"), parameter("isDataNullValid", "false")});
    QTest::newRow("GetFileSize, both filters")
        << Operation([uploaded](const DataBaseWebService &db) { db.GetFileSize(&uploaded, &yes); })
        << methodElement("GetFileSize", {parameter("status", "2"), parameter("isStatusValid", "true"),
                                         parameter("isDataNull", "true"), parameter("isDataNullValid", "true")});
    // A filter of false is still a filter: isDataNull is "false" as in the row without filters,
    // and only isDataNullValid tells the two apart. The returned status is sent as a negative
    // number.
    QTest::newRow("GetFileCount, returned with content")
        << Operation([returned](const DataBaseWebService &db) { db.GetFileCount(&returned, &no); })
        << methodElement("GetFileCount", {parameter("status", "-1"), parameter("isStatusValid", "true"),
                                          parameter("isDataNull", "false"), parameter("isDataNullValid", "true")});
    // "MoudleId" is the spelling sent on the wire and must stay so here. In the title "&" is
    // escaped, while both kinds of quotes go through unchanged.
    QTest::newRow("InsertDBTree")
        << Operation([](const DataBaseWebService &db) {
               db.InsertDBTree(CatalogTreeItem(kKey, kFolder, QStringLiteral("Title 'q' & \"d\""), 3));
           })
        << methodElement("InsertDbTree", {contract("dbTree", kModel,
                                                   {{"KeyGuid", bare(kKey)}, {"MoudleId", "module &lt;2>"},
                                                    {"ParentGuid", bare(kFolder)}, {"SortIndex", "3"},
                                                    {"Title", "Title 'q' &amp; \"d\""}, {"UserId", "user 1"}})});
    QTest::newRow("DeleteDBTree") << Operation([](const DataBaseWebService &db) { db.DeleteDBTree(kKey); })
                                  << methodElement("DeleteDbTree", {parameter("id", braced(kKey))});
    // Old folder first, new one second, both without the user and module that the insert sends.
    QTest::newRow("UpdateDBTree")
        << Operation([](const DataBaseWebService &db) {
               db.UpdateDBTree(CatalogTreeItem(kKey, kFolder, QStringLiteral("old"), 3),
                               CatalogTreeItem(kKey, kFolder, QStringLiteral("new"), 3));
           })
        << methodElement("UpdateDbTree",
                         {contract("oldDbTree", kModel, {{"KeyGuid", bare(kKey)}, {"ParentGuid", bare(kFolder)},
                                                         {"SortIndex", "3"}, {"Title", "old"}}),
                          contract("dbTree", kModel, {{"KeyGuid", bare(kKey)}, {"ParentGuid", bare(kFolder)},
                                                      {"SortIndex", "3"}, {"Title", "new"}})});
    // The parameter is called dbTree although it carries only the key.
    QTest::newRow("GetDBTree") << Operation([](const DataBaseWebService &db) { delete db.GetDBTree(kKey); })
                               << methodElement("GetDBTree", {parameter("dbTree", braced(kKey))});
}

void TestCabinetWebDb::goldenRequests()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, body);
    // Every method gets "1" under its own name. That is a valid answer for the yes/no and number
    // calls, and one without records for the others.
    SoapTestServer server([](const QByteArray &request) { return SoapTestServer::Answer{reply(methodOf(request), "1")}; });
    QVERIFY(server.Start());
    const DataBaseWebService db(QStringLiteral("user 1"), QStringLiteral("module <2>"), address(server.Port()));
    try {
        operation(db);
    } catch (const file_browser::ZuDBException &) {
        // "1" is no history list; the request is what counts here.
    }
    // Exactly one request for each call, so a hidden retry or a second call would fail the test.
    QCOMPARE(server.Requests().size(), 1);
    QCOMPARE(bodyOf(server.Requests().first()), body);
}

// The column call chooses the operation in replies(), and expected is its outcome as text. Besides
// "fault", the results "no result" and "another method" are not XML either but orders to the
// test's server.
void TestCabinetWebDb::replies_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("result"); // inner XML of the Result element; "fault" for a fault
    QTest::addColumn<QString>("expected");

    const QByteArray two = "<a:DBFile>" + fileContract(kKey, "first") + "</a:DBFile><a:DBFile>"
                           + fileContract(kOther, "second") + "</a:DBFile>";
    QTest::newRow("record from a struct") << "record" << fileContract(kKey, "名 &amp; \"q\"") << "名 & \"q\"";
    // A struct without known members still makes a record, with an empty name; a plain value or
    // nothing at all makes none.
    QTest::newRow("record from an empty struct") << "record" << QByteArray("<a:Other/>") << "";
    QTest::newRow("record from a number") << "record" << QByteArray("12") << "null";
    QTest::newRow("record from nothing") << "record" << QByteArray() << "null";
    QTest::newRow("list of two") << "list" << two << "first,second";
    QTest::newRow("list, empty struct") << "list" << QByteArray("<a:ArrayOfDBFile/>") << "";
    // For file lists an answer that is no list counts as an empty list. The history rows below are
    // stricter.
    QTest::newRow("list from a text") << "list" << QByteArray("abc") << "";
    QTest::newRow("list from nothing") << "list" << QByteArray() << "";
    // Any number above zero means yes. Zero, negative numbers, text and structs all mean no,
    // without an exception.
    QTest::newRow("yes/no 1") << "yesno" << QByteArray("1") << "true";
    QTest::newRow("yes/no 2") << "yesno" << QByteArray("2") << "true";
    QTest::newRow("yes/no 0") << "yesno" << QByteArray("0") << "false";
    QTest::newRow("yes/no -1") << "yesno" << QByteArray("-1") << "false";
    QTest::newRow("yes/no abc") << "yesno" << QByteArray("abc") << "false";
    QTest::newRow("yes/no struct") << "yesno" << QByteArray("<a:x>1</a:x>") << "false";
    // The number is 3 * 2147483647. Cut to 32 bits it would become 6442450941 - 4294967296 =
    // 2147483645, so the row fails if a size passes through an int on its way.
    QTest::newRow("number past 32 bits") << "number" << QByteArray("6442450941") << "6442450941";
    QTest::newRow("number abc") << "number" << QByteArray("abc") << "0";
    // A history list empties the local history it is mirrored to: only a well-formed one is taken.
    // Any other answer is refused (ZuRefusedReplyException), which tells it from a failed call.
    const auto entry = [](const QByteArray &reason) {
        // Each entry gets a new key and has kKey as its parent, the file whose history replies()
        // asks for.
        return "<a:FlowTable><a:KeyGuid>" + bare(QUuid::createUuid()) + "</a:KeyGuid><a:ParentGuid>" + bare(kKey)
               + "</a:ParentGuid><a:Reason>" + reason + "</a:Reason></a:FlowTable>";
    };
    QTest::newRow("history of two") << "history" << entry("缺页") + entry("重复") << "缺页,重复";
    QTest::newRow("history, empty") << "history" << QByteArray() << "";
    // Line breaks and blanks alone in the Result element still make an empty history, unlike the
    // text "abc" in the next row.
    QTest::newRow("history, white space only") << "history" << QByteArray("\n  ") << "";
    QTest::newRow("history from a text") << "history" << QByteArray("abc") << "refused";
    // One bad item refuses the whole answer; the good entry before it is not returned on its own.
    QTest::newRow("history with an item that is no record") << "history" << entry("a") + "<a:FlowTable>x</a:FlowTable>"
                                                            << "refused";
    QTest::newRow("history without a result") << "history" << QByteArray("no result") << "refused";
    // Only entries of the file asked for, each a history entry with its key.
    const auto entryOf = [](const QByteArray &key, const QByteArray &parent) {
        // An empty argument leaves its element out, so a row can lack the key or the parent
        // altogether.
        QByteArray xml = "<a:FlowTable>";
        if (!key.isEmpty())
            xml += "<a:KeyGuid>" + key + "</a:KeyGuid>";
        if (!parent.isEmpty())
            xml += "<a:ParentGuid>" + parent + "</a:ParentGuid>";
        return xml + "<a:Reason>r</a:Reason></a:FlowTable>";
    };
    const QByteArray newKey = bare(QUuid::createUuid());
    QTest::newRow("history of file records") << "history" << "<a:DBFile>" + fileContract(kKey, "x") + "</a:DBFile>" << "refused";
    QTest::newRow("history with a file record") << "history" << entry("a") + "<a:DBFile>" + fileContract(kKey, "x") + "</a:DBFile>"
                                                << "refused";
    QTest::newRow("history entry of another file") << "history" << entry("a") + entryOf(newKey, bare(kOther)) << "refused";
    QTest::newRow("history entry of no file") << "history" << entryOf(newKey, QByteArray()) << "refused";
    QTest::newRow("history entry without a key") << "history" << entryOf(QByteArray(), bare(kKey)) << "refused";
    // A fault and a foreign answer are tried for each kind of call, since even the lenient ones
    // must not take these for an empty result.
    for (const char *call : {"record", "list", "yesno", "number", "history"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, fault").arg(QLatin1String(call)))) << call << QByteArray("fault") << "throws";
        // Another method's answer, even one holding what this method would return: the service
        // answered, so it is refused rather than failed.
        QTest::newRow(qPrintable(QStringLiteral("%1, another method's answer").arg(QLatin1String(call))))
            << call << QByteArray("another method") << "refused";
    }
}

void TestCabinetWebDb::replies()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, result);
    QFETCH(QString, expected);
    SoapTestServer server([result](const QByteArray &request) {
        if (result == "another method") {
            // The foreign name must differ from the method called: GetDBFiles is answered as
            // GetDeletedDBFiles, everything else as GetDBFiles. The content is a good history
            // entry of kKey, so for the history call only the name can be the reason to refuse it.
            const QByteArray other = methodOf(request) == "GetDBFiles" ? "GetDeletedDBFiles" : "GetDBFiles";
            return SoapTestServer::Answer{reply(other, "<a:FlowTable><a:KeyGuid>" + bare(QUuid::createUuid()) + "</a:KeyGuid><a:ParentGuid>"
                                                                  + bare(kKey) + "</a:ParentGuid></a:FlowTable>")};
        }
        // The Response element is there, but has no Result element inside, unlike an empty Result,
        // which is a valid empty history.
        if (result == "no result") {
            return SoapTestServer::Answer{SoapTestServer::HttpAnswer(
                200, "OK", envelope("<" + methodOf(request) + "Response xmlns=\"urn:cabinet/\"/>"))};
        }
        return SoapTestServer::Answer{result == "fault" ? fault() : reply(methodOf(request), result)};
    });
    QVERIFY(server.Start());
    const DataBaseWebService db(QStringLiteral("u"), QStringLiteral("m"), address(server.Port()));

    QString outcome;
    try {
        if (call == QLatin1String("record")) {
            const std::unique_ptr<DBFile> file(db.GetDBFile(kKey, nullptr));
            outcome = file ? file->fileName : QStringLiteral("null");
            // A record with a name came from fileContract, so its other fields are compared with
            // the values written there. The row with the empty struct has no name and skips this.
            if (file && !file->fileName.isEmpty()) {
                const DBFile sent(kKey, kFolder, file->fileName, QStringLiteral("txt"), kDate, 77, 2, QStringLiteral("ff"), 9, 1);
                QCOMPARE(file->DiffrentFields(sent).size(), 0);
            }
        } else if (call == QLatin1String("list")) {
            ZuSmartList<DBFile> files(db.GetDBFiles(nullptr, 0, 0, {}, nullptr));
            QStringList names;
            for (const DBFile *file : files.list)
                names.append(file->fileName);
            outcome = names.join(QLatin1Char(','));
        } else if (call == QLatin1String("history")) {
            ZuSmartList<FlowTable> entries(db.GetFlowTables(kKey, nullptr));
            QStringList reasons;
            for (const FlowTable *entry : entries.list)
                reasons.append(entry->reason);
            outcome = reasons.join(QLatin1Char(','));
        } else if (call == QLatin1String("yesno")) {
            outcome = db.DeleteDbFile(kKey) ? QStringLiteral("true") : QStringLiteral("false");
        } else {
            outcome = QString::number(db.GetFileSize(nullptr, nullptr));
        }
    } catch (const file_browser::ZuDBException &e) {
        // Callers see the same message for a failed and a refused call; only the type of the
        // exception tells them apart.
        QCOMPARE(e.message(), QStringLiteral("网络调用失败"));
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("网络调用失败"));
        // Caught by reference to the base class, the exception keeps its real type, so the cast
        // can find the refusal.
        outcome = dynamic_cast<const file_browser::ZuRefusedReplyException *>(&e) ? QStringLiteral("refused")
                                                                                  : QStringLiteral("throws");
    }
    QCOMPARE(outcome, expected);
}

namespace {

// Global, because a Qt message handler is a plain function and cannot carry a pointer to the test.
QStringList g_notes;

void recordNote(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Only debug messages are kept. Others that arrive while the handler is installed are dropped.
    if (type == QtDebugMsg)
        g_notes.append(message);
}

} // namespace

void TestCabinetWebDb::onlyStrangeListsAreNoted_data()
{
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<bool>("noted");
    QTest::newRow("empty list") << QByteArray() << false;
    QTest::newRow("list of one") << "<a:DBFile>" + fileContract(kKey, "one") + "</a:DBFile>" << false;
    QTest::newRow("a text") << QByteArray("abc") << true;
}

// An empty result element is an empty list, as the service sends one: nothing to note about it.
void TestCabinetWebDb::onlyStrangeListsAreNoted()
{
    // An empty list and an unreadable one look the same to the caller; the debug note is the only
    // difference, and this test checks it.
    QFETCH(QByteArray, result);
    QFETCH(bool, noted);
    SoapTestServer server([result](const QByteArray &request) {
        return SoapTestServer::Answer{reply(methodOf(request), result)};
    });
    QVERIFY(server.Start());
    const DataBaseWebService db(QStringLiteral("u"), QStringLiteral("m"), address(server.Port()));
    // The list outlives a data row, so the note from one row would otherwise count for the next.
    g_notes.clear();
    // Installed for this one call only. The old handler is back before the comparison, so a
    // failure is printed as usual.
    const QtMessageHandler previous = qInstallMessageHandler(recordNote);
    ZuSmartList<DBFile> files(db.GetDBFiles(nullptr, 0, 0, {}, nullptr));
    qInstallMessageHandler(previous);
    QCOMPARE(!g_notes.filter(QStringLiteral("no list in the reply")).isEmpty(), noted);
}

void TestCabinetWebDb::emptyDeleteSendsNothing()
{
    SoapTestServer server([](const QByteArray &request) { return SoapTestServer::Answer{reply(methodOf(request), "1")}; });
    QVERIFY(server.Start());
    const DataBaseWebService db(QStringLiteral("u"), QStringLiteral("m"), address(server.Port()));
    // Deleting nothing succeeds without asking the service.
    QVERIFY(db.DeleteDbFiles({}));
    QVERIFY(db.DeleteDbFile(kKey)); // the server is there: the empty list reached it not
    // The one request is that of DeleteDbFile; a request for the empty list would make two.
    QCOMPARE(server.Requests().size(), 1);
}

void TestCabinetWebDb::listenerForm()
{
    // The server answers only once the call has returned.
    QSemaphore released;
    SoapTestServer server([&released](const QByteArray &request) {
        // Holds each answer back until the test releases it. If a call with a listener waited for
        // its answer, it could not return before its time-out.
        released.acquire();
        return SoapTestServer::Answer{reply(methodOf(request), "<a:DBFile>" + fileContract(kKey, "x") + "</a:DBFile>")};
    });
    QVERIFY(server.Start());
    const DataBaseWebService db(QStringLiteral("u"), QStringLiteral("m"), address(server.Port()));
    NotingListener listener;
    QSignalSpy finished(&listener, &IWebResponseListener::Finish);

    // With a listener the returned list is empty and says nothing about the result, which goes to
    // the listener alone.
    ZuSmartList<DBFile> files(db.GetDBFiles(nullptr, 10, 1, {kOther}, &listener));
    QVERIFY(files.list.isEmpty());
    QCOMPARE(listener.calls.load(), 0);
    // Lets exactly one answer through, the one to the call above.
    released.release();

    QVERIFY(finished.wait(10000));
    QCOMPARE(listener.calls.load(), 1);
    QVERIFY(listener.ok);
    // One <a:DBFile> in the Result element, so the listener receives the parsed result with one
    // item.
    QCOMPARE(listener.count, 1);
    QCOMPARE(finished.count(), 1);
    // The skipped keys were taken when the call was made.
    QVERIFY(server.Requests().first().contains(bare(kOther)));

    // The other reading operations return at once as well. Each has a listener of its own: the
    // answers are handed over on the requests' threads, and two at the same moment would race on
    // one listener (and on its spy, which counted one of them only, now and then).
    released.release(7);
    NotingListener fileListener;
    NotingListener treeListener;
    QSignalSpy fileFinished(&fileListener, &IWebResponseListener::Finish);
    QSignalSpy treeFinished(&treeListener, &IWebResponseListener::Finish);
    QCOMPARE(db.GetDBFile(kKey, &fileListener), nullptr);
    QVERIFY(ZuSmartList<CatalogTreeItem>(db.GetTreeList(nullptr, &treeListener)).list.isEmpty());
    // The signal may already have come before this line is reached, and wait() only notices
    // signals that arrive while it waits. The count is therefore looked at first.
    QVERIFY(fileFinished.count() == 1 || fileFinished.wait(10000));
    QVERIFY(treeFinished.count() == 1 || treeFinished.wait(10000));
    QCOMPARE(fileListener.calls.load() + treeListener.calls.load(), 2);
}

// With a listener a fault cannot be thrown to the caller, who has long returned. It is handed over
// as ok == false, and Finish still arrives.
void TestCabinetWebDb::listenerFormFailure()
{
    SoapTestServer server([](const QByteArray &) { return SoapTestServer::Answer{fault()}; });
    QVERIFY(server.Start());
    const DataBaseWebService db(QStringLiteral("u"), QStringLiteral("m"), address(server.Port()));
    NotingListener listener;
    QSignalSpy finished(&listener, &IWebResponseListener::Finish);
    QCOMPARE(db.GetFlowTable(kKey, &listener), nullptr); // no exception
    QVERIFY(finished.wait(10000));
    QCOMPARE(listener.calls.load(), 1);
    QVERIFY(!listener.ok);
}

void TestCabinetWebDb::silentServerTimesOut()
{
    // Silent takes the request and never answers, so only the client's own time-out can end the
    // call.
    SoapTestServer server([](const QByteArray &) { return SoapTestServer::Answer{QByteArray(), SoapTestServer::Answer::Silent}; });
    QVERIFY(server.Start());
    DataBaseWebService db(QStringLiteral("u"), QStringLiteral("m"), address(server.Port()));
    QCOMPARE(db.GetTimeout(), 60000);
    db.SetTimeout(300);
    QElapsedTimer clock;
    clock.start();
    QVERIFY_EXCEPTION_THROWN(db.GetFileCount(nullptr, nullptr), file_browser::ZuDBException);
    // The lower bound shows that the call really waited. It lies a little under the 300 ms set, to
    // allow for coarse timers.
    QVERIFY(clock.elapsed() >= 250);
    // Far above 300 ms for a busy machine, but well below the default of 60000 ms, so a time-out
    // that was set but not used would show.
    QVERIFY2(clock.elapsed() < 30000, "the call ended with its time-out");
}

void TestCabinetWebDb::abortEndsWaitingCalls()
{
    // A service that never answers, and a time-out far away.
    SoapTestServer server([](const QByteArray &) { return SoapTestServer::Answer{QByteArray(), SoapTestServer::Answer::Silent}; });
    QVERIFY(server.Start());
    DataBaseWebService db(QStringLiteral("u"), QStringLiteral("m"), address(server.Port()));
    std::atomic<int> failed{0};
    std::vector<std::unique_ptr<QThread>> callers;
    for (int i = 0; i < 3; ++i) {
        // The exception is caught inside the thread's function; one that leaves it would end the
        // whole program.
        callers.emplace_back(QThread::create([&db, &failed] {
            try {
                ZuSmartList<DBFile>(db.GetDBFiles(nullptr, 0, 0, {}, nullptr));
            } catch (const file_browser::ZuDBException &) {
                ++failed;
            }
        }));
        callers.back()->start();
    }
    // The abort is sent only when all three requests have reached the server, so each caller is
    // truly waiting for an answer.
    QTRY_COMPARE(server.Requests().size(), 3);
    QElapsedTimer clock;
    clock.start();
    db.AbortCalls();
    for (const auto &caller : callers)
        QVERIFY(caller->wait(30000));
    QCOMPARE(failed.load(), 3);
    // Ending sooner than the time-out shows that AbortCalls ended the calls and not the clock.
    QVERIFY2(clock.elapsed() < db.GetTimeout(), qPrintable(QString::number(clock.elapsed())));
    // Later calls fail at once, and nothing more is sent.
    QVERIFY_EXCEPTION_THROWN(db.DeleteDbFile(kKey), file_browser::ZuDBException);
    QCOMPARE(server.Requests().size(), 3);
    // A copy waits for its own answers.
    DataBaseWebService copy(db);
    // The abort does not pass to the copy. Its request is the fourth to reach the server, and it
    // fails by its own short time-out.
    copy.SetTimeout(200);
    QVERIFY_EXCEPTION_THROWN(copy.DeleteDbFile(kKey), file_browser::ZuDBException);
    QCOMPARE(server.Requests().size(), 4);
}

void TestCabinetWebDb::lateAnswerTouchesNothing()
{
    // The answer comes after the caller has given up; nothing of the finished call is touched
    // (run under the address sanitizer to see it).
    QSemaphore gaveUp;
    QSemaphore answered;
    SoapTestServer server([&gaveUp, &answered](const QByteArray &request) {
        // The wait has a limit, so the server's handler comes free even if the test stops early
        // and never releases it.
        gaveUp.tryAcquire(1, 30000);
        // Released before the answer goes out, so it tells only that the server is about to send.
        // The end of the request is awaited separately below.
        answered.release();
        return SoapTestServer::Answer{reply(methodOf(request), "<a:DBFile>" + fileContract(kKey, "late") + "</a:DBFile>")};
    });
    QVERIFY(server.Start());
    {
        // Both the call and the object it was made on are gone when the braces close, before the
        // server may answer.
        DataBaseWebService db(QStringLiteral("u"), QStringLiteral("m"), address(server.Port()));
        db.SetTimeout(200);
        QVERIFY_EXCEPTION_THROWN(ZuSmartList<DBFile>(db.GetDBFiles(nullptr, 0, 0, {}, nullptr)), file_browser::ZuDBException);
    }
    gaveUp.release();
    QVERIFY(answered.tryAcquire(1, 30000));
    // Done once the call's request thread has been let go and has finished.
    QTRY_COMPARE_WITH_TIMEOUT(QtWebRequestReaper::instance().PendingCount(), 0, 30000);
}

// One object serves four threads at the same time. Each makes five calls and counts the right
// answers, so 4 * 5 = 20 shows that no answer was lost or mixed up.
void TestCabinetWebDb::callsFromSeveralThreads()
{
    SoapTestServer server([](const QByteArray &request) {
        return SoapTestServer::Answer{reply(methodOf(request), fileContract(kKey, "same"))};
    });
    QVERIFY(server.Start());
    const DataBaseWebService db(QStringLiteral("u"), QStringLiteral("m"), address(server.Port()));
    // Raised from four threads at once, hence atomic.
    std::atomic<int> good{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back(QThread::create([&db, &good] {
            for (int call = 0; call < 5; ++call) {
                const std::unique_ptr<DBFile> file(db.GetDBFile(kKey, nullptr));
                if (file && file->fileName == QLatin1String("same"))
                    ++good;
            }
        }));
        threads.back()->start();
    }
    // The threads use db and good of this function, so they must have ended before the count is
    // compared and the locals go.
    for (const auto &thread : threads)
        QVERIFY(thread->wait(30000));
    QCOMPARE(good.load(), 20);
}

// The requests need an application object but no window, so the test also runs without a display.
QTEST_GUILESS_MAIN(TestCabinetWebDb)
#include "tst_cabinet_webdb.moc"
