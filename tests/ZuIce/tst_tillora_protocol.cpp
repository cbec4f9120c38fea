/*
 * Checks the farm protocol both as bytes in memory and over real calls. The stream tests encode a
 * value, decode it and compare the two as text, or replace one byte to see a bad enumerator
 * refused. The relay, dispatch and asynchronous tests go from client m_a through the router to the
 * session server, which calls back the object that client m_b registered. initTestCase builds this
 * chain once and cleanupTestCase takes it down from the client end, so sessions, counters and
 * received messages carry over from test to test.
 */
#include "TestGlacierClient.h"
#include "ZuTestCerts.h"
#include "ZuTestGlacierRouter.h"
#include "ZuTestSession.h"
#include "ZuTestSessionServer.h"
#include "ZuTestSupport.h"

#include <Ice/Ice.h>
#include <session.h>

#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace tillora;

// Makes a new value on each call, so a data row holds a recipe and not a shared object.
typedef std::function<Ice::ObjectPtr()> Maker;
// Writes a value holding the first (0) or the second (1) enumerator of one of its enums.
typedef std::function<void(Ice::OutputStream &, int enumerator)> Writer;
typedef std::function<void(Ice::InputStream &)> Reader;
// Needed for addColumn and QFETCH to carry these types. The macro has to stand at global scope,
// hence before the unnamed namespace.
Q_DECLARE_METATYPE(Maker)
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Reader)

namespace {

Ice::ByteSeq Bytes(const QByteArray &bytes)
{
    // Takes the length from the array, so zero bytes inside the data are kept.
    return Ice::ByteSeq(bytes.begin(), bytes.end());
}

QString Text(const std::string &text)
{
    return QString::fromStdString(text);
}

// Every member of a value (and of the values it holds), with the type id of each, so that two
// values compare by their text.
QString Dump(const Ice::ObjectPtr &value);

// Relies on the declaration of Dump above, since the two call each other. A null item gives "null"
// in its place and an empty sequence gives "[]", so lost or moved items change the text.
template<class Seq>
QString DumpSeq(const Seq &seq)
{
    QStringList items;
    for (const auto &item : seq)
        items << Dump(item);
    return "[" + items.join(", ") + "]";
}

QString DumpBytes(const Ice::ByteSeq &bytes)
{
    // Hex keeps zero and unprintable bytes visible: 00 7f ff becomes "007fff".
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size())).toHex();
}

// Recurses through the sequences a value holds, so a value that contained itself would not come to
// an end. An instance held twice is printed twice, which means the text cannot show whether it was
// shared; sharedInstancesStayShared compares pointers for that.
QString Dump(const Ice::ObjectPtr &value)
{
    if (!value)
        return "null";
    QString text = Text(value->ice_id()) + "{";
    // Stands apart from the chain below because the pair types derive from BaseFirstPair and need
    // both parts printed. A plain BaseFirstPair(5) matches nothing further and ends as
    // "::tillora::BaseFirstPair{first=5 }".
    if (const BaseFirstPairPtr pair = BaseFirstPairPtr::dynamicCast(value))
        text += QString("first=%1 ").arg(pair->first);
    // The first matching type adds its members. A type or member left out here would be lost in a
    // round trip without changing the comparison, so extend the chain together with the protocol.
    // Doubles get 17 significant digits, enough to tell any two different finite values apart.
    if (const ByteArrayPairPtr v = ByteArrayPairPtr::dynamicCast(value))
        text += "second=" + DumpBytes(v->second);
    else if (const DeviceSettingListPairPtr v = DeviceSettingListPairPtr::dynamicCast(value))
        text += "second=" + DumpSeq(v->second);
    else if (const DeviceDataListPairPtr v = DeviceDataListPairPtr::dynamicCast(value))
        text += "second=" + DumpSeq(v->second);
    else if (const OperateLogListPairPtr v = OperateLogListPairPtr::dynamicCast(value))
        text += "second=" + DumpSeq(v->second);
    else if (const DeviceListPairPtr v = DeviceListPairPtr::dynamicCast(value))
        text += "second=" + DumpSeq(v->second);
    else if (const CentralControlListPairPtr v = CentralControlListPairPtr::dynamicCast(value))
        text += "second=" + DumpSeq(v->second);
    else if (const DeviceSettingPtr v = DeviceSettingPtr::dynamicCast(value))
        text += QString("keyGuid=%1 name=%2 value=%3 deviceId=%4 dataType=%5")
                    .arg(Text(v->keyGuid), Text(v->name), Text(v->value), Text(v->deviceId))
                    .arg(v->dataType);
    else if (const DeviceDataPtr v = DeviceDataPtr::dynamicCast(value))
        text += QString("keyGuid=%1 deviceId=%2 dateTime=%3 data=%4 dataType=%5")
                    .arg(Text(v->keyGuid), Text(v->deviceId), Text(v->dateTime))
                    .arg(v->data, 0, 'g', 17)
                    .arg(int(v->dataType));
    else if (const OperateLogPtr v = OperateLogPtr::dynamicCast(value))
        text += QString("keyGuid=%1 deviceId=%2 dateTime=%3 operate=%4")
                    .arg(Text(v->keyGuid), Text(v->deviceId), Text(v->dateTime), Text(v->operate));
    else if (const DevicePtr v = DevicePtr::dynamicCast(value))
        text += QString("keyGuid=%1 deviceId=%2 deviceName=%3 deviceKind=%4 centralControlId=%5 userId=%6 "
                        "settings=%7")
                    .arg(Text(v->keyGuid), Text(v->deviceId), Text(v->deviceName))
                    .arg(v->deviceKind)
                    .arg(Text(v->centralControlId), Text(v->userId), DumpSeq(v->settings));
    else if (const CentralControlPtr v = CentralControlPtr::dynamicCast(value))
        text += QString("keyGuid=%1 centralControlId=%2 centralControlName=%3 userId=%4 devices=%5")
                    .arg(Text(v->keyGuid), Text(v->centralControlId), Text(v->centralControlName),
                         Text(v->userId), DumpSeq(v->devices));
    else if (const UserInfoPtr v = UserInfoPtr::dynamicCast(value))
        text += QString("keyGuid=%1 idCard=%2 tel=%3 password=%4 address=%5 name=%6")
                    .arg(Text(v->keyGuid), Text(v->idCard), Text(v->tel), Text(v->password),
                         Text(v->address), Text(v->name));
    return text + "}";
}

const char *const Key = "{0f8fad5b-d9cb-469f-a165-70867728950e}";
const char *const DeviceKey = "{7c9e6679-7425-40de-944b-e07fc1f90ae7}";
const char *const When = "Mon Mar 4 09:05:07 2024";

DeviceSettingPtr Setting(const std::string &name, const std::string &value, int dataType)
{
    // The new object goes straight into a reference-counted Ice handle, so nobody has to delete
    // it.
    return new DeviceSetting(Key, name, value, DeviceKey, dataType);
}

DevicePtr MakeDevice(const std::string &name, int kind)
{
    // Two settings of different data types, so that a device also tests a nested sequence whose
    // order matters.
    return new Device(DeviceKey, "D-17", name, kind, Key, "user-1",
                      {Setting("RUN_STATUS", "true", 3), Setting("UP_LIMIT", "35.5", 2)});
}

// Encodes a value and decodes it into a new object. Class instances may be placed after the rest
// of the data, so both directions have to end with their pending step: without it the bytes could
// lack instances, or the handle could still be unset.
Ice::ObjectPtr RoundTrip(const Ice::CommunicatorPtr &communicator, const Ice::ObjectPtr &value)
{
    Ice::OutputStream out(communicator);
    out.write(value);
    out.writePendingValues();
    std::vector<Ice::Byte> bytes;
    out.finished(bytes);
    Ice::InputStream in(communicator, bytes);
    Ice::ObjectPtr read;
    in.read(read);
    in.readPendingValues();
    return read;
}

// Has no content, as it serves just as a cookie that a callback made without a cookie type has to
// refuse.
class Cookie : public Ice::LocalObject
{
};

} // namespace

class TestTilloraProtocol : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void streamRoundTrip_data();
    void streamRoundTrip();
    void sharedInstancesStayShared();
    void enumeratorRange_data();
    void enumeratorRange();
    void typeIds();
    void relay_data();
    void relay();
    void sessionDispatch();
    void asynchronousAdapters();

private:
    // Members are destroyed in reverse order, so even without cleanupTestCase the clients would go
    // before the router, the router before the server, and the certificates last.
    std::unique_ptr<zutest::ZuTestCertsFolder> m_folder;
    Ice::CommunicatorPtr m_communicator;
    std::unique_ptr<zutest::ZuTestSessionServer> m_server;
    zutest::ZuTestGlacierRouter m_router;
    std::unique_ptr<TestGlacierClient> m_a;
    std::unique_ptr<TestGlacierClient> m_b;
};

void TestTilloraProtocol::initTestCase()
{
    // Used for the in-memory streams alone; the remote calls go through the two clients.
    m_communicator = Ice::initialize();

    m_folder = std::make_unique<zutest::ZuTestCertsFolder>();
    QVERIFY2(m_folder->IsValid(), qPrintable(m_folder->Error()));
    QString error;

    m_server = std::make_unique<zutest::ZuTestSessionServer>();
    // These logins have to match the ones the clients use below. "central-b" is also the target
    // name in the relay rows and the key under which sessionDispatch looks up the callback.
    m_server->Book()->AddUser("mobile-a", "pw-a");
    m_server->Book()->AddUser("central-b", "pw-b");
    QVERIFY(m_server->Start(true, true, {"127.0.0.1"}));
    zutest::ZuTestGlacierRouter::Settings settings;
    settings.certsDir = m_folder->CertsPath();
    // The server has to be started by now, because its TCP port goes into the router's settings.
    settings.serverPort = static_cast<quint16>(m_server->TcpPort());
    QVERIFY2(m_router.Start(settings, &error), qPrintable(error));

    m_a = std::make_unique<TestGlacierClient>(m_router.ClientPort(), "mobile-a", "pw-a", 5000);
    m_b = std::make_unique<TestGlacierClient>(m_router.ClientPort(), "central-b", "pw-b", 5000);
    // Runs the session hook, which registers the client's callback object. Both clients have to be
    // through this before a message can be relayed from one to the other.
    QVERIFY2(m_a->initialize(), m_a->getLog().c_str());
    QVERIFY2(m_b->initialize(), m_b->getLog().c_str());
}

void TestTilloraProtocol::cleanupTestCase()
{
    // Clients go first, while the router can still end their sessions, then the router, then the
    // server behind it. The resets do nothing on null pointers, so this also works after a setup
    // that stopped halfway.
    m_a.reset();
    m_b.reset();
    m_router.Stop();
    m_server.reset();
    // Ice wants a communicator destroyed explicitly; letting go of the handle is not enough. It is
    // null if initialize threw.
    if (m_communicator)
        m_communicator->destroy();
    m_folder.reset();
}

void TestTilloraProtocol::streamRoundTrip_data()
{
    QTest::addColumn<Maker>("make");

    QTest::newRow("BaseFirstPair") << Maker([] { return new BaseFirstPair(5); });
    // The explicit length is needed: taken as a C string, the literal would end at its leading
    // zero byte and leave an empty array.
    QTest::newRow("ByteArrayPair") << Maker([] { return new ByteArrayPair(3, Bytes(QByteArray("\x00\x7f\xff", 3))); });
    QTest::newRow("ByteArrayPair empty") << Maker([] { return new ByteArrayPair(0, Ice::ByteSeq()); });
    QTest::newRow("DeviceSetting") << Maker([] { return Setting("步长 STEP_LEN", "12", 0); });
    QTest::newRow("DeviceSetting other type") << Maker([] { return Setting("X", "", 99); });
    // A null element has to come back as null in the same position, neither dropped nor replaced
    // by an empty object.
    QTest::newRow("DeviceSettingListPair with null")
        << Maker([] { return new DeviceSettingListPair(2, {Setting("A", "1", 0), nullptr}); });
    QTest::newRow("DeviceData") << Maker([] { return new DeviceData(Key, DeviceKey, When, 3.25, SensorDataType1); });
    QTest::newRow("DeviceData invalid time")
        << Maker([] { return new DeviceData(Key, DeviceKey, "", -0.5, SensorDataType0); });
    QTest::newRow("DeviceDataListPair empty") << Maker([] { return new DeviceDataListPair(0, DeviceDataSeq()); });
    // The first member is independent of the sequence's length: here it is 1000 with one element.
    // The value 1e300 also lies far outside the range of a float.
    QTest::newRow("DeviceDataListPair first beyond page") << Maker([] {
        return new DeviceDataListPair(1000, {new DeviceData(Key, DeviceKey, When, 1e300, SensorDataType0)});
    });
    QTest::newRow("OperateLog") << Maker([] { return new OperateLog(Key, DeviceKey, When, "打开 open"); });
    QTest::newRow("OperateLogListPair")
        << Maker([] { return new OperateLogListPair(7, {new OperateLog(Key, DeviceKey, When, "a"),
                                                        new OperateLog(DeviceKey, Key, "", "")}); });
    QTest::newRow("Device") << Maker([] { return MakeDevice("温度 1", 0); });
    QTest::newRow("Device without settings")
        << Maker([] { return new Device("", "", "", 8, "", "", DeviceSettingSeq()); });
    QTest::newRow("DeviceListPair with null element")
        << Maker([] { return new DeviceListPair(3, {MakeDevice("one", 3), nullptr, MakeDevice("three", 5)}); });
    QTest::newRow("CentralControl") << Maker([] {
        return new CentralControl(Key, "C-1", "大棚 greenhouse", "user-1", {MakeDevice("one", 4), nullptr});
    });
    QTest::newRow("CentralControlListPair") << Maker([] {
        return new CentralControlListPair(
            12, {new CentralControl(Key, "C-1", "n", "u", DeviceSeq()), nullptr});
    });
    QTest::newRow("CentralControlListPair empty")
        << Maker([] { return new CentralControlListPair(0, CentralControlSeq()); });
    QTest::newRow("UserInfo") << Maker([] { return new UserInfo(Key, "id-card", "tel", "password", "address", "name"); });
}

void TestTilloraProtocol::streamRoundTrip()
{
    QFETCH(Maker, make);
    const Ice::ObjectPtr original = make();
    const Ice::ObjectPtr read = RoundTrip(m_communicator, original);
    QVERIFY(read);
    // A different address shows that the value was decoded from the bytes and not handed back.
    QVERIFY(read.get() != original.get());
    // A decoder that fell back to a base type would show here, with a shorter message than the
    // full dump gives.
    QCOMPARE(Text(read->ice_id()), Text(original->ice_id()));
    QCOMPARE(Dump(read), Dump(original));
}

void TestTilloraProtocol::sharedInstancesStayShared()
{
    const DevicePtr device = MakeDevice("shared", 6);
    // The same handle is put in twice. Ice writes an instance once per stream and refers back to
    // it afterwards, so the reader should build one device and not two equal ones.
    const Ice::ObjectPtr read =
        RoundTrip(m_communicator, new CentralControl(Key, "C", "n", "u", {device, device}));
    const CentralControlPtr control = CentralControlPtr::dynamicCast(read);
    QVERIFY(control);
    QCOMPARE(int(control->devices.size()), 2);
    // Without this check, two null elements would pass the comparison below.
    QVERIFY(control->devices[0]);
    QVERIFY(control->devices[0] == control->devices[1]);
    QCOMPARE(Text(control->devices[0]->deviceName), QStringLiteral("shared"));
}

void TestTilloraProtocol::enumeratorRange_data()
{
    QTest::addColumn<Writer>("write");
    QTest::addColumn<Reader>("read");
    QTest::addColumn<int>("value");
    // All other fields are equal for both enumerators, so the two encodings differ in the
    // enumerator alone. enumeratorRange depends on this.
    const Writer deviceData = [](Ice::OutputStream &out, int enumerator) {
        out.write(Ice::ObjectPtr(new DeviceData(Key, DeviceKey, When, 1, enumerator ? SensorDataType1 : SensorDataType0)));
        out.writePendingValues();
    };
    const Reader readValue = [](Ice::InputStream &in) {
        Ice::ObjectPtr value;
        in.read(value);
        // Class values need the pending step before they are complete; the density reader below
        // reads a bare enumerator and can do without it.
        in.readPendingValues();
    };
    const Writer density = [](Ice::OutputStream &out, int enumerator) {
        out.write(enumerator ? zSampleDensity1 : zSampleDensity0);
    };
    const Reader readDensity = [](Ice::InputStream &in) {
        zSampleDensity value;
        in.read(value);
    };
    // The numbers have to fit in one byte, since the test replaces exactly one. SensorDataType0
    // and SensorDataType1 are encoded as 0 and 1, so 2 is the first number past them.
    QTest::newRow("DeviceData type 2") << deviceData << readValue << 2;
    QTest::newRow("density 4") << density << readDensity << 4;
    QTest::newRow("density 200") << density << readDensity << 200;
}

void TestTilloraProtocol::enumeratorRange()
{
    QFETCH(Writer, write);
    QFETCH(Reader, read);
    QFETCH(int, value);
    // A peer can send any number where an enumerator belongs: take a valid message, put the
    // number in the enumerator's place and read it as this side would.
    auto encode = [this, &write](int enumerator) {
        Ice::OutputStream out(m_communicator);
        write(out, enumerator);
        std::vector<Ice::Byte> bytes;
        out.finished(bytes);
        return bytes;
    };
    std::vector<Ice::Byte> bytes = encode(1);
    const std::vector<Ice::Byte> first = encode(0);
    // std::mismatch below reads as many bytes from the second message as the first one has, so the
    // sizes have to be equal.
    QCOMPARE(bytes.size(), first.size());
    // The first difference is the enumerator's position. For a bare density the messages are the
    // single bytes 1 and 0, so the position is 0 and the message becomes the byte 4 or 200.
    const auto at = std::mismatch(bytes.cbegin(), bytes.cend(), first.cbegin()).first - bytes.cbegin();
    QVERIFY(std::size_t(at) < bytes.size());
    // Together with the search above this proves that exactly one byte differs, so the replacement
    // cannot touch anything but the enumerator.
    QVERIFY(std::equal(bytes.cbegin() + at + 1, bytes.cend(), first.cbegin() + at + 1));
    bytes[std::size_t(at)] = Ice::Byte(value);

    Ice::InputStream in(m_communicator, bytes);
    try {
        read(in);
        // Reached if the number was accepted. QFAIL returns from the test and throws nothing, so
        // the handler below does not see it.
        QFAIL("read");
    } catch (const Ice::MarshalException &e) {
        QCOMPARE(Text(e.reason), QStringLiteral("enumerator out of range"));
    }
}

void TestTilloraProtocol::typeIds()
{
    const std::vector<std::string> sessionIds{"::Glacier2::Session", "::Ice::Object", "::tillora::ServerSession"};
    const Ice::ObjectPtr session = new zutest::ZuTestSession("x", std::make_shared<zutest::ZuTestSessionBook>());
    // The vectors are compared element by element, so the order counts as well: the ids come
    // sorted by name, not from base to derived.
    QVERIFY(session->ice_ids() == sessionIds);
    QCOMPARE(Text(session->ice_id()), QStringLiteral("::tillora::ServerSession"));
    QVERIFY(CallbackClient::ice_staticId() == "::tillora::CallbackClient");
    QVERIFY(DeviceListPair::ice_staticId() == "::tillora::DeviceListPair");
}

void TestTilloraProtocol::relay_data()
{
    QTest::addColumn<bool>("toCentralControl");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("targetAnswer");
    QTest::addColumn<bool>("delivered");

    // The length is given because of the zero byte inside; without it the array would end after
    // the first byte.
    const QByteArray bytes("\x01\x00\xfe\xff", 4);
    QTest::newRow("to mobile") << false << "central-b" << "" << "" << bytes << true << true;
    // The call returns false although the message arrives. Since an unknown login returns false
    // too, a row needs both columns to tell the two cases apart.
    QTest::newRow("to mobile, answer false") << false << "central-b" << "" << "" << bytes << false << true;
    QTest::newRow("to central control") << true << "central-b" << "a" << "b" << bytes << true << true;
    QTest::newRow("to central control, answer false") << true << "central-b" << "文本" << "b" << bytes << false << true;
    QTest::newRow("empty texts and bytes") << true << "central-b" << "" << "" << QByteArray() << true << true;
    QTest::newRow("unknown login, mobile") << false << "nobody" << "" << "" << bytes << true << false;
    QTest::newRow("unknown login, central control") << true << "nobody" << "a" << "b" << bytes << true << false;
}

void TestTilloraProtocol::relay()
{
    QFETCH(bool, toCentralControl);
    QFETCH(QString, target);
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(QByteArray, data);
    QFETCH(bool, targetAnswer);
    QFETCH(bool, delivered);

    const TestCallbackClientPtr inbox = m_b->callbackObject();
    inbox->setAnswer(targetAnswer);
    // The inbox keeps the messages of earlier rows, so the row is judged by growth and not by the
    // total.
    const int before = inbox->messages().size();
    const ServerSessionPrx session = m_a->serverSession();
    // Needs 33 bits: cut down to 32 it would arrive as 0x23456789 and fail the comparison.
    const qint64 number = 0x123456789LL;
    // The target login stands between the two texts in this call but is not passed on: the
    // receiver gets text1 and text2 next to each other. The call to a mobile carries no texts, so
    // its rows leave both empty.
    const bool answer = toCentralControl
                            ? session->sendMessageToCentralControl(text1.toStdString(), target.toStdString(),
                                                                   text2.toStdString(), number, Bytes(data))
                            : session->sendMessageToMobile(target.toStdString(), number, Bytes(data));
    // True needs both a known target and a target that answers true; "to mobile, answer false"
    // gives true && false, hence false.
    QCOMPARE(answer, delivered && targetAnswer);

    // No waiting is needed: the answer comes from the receiver's callback, which stores the
    // message before it returns.
    const QList<TestCallbackClient::Message> messages = inbox->messages();
    QCOMPARE(messages.size(), before + (delivered ? 1 : 0));
    if (!delivered)
        return;
    const TestCallbackClient::Message &message = messages.last();
    QCOMPARE(message.toCentralControl, toCentralControl);
    QCOMPARE(message.text1, text1);
    QCOMPARE(message.text2, text2);
    QCOMPARE(message.number, number);
    QCOMPARE(message.data, data);
}

void TestTilloraProtocol::sessionDispatch()
{
    const ServerSessionPrx session = m_a->serverSession();
    QVERIFY(session->ice_isA("::Glacier2::Session"));
    QVERIFY(session->ice_isA("::tillora::ServerSession"));
    // The server's own proxy to the callback object of m_b, so the type checks below travel the
    // opposite way, from server to client.
    const CallbackClientPrx callback = m_server->Book()->Callback("central-b");
    QVERIFY(callback);
    QVERIFY(callback->ice_isA("::tillora::CallbackClient"));
    QVERIFY(!callback->ice_isA("::tillora::ServerSession"));

    std::vector<Ice::Byte> out;
    // The protocol has no operation of this name, so the servant has to report that and not fail
    // on the empty parameters.
    QVERIFY_EXCEPTION_THROWN(session->ice_invoke("getDevice", Ice::Normal, std::vector<Ice::Byte>(), out),
                             Ice::OperationNotExistException);
    // A result needs an answer: refused before anything is sent.
    QVERIFY_EXCEPTION_THROWN(session->ice_oneway()->getDevices("u", 1, 1), Ice::TwowayOnlyException);
    // Allowed one-way because updateDevice returns nothing. Coming back from this line does not
    // tell that the server has handled it.
    session->ice_oneway()->updateDevice(MakeDevice("one-way", 3), nullptr);
    QVERIFY_EXCEPTION_THROWN(callback->ice_oneway()->backMessageToMobile(1, Ice::ByteSeq()),
                             Ice::TwowayOnlyException);
    // Empty sequences and null classes are valid requests.
    QVERIFY(session->insertDeviceDatas(DeviceDataSeq()));
    QVERIFY(session->insertOperateLog(nullptr));
    // A null result has to arrive as a null handle, not as an exception or an empty device.
    QVERIFY(!session->getDeviceInfo(DeviceKey));
}

void TestTilloraProtocol::asynchronousAdapters()
{
    TestGlacierClient &client = *m_a;
    const ServerSessionPrx session = client.serverSession();
    // The client is shared with the other tests, so its counters need not be zero here; the checks
    // below compare against these starting values.
    const int responses = client.responses;
    const int exceptions = client.exceptions;

    session->begin_updateDevice(MakeDevice("old", 3), MakeDevice("new", 3), client.updateDeviceCallback());
    // The handler may run in an Ice thread after begin_updateDevice has returned, so the counter
    // is polled for up to 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(client.responses.load(), responses + 1, 10000);

    // The server fails this one: the exception handler, once; never the response handler.
    session->begin_getCentralControls(zutest::ZuTestSessionBook::FailingUserId, 10, 1,
                                      client.getCentralControlsCallback());
    QTRY_COMPARE_WITH_TIMEOUT(client.exceptions.load(), exceptions + 1, 10000);
    // Polled as well, because TestGlacierClient raises its counter before the base handler runs.
    QTRY_VERIFY(QString::fromStdString(client.getLog()).contains("ObjectNotExistException"));
    QVERIFY(QString::fromStdString(client.getLog()).contains(QStringLiteral("服务器问题：")));
    // A successful call with a result reaches no handler of the client.
    session->begin_getCentralControls("u", 10, 1, client.getCentralControlsCallback())->waitForCompleted();
    // Still the one response from updateDevice; neither of the two getCentralControls calls has
    // added to it.
    QCOMPARE(client.responses.load(), responses + 1);
    QCOMPARE(client.exceptions.load(), exceptions + 1);

    // The callback was made without a cookie type, so passing a cookie is refused by
    // begin_getDevices itself and not reported through the exception handler.
    QVERIFY_EXCEPTION_THROWN(session->begin_getDevices("u", 1, 1, client.getDevicesCallback(), new Cookie),
                             IceUtil::IllegalArgumentException);
    // A null listener is refused when the callback is created, before there is a call that could
    // need it.
    QVERIFY_EXCEPTION_THROWN(newCallback_ServerSession_getDevices(
                                 zuice::ZuListenerPtr(), &zuice::ZuListener::dropResponse<DeviceListPairPtr>,
                                 &zuice::ZuListener::exception, &zuice::ZuListener::sent),
                             IceUtil::IllegalArgumentException);
}

QTEST_GUILESS_MAIN(TestTilloraProtocol)
#include "tst_tillora_protocol.moc"
