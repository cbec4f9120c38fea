/*
 * Tests the SOAP client over loopback against a SoapTestServer that gives prepared answers and
 * records the raw requests. Most tests hand a QtWebRequesterSoap some arguments and a listener,
 * which notes the result in a shared Outcome on another thread. The listener is deleted once it
 * has been called, so the tests wait for Outcome::destroyed and read the other fields after that.
 * Two tests drive QtSoapHttpTransport directly through the event loop. Outside the updater build,
 * the blocking calls of ZuWebService and listeners that delete themselves are covered as well.
 */
#include "DataContractStruct.h"
#include "QtSoapHttpTransport.h"
#include "QtSoapSimpleType.h"
#include "QtWebArgumentBool.h"
#include "QtWebArgumentNumber.h"
#include "QtWebArgumentStr.h"
#include "QtWebRequesterSoap.h"
#include "SoapTestServer.h"
#include "TestRecords.h"
#include "ZuTestSupport.h"
#include "ZuTestWarningCapture.h"
#if !defined(ZU_UPDATER_BUILD)
#include "IWebResponseListener.h"
#include "QtWebResultListenerT.h"
#include "ZuWebService.h"
#endif

#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using Arguments = QList<QSharedPointer<IQtWebArgument>>;

namespace {

// Declares the prefix s that the bodies and fault codes below rely on. It is left open: Envelope()
// closes it, and the malformed XML row uses it unclosed on purpose.
const QByteArray EnvelopeOpen = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">";

QByteArray Envelope(const QByteArray &body)
{
    return EnvelopeOpen + "<s:Body>" + body + "</s:Body></s:Envelope>";
}

// The code must carry a prefix that is declared where it stands: s comes from the envelope, a from
// the faultcode element itself.
QByteArray FaultEnvelope(const QByteArray &code)
{
    return Envelope("<s:Fault><faultcode xmlns:a=\"urn:wcf\">" + code + "</faultcode>"
                    "<faultstring xml:lang=\"en-US\">The server was unable to process the request.</faultstring></s:Fault>");
}

// What one listener saw; shared with the test so that it outlives the listener.
struct Outcome
{
    // A counter and not a flag, so that a second delivery shows up as 2.
    std::atomic<int> calls{0};
    // Set last, by the listener's destructor. Because it is atomic, a test that sees it true may
    // also read the plain fields below, which have no protection of their own.
    std::atomic<bool> destroyed{false};
    bool ok = false;
    QString kind;
    QString name;
    QString text;
    int count = 0;
    Qt::HANDLE thread = nullptr;
};

// Copies what it needs out of the result while OnResult runs, since it gets no more than a
// reference. It must be created with new, because the requester deletes it.
class RecordingListener : public IQtWebResultListener
{
public:
    explicit RecordingListener(std::shared_ptr<Outcome> outcome)
        : m_outcome(std::move(outcome))
    {
    }
    // Also shows a leak: if the listener were not deleted, the waiting test would run into its
    // time-out.
    ~RecordingListener() override { m_outcome->destroyed = true; }

    void OnResult(bool ok, const QtSoapType &result) override
    {
        m_outcome->ok = ok;
        // Gives the type names that the "kind" column of answers_data is compared with, such as
        // "string", "struct" or "other".
        m_outcome->kind = QtSoapType::typeToName(result.type());
        m_outcome->name = result.name().name();
        m_outcome->text = result.toString();
        m_outcome->count = result.count();
        m_outcome->thread = QThread::currentThreadId();
        ++m_outcome->calls;
    }

private:
    std::shared_ptr<Outcome> m_outcome;
};

// A record argument written as a data contract, as the file cabinet sends its records.
class RecordArgument : public IQtWebArgument
{
public:
    RecordArgument(const QString &key, const ZuFieldsObject &record)
        : IQtWebArgument(key)
        , m_record(record)
    {
    }
    void AddToRequest(QtSoapMessage &request) const override
    {
        // The contract is filled while still owned here; release() then passes it to the message,
        // which owns its arguments.
        auto contract = std::make_unique<DataContractStruct>(GetKey());
        // The prefix has to match the xmlns:d4p1 declaration on the argument's element, which
        // wireFormat expects around these fields.
        m_record.ToQtSoapStruct(*contract, QStringLiteral("d4p1:"));
        request.addMethodArgument(contract.release());
    }

private:
    // A reference, not a copy: the record has to live until the request has been built.
    const ZuFieldsObject &m_record;
};

// Answers every request with the value of its "n" argument as the call's result.
SoapTestServer::Answer EchoN(const QByteArray &request)
{
    // Without an <n> of plain digits the capture is empty, and the answer is still a success with
    // an empty result. unsendableRequestRefused counts on that when it sends a "text" argument.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("<n>(\\d+)</n>")).match(QString::fromUtf8(request));
    return {SoapTestServer::HttpAnswer(200, "OK", Envelope("<EchoResponse xmlns=\"urn:t/\"><EchoResult>" + match.captured(1).toUtf8()
                                                          + "</EchoResult></EchoResponse>"))};
}

#if !defined(ZU_UPDATER_BUILD)
// A self-deleting listener that notes what it received.
class NotingResponseListener : public IWebResponseListener
{
public:
    explicit NotingResponseListener(std::shared_ptr<Outcome> outcome)
        : m_outcome(std::move(outcome))
    {
    }
    // Runs when the listener deletes itself after the delivery; the test has no other sign of it.
    ~NotingResponseListener() override { m_outcome->destroyed = true; }
    void OnWebResponse(bool ok, const QtSoapType &result) override
    {
        m_outcome->ok = ok;
        m_outcome->text = result.toString();
        ++m_outcome->calls;
    }

private:
    std::shared_ptr<Outcome> m_outcome;
};
#endif

} // namespace

class TestSoapRequester : public QObject
{
    Q_OBJECT

private slots:
    void wireFormat_data();
    void wireFormat();
    void answers_data();
    void answers();
    void requestFromThreadWithoutEventLoop();
    void requestWithoutListener();
    void unsendableRequestRefused_data();
    void unsendableRequestRefused();
    void parallelRequests();
    void transportKeepsOnlyLastRequest();
    void transportRefusesLargeAnswer();
#if !defined(ZU_UPDATER_BUILD)
    void synchronousCall_data();
    void synchronousCall();
    void synchronousCallsFromWorkers();
    void selfDeletingListener();
#endif
};

void TestSoapRequester::wireFormat_data()
{
    QTest::addColumn<QString>("contract");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QByteArray>("header");

    // This element binds the prefix s anew, to the WCF addressing namespace, so within it
    // mustUnderstand does not belong to the envelope's namespace.
    const QByteArray wcfHeader = "<Action s:mustUnderstand=\"1\" xmlns:s=\"http://schemas.microsoft.com/ws/2005/05/addressing/none\">";
    // The action is namespace, contract and method: "urn:db/" + "Files" + "/" + "GetDBFiles". With
    // an empty contract its slash goes too, which gives "urn:db/GetDBFiles".
    QTest::newRow("WCF") << "Files" << "/Cabinet.svc" << QByteArray("urn:db/Files/GetDBFiles")
                         << wcfHeader + "urn:db/Files/GetDBFiles</Action>";
    // Escapes and placeholders of the path go out as they are.
    QTest::newRow("escaped path") << "Files" << "/Cabinet.svc?key=%3D%251%2" << QByteArray("urn:db/Files/GetDBFiles")
                                  << wcfHeader + "urn:db/Files/GetDBFiles</Action>";
#if defined(ZU_UPDATER_BUILD)
    // The updater's build sends the WCF Action header to plain services too.
    QTest::newRow("plain") << "" << "/Cabinet.svc" << QByteArray("urn:db/GetDBFiles")
                           << wcfHeader + "urn:db/GetDBFiles</Action>";
#else
    QTest::newRow("plain") << "" << "/Cabinet.svc" << QByteArray("urn:db/GetDBFiles")
                           << QByteArray("<s:Action xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">urn:db/GetDBFiles</s:Action>");
#endif
}

void TestSoapRequester::wireFormat()
{
    QFETCH(QString, contract);
    QFETCH(QString, path);
    QFETCH(QByteArray, action);
    QFETCH(QByteArray, header);

    // Any well-formed answer will do, as this test is about the request.
    SoapTestServer server([](const QByteArray &) { return SoapTestServer::Answer{SoapTestServer::HttpAnswer(200, "OK", Envelope("<R/>"))}; });
    QVERIFY(server.Start());

    // Must outlive the request, because RecordArgument refers to it without copying.
    PointRecord point(3, QStringLiteral("原点 <&>"));
    // The shared pointers own the arguments. One each of text, truth value, number and record
    // shows how the kinds are written.
    const Arguments arguments{
        Arguments::value_type(new QtWebArgumentStr(QStringLiteral("userId"), QStringLiteral("张三 <&\">"))),
        Arguments::value_type(new QtWebArgumentBool(QStringLiteral("isStatusValid"), true)),
        Arguments::value_type(new QtWebArgumentNumber<long>(QStringLiteral("onePage"), 20)),
        Arguments::value_type(new RecordArgument(QStringLiteral("dbFile"), point))};
    auto outcome = std::make_shared<Outcome>();
    QtWebRequesterSoap requester(QStringLiteral("127.0.0.1"), server.Port(), contract, path,
                                 QStringLiteral("urn:db/"));
    QVERIFY(requester.Request(QStringLiteral("GetDBFiles"), arguments, new RecordingListener(outcome)));
    // Once the listener is gone the exchange is over, so the server has the whole request.
    QTRY_VERIFY(outcome->destroyed);

    // Compared byte for byte, line breaks included. In element text < and & are escaped while
    // quotes and > stay as they are, so <&"> goes out as &lt;&amp;">.
    const QByteArray body = EnvelopeOpen + "\n<s:Header>\n" + header + "\n</s:Header>\n<s:Body>\n"
        "<GetDBFiles xmlns=\"urn:db/\">\n"
        "<userId>" + QStringLiteral("张三").toUtf8() + " &lt;&amp;\"></userId>\n"
        "<isStatusValid>true</isStatusValid>\n"
        "<onePage>20</onePage>\n"
        "<dbFile xmlns:d4p1=\"" + DataContractStruct::ContractNamespace().toUtf8() + "\">\n"
        "<d4p1:label>" + QStringLiteral("原点").toUtf8() + " &lt;&amp;></d4p1:label>\n"
        "<d4p1:x>3</d4p1:x>\n"
        "</dbFile>\n"
        "</GetDBFiles>\n</s:Body>\n</s:Envelope>\n";
    // The order of the header fields is part of the check. Content-Length counts UTF-8 bytes, not
    // characters: the two characters of the user's name take six.
    const QByteArray expected = "POST " + path.toUtf8() + " HTTP/1.0\r\n"
                                "SOAPAction: " + action + "\r\n"
                                "Content-Type: text/xml;charset=utf-8\r\n"
                                "HOST: 127.0.0.1\r\n"
                                "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
                                "\r\n" + body;
    // One request exactly, so nothing was sent twice.
    QCOMPARE(server.Requests().size(), 1);
    QCOMPARE(server.Requests().first(), expected);
    QVERIFY(outcome->ok);
}

void TestSoapRequester::answers_data()
{
    QTest::addColumn<QByteArray>("reply");
    // Values from 0 up are the server's answer modes. Two negative ones start no server: -1 aims
    // at a port where nobody listens, and -2 keeps a port number that does not exist.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    // Number of children in a struct or array; the rows with a single value expect 0.
    QTest::addColumn<int>("count");

    using A = SoapTestServer::Answer;
    const QByteArray value = Envelope("<GetDataResponse xmlns=\"urn:t/\"><GetDataResult>42</GetDataResult></GetDataResponse>");
    // Two fields make a struct of count 2. The strict rows use the same reply again as the answer
    // of a different operation.
    const QByteArray record = Envelope("<GetDBFileResponse xmlns=\"urn:t/\"><GetDBFileResult xmlns:a=\"urn:m\">"
                                       "<a:FileName>a.txt</a:FileName><a:FileSize>3</a:FileSize></GetDBFileResult></GetDBFileResponse>");
    const QByteArray list = Envelope("<GetIdsResponse xmlns=\"urn:t/\"><GetIdsResult xmlns:a=\"urn:arrays\">"
                                     "<a:guid>1</a:guid><a:guid>2</a:guid><a:guid>3</a:guid></GetIdsResult></GetIdsResponse>");
    // The position attribute puts b at index 4 and leaves a gap after a; the expected count is the
    // two items present.
    const QByteArray encoded = Envelope("<GetResponse xmlns=\"urn:t/\"><Array><item>a</item><item position=\"[4]\">b</item></Array></GetResponse>");

    QTest::newRow("result value") << SoapTestServer::HttpAnswer(200, "OK", value) << int(A::Reply) << 0 << true << "string" << "42" << 0;
    // A struct has no text of its own, so this row is judged by kind and count.
    QTest::newRow("struct result") << SoapTestServer::HttpAnswer(200, "OK", record) << int(A::Reply) << 0 << true << "struct" << "" << 2;
    QTest::newRow("serialization array") << SoapTestServer::HttpAnswer(200, "OK", list) << int(A::Reply) << 0 << true << "struct" << "" << 3;
    QTest::newRow("encoded array") << SoapTestServer::HttpAnswer(200, "OK", encoded) << int(A::Reply) << 0 << true << "array" << "" << 2;
    // The fourth argument of HttpAnswer asks for a chunked body; in the next row the fifth asks
    // for one that ends when the connection closes.
    QTest::newRow("chunked body") << SoapTestServer::HttpAnswer(200, "OK", value, true) << int(A::Reply) << 0 << true << "string" << "42" << 0;
    QTest::newRow("body until close") << SoapTestServer::HttpAnswer(200, "OK", value, false, true) << int(A::Reply) << 0 << true << "string"
                                      << "42" << 0;
    // Pieces of 7 bytes split the header and the XML at arbitrary places, so the client has to
    // gather them before it parses.
    QTest::newRow("answer in pieces") << SoapTestServer::HttpAnswer(200, "OK", value) << int(A::Reply) << 7 << true << "string" << "42" << 0;
    // For a fault the listener gets ok = false and the fault code as a string, with the prefix the
    // server wrote.
    QTest::newRow("SOAP fault (500)") << SoapTestServer::HttpAnswer(500, "Internal Server Error", FaultEnvelope("s:Client"))
                                      << int(A::Reply) << 0 << false << "string" << "s:Client" << 0;
    QTest::newRow("WCF internal service fault")
        << SoapTestServer::HttpAnswer(500, "Internal Server Error", FaultEnvelope("a:InternalServiceFault")) << int(A::Reply) << 0
        << false << "string" << "a:InternalServiceFault" << 0;
    // An HTTP error without a SOAP body gets a code made on the client's side, the same as for a
    // lost or refused connection.
    QTest::newRow("404 page") << SoapTestServer::HttpAnswer(404, "Not Found", "<html><body>no</body></html>") << int(A::Reply) << 0
                              << false << "string" << "SOAP-ENV:Client" << 0;
    // XML that cannot be parsed as an envelope gets a different code from a failed transport.
    QTest::newRow("malformed XML") << SoapTestServer::HttpAnswer(200, "OK", EnvelopeOpen + "<s:Body>") << int(A::Reply) << 0 << false
                                   << "string" << "SOAP-ENV:VersionMismatch" << 0;
    // The envelope after the document type is a good one, so the declaration alone makes the
    // answer fail.
    QTest::newRow("document type") << SoapTestServer::HttpAnswer(200, "OK", "<!DOCTYPE x [<!ENTITY e \"e\">]>" + value) << int(A::Reply)
                                   << 0 << false << "string" << "SOAP-ENV:VersionMismatch" << 0;
    // The XML is well formed, but "abc" is no value for an element typed as int.
    QTest::newRow("unreadable envelope content")
        << SoapTestServer::HttpAnswer(200, "OK", Envelope("<R><V type=\"int\">abc</V></R>")) << int(A::Reply) << 0 << false << "string"
        << "SOAP-ENV:Client" << 0;
    QTest::newRow("closed without answer") << QByteArray() << int(A::Close) << 0 << false << "string" << "SOAP-ENV:Client" << 0;
    QTest::newRow("silent server (time-out)") << QByteArray() << int(A::Silent) << 0 << false << "string" << "SOAP-ENV:Client" << 0;
    QTest::newRow("refused connection") << QByteArray() << -1 << 0 << false << "string" << "SOAP-ENV:Client" << 0;
    QTest::newRow("invalid port") << QByteArray() << -2 << 0 << false << "string" << "SOAP-ENV:Client" << 0;

    // A strict requester takes only the operation's own answer; another one fails the call with a
    // warning that names it, and the result is the empty item.
    const auto answer = [](const QByteArray &body) { return SoapTestServer::HttpAnswer(200, "OK", Envelope(body)); };
    // The tag has to begin with "strict, ", since answers() switches the requester by that prefix.
    // This row repeats the first one to show that strictness leaves a proper answer alone.
    QTest::newRow("strict, own response") << SoapTestServer::HttpAnswer(200, "OK", value) << int(A::Reply) << 0 << true << "string" << "42" << 0;
    QTest::newRow("strict, result after another child")
        << answer("<GetDataResponse xmlns=\"urn:t/\"><Extra>1</Extra><GetDataResult>42</GetDataResult></GetDataResponse>")
        << int(A::Reply) << 0 << true << "string" << "42" << 0;
    // Still a success, since the response element is the right one; only the result is the empty
    // item. The refused rows below have the same kind but ok = false.
    QTest::newRow("strict, own response without result")
        << answer("<GetDataResponse xmlns=\"urn:t/\"><Other>1</Other></GetDataResponse>") << int(A::Reply) << 0 << true << "other"
        << "" << 0;
    // The call is GetData and the reply is a GetDBFileResponse. The "struct result" row sends the
    // same bytes to a requester that is not strict and succeeds.
    QTest::newRow("strict, another operation's response") << SoapTestServer::HttpAnswer(200, "OK", record) << int(A::Reply) << 0
                                                          << false << "other" << "" << 0;
    QTest::newRow("strict, a record in place of the response")
        << answer("<a:DBFile xmlns:a=\"urn:m\"><a:FileName>a.txt</a:FileName></a:DBFile>") << int(A::Reply) << 0 << false << "other"
        << "" << 0;
    // A fault is a valid answer to any operation, so it arrives with its own code and not as a
    // refusal.
    QTest::newRow("strict, SOAP fault (500)") << SoapTestServer::HttpAnswer(500, "Internal Server Error", FaultEnvelope("s:Client"))
                                              << int(A::Reply) << 0 << false << "string" << "s:Client" << 0;
}

void TestSoapRequester::answers()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, mode);
    QFETCH(int, pieceSize);
    QFETCH(bool, ok);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(int, count);

    // The reply is captured by value because the server calls this later, from its own code. With
    // a negative mode the server is not started, so the cast is not reached.
    SoapTestServer server([reply, mode](const QByteArray &) { return SoapTestServer::Answer{reply, SoapTestServer::Answer::Mode(mode)}; });
    server.SetPieceSize(pieceSize);
    // Above 65535, the highest TCP port, and kept as it is for the "invalid port" row.
    int port = 70000;
    if (mode >= 0) {
        QVERIFY(server.Start());
        port = server.Port();
    } else if (mode == -1) {
        port = zutest::FreePort();
    }

    // Needed because strictness has no column of its own in the data table.
    const bool strict = QByteArray(QTest::currentDataTag()).startsWith("strict, ");
    // In place before the request starts, as the warning may come from the thread that handles the
    // answer.
    zutest::ZuTestWarningCapture warnings;
    auto outcome = std::make_shared<Outcome>();
    QtWebRequesterSoap requester(QStringLiteral("127.0.0.1"), port, QStringLiteral("Data"), QStringLiteral("/Data.svc"),
                                 QStringLiteral("urn:t/"));
    // Strictness is off unless it is asked for; checked before the row's setting is applied.
    QVERIFY(!requester.IsStrictResponse());
    requester.SetStrictResponse(strict);
    // Short only where the time-out is what the row is about: a busy machine may take long to
    // answer on loopback.
    requester.SetTimeout(mode == int(SoapTestServer::Answer::Silent) ? 300 : 30000);
    // The return value is left aside, because the rows include calls that cannot even connect. The
    // listener has to report those too.
    requester.Request(QStringLiteral("GetData"), {}, new RecordingListener(outcome));

    QTRY_VERIFY(outcome->destroyed);
    // Exactly one call for each outcome, failures and time-outs included.
    QCOMPARE(outcome->calls.load(), 1);
    QCOMPARE(outcome->ok, ok);
    QCOMPARE(outcome->kind, kind);
    QCOMPARE(outcome->text, text);
    QCOMPARE(outcome->count, count);
    // The result comes on a thread other than the caller's, so a real listener must not touch the
    // caller's objects without care.
    QVERIFY(outcome->thread != QThread::currentThreadId());
    // Only a strict requester refuses, and only a reply that is no answer of the operation: a
    // failed call whose result is the empty item.
    QCOMPARE(warnings.contains(QStringLiteral("SOAP call GetData refused: the answer is ")), strict && !ok && kind == "other");
}

void TestSoapRequester::requestFromThreadWithoutEventLoop()
{
    SoapTestServer server(EchoN);
    QVERIFY(server.Start());
    auto outcome = std::make_shared<Outcome>();
    // Written in the worker and read after join(), so the two accesses cannot overlap.
    Qt::HANDLE caller = nullptr;
    std::thread worker([&]() {
        caller = QThread::currentThreadId();
        // Destroyed when the lambda ends, possibly before the answer arrives: a request under way
        // must not depend on its requester.
        QtWebRequesterSoap requester(QStringLiteral("127.0.0.1"), server.Port(), QString(), QStringLiteral("/"), QStringLiteral("urn:t/"));
        requester.Request(QStringLiteral("Echo"), {Arguments::value_type(new QtWebArgumentNumber<int>(QStringLiteral("n"), 7))},
                          new RecordingListener(outcome));
    });
    worker.join();

    // Nothing runs an event loop in the caller (it is even gone): the request still ends and
    // releases its thread and listener.
    QTRY_VERIFY(outcome->destroyed);
    QCOMPARE(outcome->calls.load(), 1);
    QVERIFY(outcome->ok);
    QCOMPARE(outcome->text, QStringLiteral("7"));
    QVERIFY(outcome->thread != caller);
}

void TestSoapRequester::requestWithoutListener()
{
    SoapTestServer server([](const QByteArray &) {
        // A fault, so the failure path has to cope with the null listener as well.
        return SoapTestServer::Answer{SoapTestServer::HttpAnswer(500, "Internal Server Error", FaultEnvelope("s:Server"))};
    });
    QVERIFY(server.Start());
    QtWebRequesterSoap requester(QStringLiteral("127.0.0.1"), server.Port(), QString(), QStringLiteral("/"), QStringLiteral("urn:t/"));
    QVERIFY(requester.Request(QStringLiteral("Op"), {}, nullptr));
    // With no listener to wait for, the request reaching the server is the one thing that can be
    // observed.
    QTRY_COMPARE(server.Requests().size(), 1);
}

void TestSoapRequester::unsendableRequestRefused_data()
{
    QTest::addColumn<QString>("nameSpace");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("argument");

    // D83D followed by DE00 is the pair for U+1F600; either one alone has no valid UTF-8 form.
    const QString loneHigh(QChar(0xD83D));
    const QString loneLow(QChar(0xDE00));
    // The namespace ends up in the SOAPAction field: a line break would start a field of its own.
    QTest::newRow("line break in a header field") << "urn:t/\r\nX-Injected: 1\r\n" << "/" << "x";
    QTest::newRow("unpaired surrogate in a header field") << "urn:t/" + loneLow << "/" << "x";
    QTest::newRow("unpaired surrogate in the path") << "urn:t/" << "/" + loneHigh << "x";
    QTest::newRow("unpaired high surrogate in an argument") << "urn:t/" << "/" << "price " + loneHigh + "!";
    QTest::newRow("unpaired low surrogate in an argument") << "urn:t/" << "/" << loneLow + "price";
    // Both halves are there, but a low surrogate first makes two unpaired ones, not a pair.
    QTest::newRow("surrogates reversed") << "urn:t/" << "/" << loneLow + loneHigh;
    // XML 1.0 has no form for these, not even a character reference.
    QTest::newRow("U+0001 in an argument") << "urn:t/" << "/" << "a" + QString(QChar(0x01)) + "b";
    // A string of one NUL character, which is not the same as an empty string.
    QTest::newRow("U+0000 in an argument") << "urn:t/" << "/" << QString(QChar(0x00));
    QTest::newRow("U+001F in an argument") << "urn:t/" << "/" << QString(QChar(0x1F));
    // U+000B lies between the allowed line feed and carriage return, so a check by range has to
    // leave it out.
    QTest::newRow("U+000B in an argument") << "urn:t/" << "/" << "tab" + QString(QChar(0x0B));
    // U+FFFD just below is allowed and is sent further down, so the limit is tested from both
    // sides.
    QTest::newRow("U+FFFE in an argument") << "urn:t/" << "/" << QString(QChar(0xFFFE));
    QTest::newRow("U+FFFF in an argument") << "urn:t/" << "/" << QString(QChar(0xFFFF));
}

// A request that would not go out as the caller wrote it fails, and nothing is sent.
void TestSoapRequester::unsendableRequestRefused()
{
    QFETCH(QString, nameSpace);
    QFETCH(QString, path);
    QFETCH(QString, argument);

    // This server answers any request with success, so a request that slipped through would show
    // as ok.
    SoapTestServer server(EchoN);
    QVERIFY(server.Start());
    auto outcome = std::make_shared<Outcome>();
    QtWebRequesterSoap requester(QStringLiteral("127.0.0.1"), server.Port(), QString(), path, nameSpace);
    requester.Request(QStringLiteral("Echo"), {Arguments::value_type(new QtWebArgumentStr(QStringLiteral("text"), argument))},
                      new RecordingListener(outcome));
    QTRY_VERIFY(outcome->destroyed);
    QCOMPARE(outcome->calls.load(), 1);
    QVERIFY(!outcome->ok);
    // A refusal on the client's side reaches the listener with the same code as a failed
    // connection.
    QCOMPARE(outcome->text, QStringLiteral("SOAP-ENV:Client"));
    QCOMPARE(server.Requests().size(), 0);

    // A proper pair of surrogates is one character and goes out whole, and so do tab, line feed
    // and U+FFFD.
    const QString smile = QStringLiteral("\U0001F600\t\n\uFFFD");
    auto sent = std::make_shared<Outcome>();
    QtWebRequesterSoap fine(QStringLiteral("127.0.0.1"), server.Port(), QString(), QStringLiteral("/"), QStringLiteral("urn:t/"));
    fine.Request(QStringLiteral("Echo"), {Arguments::value_type(new QtWebArgumentStr(QStringLiteral("text"), smile))},
                 new RecordingListener(sent));
    QTRY_VERIFY(sent->destroyed);
    QVERIFY(sent->ok);
    // The refused request shares this server, so a count of one proves again that it was not sent.
    QCOMPARE(server.Requests().size(), 1);
    // Tab and line feed must appear as raw bytes and not as character references.
    QVERIFY(server.Requests().first().contains("<text>" + smile.toUtf8() + "</text>"));
}

void TestSoapRequester::parallelRequests()
{
    SoapTestServer server(EchoN);
    QVERIFY(server.Start());

    // 8 callers with 10 calls each make 80 requests, numbered 0 to 79.
    constexpr int callers = 8;
    constexpr int callsEach = 10;
    // Filled completely before the threads start; they only read from the vector, so it needs no
    // lock.
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < callers * callsEach; ++i)
        outcomes.push_back(std::make_shared<Outcome>());

    std::vector<std::thread> threads;
    for (int t = 0; t < callers; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t]() {
            QtWebRequesterSoap requester(QStringLiteral("127.0.0.1"), server.Port(), QStringLiteral("Echo"), QStringLiteral("/"),
                                         QStringLiteral("urn:t/"));
            for (int c = 0; c < callsEach; ++c) {
                // Gives each call a number of its own: caller 3, call 4 is 3 * 10 + 4 = 34.
                const int n = t * callsEach + c;
                // Does not wait for the answer, so up to ten requests of one requester are under
                // way together.
                requester.Request(QStringLiteral("Echo"), {Arguments::value_type(new QtWebArgumentNumber<int>(QStringLiteral("n"), n))},
                                  new RecordingListener(outcomes[size_t(n)]));
            }
        });
    }
    // After the joins all requests have been handed over, but answers may still be coming, hence
    // the wait for each outcome below.
    for (std::thread &thread : threads)
        thread.join();

    for (int n = 0; n < callers * callsEach; ++n) {
        const auto &outcome = outcomes[size_t(n)];
        QTRY_VERIFY_WITH_TIMEOUT(outcome->destroyed, 20000);
        QCOMPARE(outcome->calls.load(), 1);
        QVERIFY(outcome->ok);
        // An answer delivered to the wrong listener would carry another number.
        QCOMPARE(outcome->text, QString::number(n));
    }
    QCOMPARE(server.Requests().size(), callers * callsEach);
}

void TestSoapRequester::transportKeepsOnlyLastRequest()
{
    SoapTestServer server([](const QByteArray &request) {
        // The method name appears in the request's XML, which is enough to tell the two apart.
        if (request.contains("first"))
            return SoapTestServer::Answer{SoapTestServer::HttpAnswer(404, "Not Found", "gone")};
        return SoapTestServer::Answer{SoapTestServer::HttpAnswer(200, "OK", Envelope("<R><V>second</V></R>"))};
    });
    QVERIFY(server.Start());

    QtSoapHttpTransport transport;
    transport.setHost(QStringLiteral("127.0.0.1"), server.Port());
    // Connected before the first submit, so that no signal is missed.
    QSignalSpy ready(&transport, &QtSoapHttpTransport::responseReady);
    QtSoapMessage first;
    first.setMethod(QStringLiteral("first"));
    QtSoapMessage second;
    second.setMethod(QStringLiteral("second"));
    // No event loop runs between the two submits, so the second takes over before the first can
    // have been answered.
    transport.submitRequest(first, QStringLiteral("/"));
    transport.submitRequest(second, QStringLiteral("/"));

    QVERIFY(ready.wait(5000));
    // Waits a little longer for a late answer to the first request, which would be a second
    // signal.
    QVERIFY(!ready.wait(100));
    QCOMPARE(ready.count(), 1);
    // The first request's 404 would have left a fault here.
    QVERIFY(!transport.getResponse().containsFault());
    QCOMPARE(transport.getResponse().returnValue().toString(), QStringLiteral("second"));
}

void TestSoapRequester::transportRefusesLargeAnswer()
{
    // The thousand characters alone are twice the limit set below.
    const QByteArray big = Envelope("<R><V>" + QByteArray(1000, 'x') + "</V></R>");
    // Sent chunked, so no Content-Length announces the size and the limit has to be applied while
    // the body is being read.
    SoapTestServer server([big](const QByteArray &) { return SoapTestServer::Answer{SoapTestServer::HttpAnswer(200, "OK", big, true)}; });
    QVERIFY(server.Start());

    QtSoapHttpTransport transport;
    transport.setHost(QStringLiteral("127.0.0.1"), server.Port());
    transport.setMaxResponseSize(500);
    QSignalSpy ready(&transport, &QtSoapHttpTransport::responseReady);
    QtSoapMessage request;
    request.setMethod(QStringLiteral("Op"));
    transport.submitRequest(request, QStringLiteral("/"));
    QVERIFY(ready.wait(5000));
    // Going over the limit is reported as a fault in the response, not as a missing signal.
    QCOMPARE(transport.getResponse().faultCode(), QtSoapMessage::Client);
    QCOMPARE(transport.getResponse().faultString().toString(), QStringLiteral("Transport failed: The answer is larger than 500 bytes"));
}

#if !defined(ZU_UPDATER_BUILD)

void TestSoapRequester::synchronousCall_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("converterThrows");
    // -1.0 marks the rows in which Call must throw; it is not a rate that the service returns.
    QTest::addColumn<double>("expected");

    using A = SoapTestServer::Answer;
    const QByteArray rate = SoapTestServer::HttpAnswer(200, "OK", Envelope("<ConversionRateResponse xmlns=\"urn:c/\">"
                                                                           "<ConversionRateResult>0.0523</ConversionRateResult>"
                                                                           "</ConversionRateResponse>"));
    QTest::newRow("value") << rate << int(A::Reply) << false << 0.0523;
    QTest::newRow("fault") << SoapTestServer::HttpAnswer(500, "Internal Server Error", FaultEnvelope("a:InternalServiceFault"))
                           << int(A::Reply) << false << -1.0;
    QTest::newRow("silent server") << QByteArray() << int(A::Silent) << false << -1.0;
    QTest::newRow("converter throws") << rate << int(A::Reply) << true << -1.0;
}

void TestSoapRequester::synchronousCall()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, mode);
    QFETCH(bool, converterThrows);
    QFETCH(double, expected);

    SoapTestServer server([reply, mode](const QByteArray &) { return SoapTestServer::Answer{reply, SoapTestServer::Answer::Mode(mode)}; });
    QVERIFY(server.Start());
    // The contract is not set, so the action checked at the end is just "urn:c/" and the method.
    ZuWebServiceAddress address;
    address.host = QStringLiteral("127.0.0.1");
    address.port = server.Port();
    address.path = QStringLiteral("/CurrencyConvertor.asmx");
    address.nameSpace = QStringLiteral("urn:c/");
    ZuWebService service(address);
    service.SetTimeout(mode == int(SoapTestServer::Answer::Silent) ? 300 : 30000);

    const Arguments arguments{Arguments::value_type(new QtWebArgumentStr(QStringLiteral("FromCurrency"), QStringLiteral("JPY"))),
                              Arguments::value_type(new QtWebArgumentStr(QStringLiteral("ToCurrency"), QStringLiteral("CNY")))};
    // Turns the SOAP result into the type that Call returns. What it throws has to reach the
    // caller as the same ZuDBException as a network failure.
    auto convert = [converterThrows](const QtSoapType &value) {
        if (converterThrows)
            throw std::runtime_error("bad value");
        return value.toString().toDouble();
    };
    try {
        // Blocks until the answer, the fault or the time-out. If it returns in a row that expects
        // -1.0, the comparison below fails.
        const double rate = service.Call(QStringLiteral("ConversionRate"), arguments, convert);
        QCOMPARE(rate, expected);
    } catch (const ZuDBException &e) {
        // Fails in the "value" row, where 0.0523 is expected and no exception may come.
        QCOMPARE(expected, -1.0);
        QCOMPARE(e.message(), QStringLiteral("网络调用失败"));
    }
    // Checked in the failing rows too, since a silent server still gets the request.
    QVERIFY(server.Requests().first().contains("SOAPAction: urn:c/ConversionRate\r\n"));
}

void TestSoapRequester::synchronousCallsFromWorkers()
{
    SoapTestServer server(EchoN);
    QVERIFY(server.Start());
    ZuWebServiceAddress address;
    address.host = QStringLiteral("127.0.0.1");
    address.port = server.Port();
    address.contract = QStringLiteral("Echo");
    address.path = QStringLiteral("/Echo.svc");
    address.nameSpace = QStringLiteral("urn:t/");
    // One const object serves all four workers without a lock, so Call must not change shared
    // state.
    const ZuWebService service(address);

    // The workers count mismatches here because a failing QCOMPARE would leave only the lambda,
    // not the test; the main thread checks the sum.
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t]() {
            for (int c = 0; c < 5; ++c) {
                // Steps of 100 keep the workers' numbers apart: 0 to 4, 100 to 104, up to 300 to
                // 304.
                const int n = t * 100 + c;
                const int echoed = service.Call(QStringLiteral("Echo"),
                                                {Arguments::value_type(new QtWebArgumentNumber<int>(QStringLiteral("n"), n))},
                                                [](const QtSoapType &value) { return value.toString().toInt(); });
                if (echoed != n)
                    ++wrong;
            }
        });
    }
    // The main thread is blocked here while calls wait for answers, so neither client nor server
    // may need its event loop.
    for (std::thread &worker : workers)
        worker.join();
    QCOMPARE(wrong.load(), 0);
}

void TestSoapRequester::selfDeletingListener()
{
    SoapTestServer server(EchoN);
    QVERIFY(server.Start());
    auto outcome = std::make_shared<Outcome>();
    auto *listener = new NotingResponseListener(outcome); // deletes itself after the result
    // The spy keeps its own record of signals, so the count can still be read after the listener
    // has gone.
    QSignalSpy finished(listener, &IWebResponseListener::Finish);
    // Goes through OnWebResponseDummy and not straight to OnWebResponse, as the test expects
    // Finish and the self-deletion to follow from it.
    auto deliver = [listener](bool ok, const QtSoapType &result) { listener->OnWebResponseDummy(ok, result); };

    QtWebRequesterSoap requester(QStringLiteral("127.0.0.1"), server.Port(), QString(), QStringLiteral("/"), QStringLiteral("urn:t/"));
    // Two listeners are involved: the requester owns the adapter made here, while the inner one
    // deletes itself. Deleting it in the test as well would free it twice.
    requester.Request(QStringLiteral("Echo"), {Arguments::value_type(new QtWebArgumentNumber<long>(QStringLiteral("n"), 12))},
                      new QtWebResultListenerT<decltype(deliver)>(deliver));
    QTRY_VERIFY(outcome->destroyed);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(outcome->calls.load(), 1);
    QVERIFY(outcome->ok);
    QCOMPARE(outcome->text, QStringLiteral("12"));
}

#endif

// The event loop of QCoreApplication is enough for the transport and the QTRY macros, so no
// display is needed.
QTEST_GUILESS_MAIN(TestSoapRequester)
#include "tst_soaprequester.moc"
