/*
 * Exercises zuice::ZuAIceClient without starting a server: start-up with good, missing and weak
 * certificates, the error log, replacing a communicator while calls hold it, listener forwarding
 * and copying. The client finds its certificates through the current directory of the process, so
 * initTestCase prepares three folders and a case enters one of them before it calls initialize().
 * CountingClient overrides the client's hooks to count callbacks and keep the listener for calls
 * the test makes itself. Outcomes that arrive on another thread are polled with the QTRY macros
 * instead of being read once.
 */
#include "ZuAIceClient.h"
#include "ZuIceException.h"
#include "ZuTestCerts.h"
#include "ZuTestSupport.h"

#include <Ice/Ice.h>
#include <zuice.h>

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// A direct client that counts its outcomes and offers its listener and proxies to the test.
class CountingClient : public zuice::ZuAIceClient
{
public:
    // One port serves for all three port parameters. The default of 1 is for cases that need no
    // answer from a server; the time-out is in milliseconds and ends up as the invocation time-out
    // of the proxies.
    explicit CountingClient(quint16 port = 1, int timeout = 0)
        : zuice::ZuAIceClient("127.0.0.1", port, port, port, zuice::DeliveryTwoway, timeout)
    {
    }

    void onCreateListener(zuice::ZuListenerPtr listener) override
    {
        // The base hook still runs, so the client behaves as it would without this subclass; the
        // override only keeps a handle for the test.
        zuice::ZuAIceClient::onCreateListener(listener);
        lastListener = listener;
    }
    void response() override { ++responses; }
    void sent() override { ++sents; }
    void flushed() override { ++flushes; }

    // Written by hand because std::atomic members cannot be copied, which would delete the
    // implicit copy constructor. Only the base is copied: the counters of the copy start at 0 and
    // its lastListener is null.
    CountingClient(const CountingClient &other)
        : zuice::ZuAIceClient(other)
    {
    }

    Ice::ObjectPrx proxy(const std::string &identity) const { return _createProxy(identity); }
    // A call in progress, held as the client's own calls hold their communicator.
    std::unique_ptr<CallScope> startCall() const { return std::make_unique<CallScope>(*this); }
    // Null while a repeated initialize() waits for calls on the old communicator, which is how
    // replacingWaitsForCallsInProgress sees that the wait has begun.
    Ice::CommunicatorPtr communicator() const { return currentCommunicator(); }

    zuice::ZuListenerPtr lastListener;
    // Atomic because Ice may run callbacks on its own threads while the test thread polls these
    // values.
    std::atomic<int> responses{0};
    std::atomic<int> sents{0};
    std::atomic<int> flushes{0};
};

} // namespace

class TestZuIceClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void initialize_data();
    void initialize();
    void repeatedInitializeKeepsThreadsBounded_data();
    void repeatedInitializeKeepsThreadsBounded();
    void replacingWaitsForCallsInProgress();
    void getLogBeforeInitializeThrows();
    void handleExceptionThrows();
    void exceptionIsLoggedNotThrown_data();
    void exceptionIsLoggedNotThrown();
    void asynchronousFailureReachesTheLog();
    void listenerForwards();
    void flush();
    void deliveryModeIsAlwaysBatch_data();
    void deliveryModeIsAlwaysBatch();
    void copiesTakeSettingsOnly();

private:
    void enter(const QString &folder);

    QTemporaryDir m_dir;
    QString m_previous;
};

void TestZuIceClient::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(zutest::MakeTestCerts(m_dir.filePath("valid/certs"), &error), qPrintable(error));
    QVERIFY(QDir().mkpath(m_dir.filePath("nocerts")));
    // The same files with a client pair of a 1024-bit key, which OpenSSL's default level refuses.
    QVERIFY2(zutest::MakeTestCerts(m_dir.filePath("weak/certs"), &error), qPrintable(error));
    QProcess openssl;
    openssl.setWorkingDirectory(m_dir.filePath("weak/certs"));
    // openssl reports its errors on stderr; merging the channels lets readAll() carry them into
    // the failure message below.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:1024", "-nodes", "-sha256", "-days", "1",
                              "-subj", "/CN=weak", "-keyout", "c_rsa1024_priv.pem", "-out",
                              "c_rsa1024_pub.pem"});
    // False as well when openssl could not be started, so a machine without the tool stops here
    // and not at the exit code.
    QVERIFY(openssl.waitForFinished(30000));
    QVERIFY2(openssl.exitCode() == 0, openssl.readAll().constData());
    m_previous = QDir::currentPath();
}

// Leaves the temporary folder before m_dir is destroyed and removes it, since some platforms
// refuse to delete a directory that is current.
void TestZuIceClient::cleanupTestCase()
{
    QDir::setCurrent(m_previous);
}

// Changes the directory of the whole process. The choice lasts into later cases until the next
// enter(), so a case that depends on certificates has to name its own folder.
void TestZuIceClient::enter(const QString &folder)
{
    QVERIFY(QDir::setCurrent(m_dir.filePath(folder)));
}

void TestZuIceClient::initialize_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("logged");

    QTest::newRow("valid certificates") << "valid" << true << QString();
    QTest::newRow("no certs folder") << "nocerts" << false << "cacert.pem";
    QTest::newRow("1024-bit key") << "weak" << false << "ee key too small";
}

// A failed initialize() still leaves a readable log. One failed run must write one entry closed by
// a single CRLF, while a successful run writes nothing.
void TestZuIceClient::initialize()
{
    QFETCH(QString, folder);
    QFETCH(bool, expected);
    QFETCH(QString, logged);
    enter(folder);

    CountingClient client;
    QCOMPARE(client.initialize(), expected);
    const QString log = QString::fromStdString(client.getLog());
    if (expected) {
        QCOMPARE(log, QString());
        QVERIFY(client.lastListener);
        return;
    }
    QVERIFY2(log.contains(logged), qPrintable(log));
    QVERIFY(log.endsWith("\r\n"));
    QCOMPARE(log.count("\r\n"), 1);

    // A second run adds to the same text.
    QCOMPARE(client.initialize(), false);
    const QString again = QString::fromStdString(client.getLog());
    QVERIFY(again.startsWith(log));
    // Both checks are needed: an unchanged log would pass startsWith(), and a longer text that
    // replaced the first would pass the size check.
    QVERIFY(again.size() > log.size());
}

void TestZuIceClient::repeatedInitializeKeepsThreadsBounded_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("failing") << "nocerts" << false;
    QTest::newRow("weak key") << "weak" << false;
    QTest::newRow("succeeding") << "valid" << true;
}

void TestZuIceClient::repeatedInitializeKeepsThreadsBounded()
{
    QFETCH(QString, folder);
    QFETCH(bool, succeeds);
    enter(folder);

    CountingClient client;
    QCOMPARE(client.initialize(), succeeds);
    // Taken after the first run, so the threads that one communicator needs are already in the
    // baseline. With a baseline of 8 the limit is 10, while one thread leaked per run would give
    // 28 after the 20 further runs.
    const int first = zutest::ThreadCount();
    for (int i = 0; i < 20; ++i)
        QCOMPARE(client.initialize(), succeeds);
    // Each run replaces the communicator of the one before, threads and all.
    QVERIFY2(zutest::ThreadCount() <= first + 2, qPrintable(QString("%1 -> %2").arg(first).arg(zutest::ThreadCount())));
}

namespace {

// False once the communicator has been destroyed.
bool Alive(const Ice::CommunicatorPtr &communicator)
{
    // Parsing a proxy string contacts nobody, so nothing has to listen on port 1; a destroyed
    // communicator refuses even this local work.
    try {
        communicator->stringToProxy("x:tcp -h 127.0.0.1 -p 1");
        return true;
    } catch (const Ice::CommunicatorDestroyedException &) {
        return false;
    }
}

} // namespace

// Ice can lose a call that is still connecting while its communicator is destroyed: a repeated
// initialize destroys the communicator it replaces only once the calls holding it have ended, and
// no call starts on it meanwhile. A call that never ends holds it no longer than the calls'
// time-out and a second.
void TestZuIceClient::replacingWaitsForCallsInProgress()
{
    enter("valid");
    // With 0 the call has no limit and initialize() must wait until the test ends it. With 500 the
    // test keeps the call open, and the replacement has to go ahead by itself after about 500 ms
    // plus one second.
    for (const int timeout : {0, 500}) {
        CountingClient client(1, timeout);
        QVERIFY(client.initialize());
        const Ice::CommunicatorPtr first = client.communicator();
        auto call = client.startCall();
        QVERIFY(call->isOpen());

        std::atomic<bool> replaced{false};
        // Joined however the case leaves.
        const std::unique_ptr<QThread> reconnect(QThread::create([&] {
            client.initialize();
            replaced = true;
        }));
        reconnect->start();
        // A failing QVERIFY returns early, so the guard ends the call first, because the thread
        // may be waiting for it, and then joins. Being declared last, it runs before the variables
        // the thread refers to are destroyed.
        const auto joined = qScopeGuard([&] {
            call.reset();
            reconnect->wait();
        });
        if (timeout == 0) {
            // Waiting for the call: the old communicator is out of reach but alive.
            QTRY_VERIFY(!client.communicator());
            QVERIFY(!client.startCall()->isOpen());
            QVERIFY(Alive(first));
            QVERIFY(!replaced);
            call.reset();
        }
        // In the 500 ms round the call is still held here, so only the client's own limit can let
        // this pass; the 30 s merely bound the test.
        QTRY_VERIFY_WITH_TIMEOUT(replaced, 30000);
        QVERIFY(!Alive(first));
        QVERIFY(client.communicator() && client.communicator() != first);
        QVERIFY(client.startCall()->isOpen());
    }
}

void TestZuIceClient::getLogBeforeInitializeThrows()
{
    CountingClient client;
    // The log exists only from initialize() on, even from one that fails; before that its handle
    // is null.
    QVERIFY_EXCEPTION_THROWN(client.getLog(), IceUtil::NullHandleException);
}

void TestZuIceClient::handleExceptionThrows()
{
    CountingClient client;
    // Caught by hand because the message is checked too: it has to name the Ice exception behind
    // the fixed prefix.
    try {
        client.handleException(Ice::ConnectionRefusedException(__FILE__, __LINE__));
        QFAIL("no exception");
    } catch (const zuice::ZuIceException &e) {
        QVERIFY(e.message().startsWith(QStringLiteral("服务器问题：")));
        QVERIFY(e.message().contains("ConnectionRefusedException"));
    }
}

void TestZuIceClient::exceptionIsLoggedNotThrown_data()
{
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("communicator destroyed: nothing") << true;
    QTest::newRow("connection lost: logged") << false;
}

// exception() takes the failures of asynchronous calls, where no caller is left to catch anything,
// so it writes to the log what handleException() would throw. A destroyed communicator is the
// exception to this and leaves the log empty.
void TestZuIceClient::exceptionIsLoggedNotThrown()
{
    QFETCH(bool, destroyed);
    enter("valid");
    CountingClient client;
    QVERIFY(client.initialize());
    if (destroyed)
        client.exception(Ice::CommunicatorDestroyedException(__FILE__, __LINE__));
    else
        client.exception(Ice::ConnectionLostException(__FILE__, __LINE__));
    const QString log = QString::fromStdString(client.getLog());
    if (destroyed) {
        QCOMPARE(log, QString());
    } else {
        QVERIFY2(log.startsWith(QStringLiteral("服务器问题：")), qPrintable(log));
        QVERIFY(log.contains("ConnectionLostException"));
    }
}

void TestZuIceClient::asynchronousFailureReachesTheLog()
{
    enter("valid");
    // Nothing listens on the port: the call fails on an Ice thread.
    CountingClient client(zutest::FreePort(), 5000);
    QVERIFY(client.initialize());
    // uncheckedCast makes no remote call. A checkedCast would contact the closed port and throw
    // here, on the test thread, before the asynchronous path is reached.
    const zuice::PingPangPrx proxy = zuice::PingPangPrx::uncheckedCast(client.proxy("zupingpang"));
    proxy->begin_ping("x", zuice::newCallback_PingPang_ping(client.lastListener,
                                                            &zuice::ZuListener::dropResponse<std::string>,
                                                            &zuice::ZuListener::exception,
                                                            &zuice::ZuListener::sent));
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromStdString(client.getLog()).contains(QStringLiteral("服务器问题：")),
                             10000);
    QVERIFY(QString::fromStdString(client.getLog()).contains("ConnectionRefusedException"));
    QCOMPARE(client.responses.load(), 0);
}

void TestZuIceClient::listenerForwards()
{
    CountingClient client;
    zuice::ZuListener listener(&client);
    // The argument tells whether Ice sent the request synchronously; both values must count, hence
    // two sents from these two calls.
    listener.sent(true);
    listener.sent(false);
    listener.response();
    listener.flushSent(true);
    QCOMPARE(client.sents.load(), 2);
    QCOMPARE(client.responses.load(), 1);
    QCOMPARE(client.flushes.load(), 1);
}

void TestZuIceClient::flush()
{
    CountingClient idle;
    // Without a communicator flush() reports a ZuIceException, unlike getLog(), which lets the
    // null handle exception through.
    QVERIFY_EXCEPTION_THROWN(idle.flush(), zuice::ZuIceException);

    enter("valid");
    CountingClient client;
    QVERIFY(client.initialize());
    // No call has been queued, yet the end of the flush must still be reported once through
    // flushed().
    client.flush();
    QTRY_COMPARE_WITH_TIMEOUT(client.flushes.load(), 1, 10000);
}

void TestZuIceClient::deliveryModeIsAlwaysBatch_data()
{
    QTest::addColumn<int>("mode");
    // Walks the enumerators as integers, so it relies on the modes between these two having
    // consecutive values.
    for (int mode = zuice::DeliveryTwoway; mode <= zuice::DeliveryBatchDatagram; ++mode)
        QTest::addRow("mode %d", mode) << mode;
}

void TestZuIceClient::deliveryModeIsAlwaysBatch()
{
    QFETCH(int, mode);
    const zuice::ZuAIceClient client("127.0.0.1", 1, 2, 3, static_cast<zuice::DeliveryMode>(mode), 0);
    QCOMPARE(client.deliveryModeIsBatch(), 1);
}

void TestZuIceClient::copiesTakeSettingsOnly()
{
    enter("valid");
    // 5000 differs from the default of 0, so finding it on a proxy of the copy shows that the
    // time-out was copied.
    CountingClient original(1, 5000);
    QVERIFY(original.initialize());
    {
        CountingClient copy(original);
        // No communicator, no log of its own yet.
        QVERIFY_EXCEPTION_THROWN(copy.getLog(), IceUtil::NullHandleException);
        QVERIFY_EXCEPTION_THROWN(copy.proxy("x"), IceUtil::NullHandleException);
        QVERIFY(copy.initialize());
        QCOMPARE(copy.proxy("x")->ice_getInvocationTimeout(), 5000);
    }
    // The copy's end left the original's communicator alone.
    QVERIFY(original.proxy("x"));
}

QTEST_GUILESS_MAIN(TestZuIceClient)
#include "tst_zuice_client.moc"
