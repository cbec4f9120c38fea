/*
 * Runs real servers and clients of the file transfer against each other over loopback, with a
 * TestDiskDevice as the server's storage. A test usually starts a server on free ports, connects a
 * client or a bare Ice proxy, makes its calls, and then checks the answers together with the
 * device's probe, which shows whether a call got as far as the device and when the device was
 * deleted. The certificates, the working directory and the plain communicator are made once in
 * initTestCase and shared by the tests, so a test that changes the working directory has to set it
 * back.
 */
#include "TestDiskDevice.h"
#include "IAsyncReader.h"
#include "ZuFTException.h"
#include "ZuFileTransfer.h"
#include "ZuFileWriter.h"
#include "ZuTestCerts.h"

#include <Ice/Ice.h>
#include <zuft.h>

#include <QCryptographicHash>
#include "ZuTestSupport.h"
#include "ZuTestTcpTap.h"
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace zuft;

// Both enums are used as column types, and QFETCH can only take a type that QVariant knows.
Q_DECLARE_METATYPE(zuft::DeliveryMode)
Q_DECLARE_METATYPE(zuft::Result)

namespace {

// The block size of the transfers here, 100 KiB. It has to stay below the 512 KiB that the server
// gives for one read, or the downloads would come back in other pieces than the tests expect.
const int Block = 102400;

// A path alone is enough for reads and queries; size and verify text matter to an upload, and the
// key may stay empty.
std::shared_ptr<File> MakeFile(const std::string &path, std::int64_t size = 0,
                               const std::string &verify = std::string(),
                               const std::string &key = std::string())
{
    return std::make_shared<File>(key, path, size, verify);
}

QByteArray Sha256(const QByteArray &bytes)
{
    // As hex text this is 64 characters for input of any length, an empty file included.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A running server over a TestDiskDevice, with its ports and the probe of its device.
struct Running
{
    // Owns the server, and the server owns its device. Resetting this is how a test deletes both,
    // and it blocks until the calls under way are answered.
    std::unique_ptr<IFileSever> server;
    // Shared with the device, so its counters can still be read after the server has deleted the
    // device.
    std::shared_ptr<TestDiskDevice::Probe> probe;
    long tcpPort = 0;
    long udpPort = 0;
    long sslPort = 0;
};

// Three distinct ports that were free a moment ago.
void FreePorts(long &tcpPort, long &udpPort, long &sslPort)
{
    const QList<quint16> ports = zutest::FreePorts(3);
    tcpPort = ports[0];
    udpPort = ports[1];
    sslPort = ports[2];
}

// The proxy a call was sent by: the one to end it with.
FileWriterPrx Sender(const Ice::AsyncResultPtr &call)
{
    // Ice accepts the end of a call only on the proxy that began it, and the loops that send the
    // hellos do not keep their proxies. The unchecked cast asks the server nothing.
    return FileWriterPrx::uncheckedCast(call->getProxy());
}

} // namespace

class TestZuftService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void uploadThenDownload_data();
    void uploadThenDownload();
    void escapingNamesAreRefused_data();
    void escapingNamesAreRefused();
    void readIsBounded_data();
    void readIsBounded();
    void createServerFailures_data();
    void createServerFailures();
    void wireContract();
    void helloAndShutdown();
    void deletingServerWaitsForRunningCalls();
    void deletingServerWaitsForWaitingHello();
    void waitingHellosHoldNoThread_data();
    void waitingHellosHoldNoThread();
    void deliveryModes_data();
    void deliveryModes();
    void unansweredCallFailsAfterTimeout_data();
    void unansweredCallFailsAfterTimeout();
    void connectionNeverTakenIsMadeAgain();
    void withoutCertificates();
    void clientOutlivesServer();
    void asyncReadsAnswerOnceEach();

private:
    // The server is null when no try succeeded, so a caller has to check it before use.
    Running startServer(const QString &root);
    std::unique_ptr<IFileClient> connect(const Running &running, DeliveryMode mode = DeliveryTwoway,
                                         int timeoutMs = 5000);
    // A proxy of the test's own plain communicator, for calls the client never makes.
    template<class Prx>
    Prx rawProxy(const Running &running, const char *identity);

    // Holds the certificates and the root folder of nearly each server. Tests take different names
    // below it, because files stay there until the whole run ends.
    QTemporaryDir m_dir;
    // The working directory from before the tests, put back at the end.
    QString m_oldCurrent;
    // Made without the client's IceSSL setup, so its proxies can only use plain endpoints such as
    // tcp.
    Ice::CommunicatorPtr m_raw;
};

// The order matters: the certificates must exist, and the working directory must point at their
// parent, before the first client or server is created.
void TestZuftService::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(zutest::MakeTestCerts(m_dir.filePath("certs"), &error), qPrintable(error));
    // Client and server find their IceSSL files in "certs" below the working directory.
    m_oldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_raw = Ice::initialize();
}

void TestZuftService::cleanupTestCase()
{
    // Null when initTestCase stopped at an earlier check, since Qt Test runs this function even
    // then. A communicator has to be destroyed explicitly before its last handle goes.
    if (m_raw)
        m_raw->destroy();
    // Leaves the temporary folder before m_dir removes it; some systems refuse to delete a current
    // directory.
    QDir::setCurrent(m_oldCurrent);
}

Running TestZuftService::startServer(const QString &root)
{
    Running running;
    running.probe = std::make_shared<TestDiskDevice::Probe>();
    // Each try with a new device: a server that did not start has deleted its own.
    zutest::StartOnFreePorts(3, [&](const QList<quint16> &ports) {
        // The ports are stored at each try, so that those of the try that worked are left in the
        // result.
        running.tcpPort = ports[0];
        running.udpPort = ports[1];
        running.sslPort = ports[2];
        auto device = std::make_unique<TestDiskDevice>(root, running.probe);
        // release() passes the device to CreateServer for good: the server deletes it at its own
        // end, or at once if it cannot start. Keeping it in the unique_ptr would delete it twice.
        running.server.reset(ZuFileTransfer::CreateServer("127.0.0.1", running.tcpPort, running.udpPort,
                                                          running.sslPort, *device.release(), 4));
        return bool(running.server);
    });
    if (!running.server)
        qWarning("server did not start: %s", ZuFileTransfer::message.c_str());
    return running;
}

// Creating a client does not reach the server. It also succeeds against a listener that never
// answers, and such trouble shows only in the first call.
std::unique_ptr<IFileClient> TestZuftService::connect(const Running &running, DeliveryMode mode,
                                                      int timeoutMs)
{
    return std::unique_ptr<IFileClient>(ZuFileTransfer::CreateClient(
        "127.0.0.1", running.tcpPort, running.udpPort, running.sslPort, mode, timeoutMs));
}

template<class Prx>
Prx TestZuftService::rawProxy(const Running &running, const char *identity)
{
    // The cast is unchecked, so a wrong identity is noticed only by the first call made through
    // the proxy. The endpoint's time-out of 5000 ms keeps a dead server from blocking a test.
    return Prx::uncheckedCast(m_raw->stringToProxy(std::string(identity) + ":tcp -h 127.0.0.1 -p "
                                                   + std::to_string(running.tcpPort) + " -t 5000"));
}

void TestZuftService::uploadThenDownload_data()
{
    QTest::addColumn<DeliveryMode>("mode");
    QTest::addColumn<int>("size");

    for (const DeliveryMode mode : {DeliveryTwoway, DeliveryTwowaySecure}) {
        const char *over = mode == DeliveryTwoway ? "tcp" : "ssl";
        QTest::addRow("%s, empty", over) << mode << 0;
        QTest::addRow("%s, one block", over) << mode << Block;
        // 2.5 blocks are 256000 bytes, sent as 102400, 102400 and 51200, so the last block is a
        // short one.
        QTest::addRow("%s, 2.5 blocks", over) << mode << Block * 5 / 2;
    }
}

void TestZuftService::uploadThenDownload()
{
    QFETCH(DeliveryMode, mode);
    QFETCH(int, size);

    // Each row gets its own root, so a file left by an earlier row cannot make a later one pass.
    const QString root = m_dir.filePath(QStringLiteral("roundtrip/%1").arg(QTest::currentDataTag()));
    Running running = startServer(root);
    QVERIFY(running.server);
    QVERIFY(QByteArray::fromStdString(running.server->getLog()).endsWith("Ready to receive requests.\r\n"));
    // The secure mode leaves the proxy only its SSL endpoint, so success means SSL carried it.
    std::unique_ptr<IFileClient> client = connect(running, mode);
    QVERIFY(client);

    QByteArray original(size, Qt::Uninitialized);
    // Seeded with the size, so the bytes look random but are the same in each run and a failure
    // can be repeated.
    QRandomGenerator rng(size);
    for (char &c : original)
        c = char(rng.bounded(256));

    const std::shared_ptr<File> upload = MakeFile("dir/data.bin", size, "v1");
    QVERIFY(client->BeginWrite(upload));
    QVERIFY(client->IsBeginWrite(upload));
    std::int64_t offset = 0;
    // With size 0 the body runs once with offset 0 and no bytes, and the condition 0 < 0 then ends
    // it. A plain while loop would send nothing and the upload would never finish.
    do { // an empty file is one empty block
        const QByteArray block = original.mid(int(offset), Block);
        const auto package = std::make_shared<Package>(
            *upload, offset, std::vector<std::uint8_t>(block.begin(), block.end()));
        QCOMPARE(client->Write(package), ResultOk);
        offset += block.size();
    } while (offset < size);
    // The block that reaches the announced size ends the upload by itself; there is no closing
    // call.
    QVERIFY(!client->IsBeginWrite(upload));

    QByteArray downloaded;
    const std::shared_ptr<File> download = MakeFile("dir/data.bin");
    for (;;) {
        // The bytes received so far are the next offset, so a short answer leaves no gap.
        const std::shared_ptr<Buffer> buffer = client->Read(downloaded.size(), Block, download);
        QVERIFY(buffer);
        QCOMPARE(buffer->result, ResultOk);
        QCOMPARE(buffer->total, std::int64_t(size));
        QCOMPARE(buffer->offset, std::int64_t(downloaded.size()));
        downloaded.append(reinterpret_cast<const char *>(buffer->data.data()), int(buffer->data.size()));
        // The total ends a normal download. The check for empty data ends the loop for an answer
        // without progress, which would otherwise be asked for again for ever.
        if (buffer->data.empty() || downloaded.size() >= buffer->total)
            break;
    }
    QCOMPARE(Sha256(downloaded), Sha256(original));
}

void TestZuftService::escapingNamesAreRefused_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("path");

    // The server's root is <dir>/escape/root; <dir>/escape/victim.txt lies just outside it.
    const QByteArray absolute = m_dir.filePath("escape/victim.txt").toUtf8();
    QTest::newRow("parent path") << QByteArray() << QByteArray("../victim.txt");
    QTest::newRow("climbing path") << QByteArray() << QByteArray("a/../../victim.txt");
    // Three steps up lead beside the temporary folder, where the snapshot does not look; for this
    // row the count of device calls is the check that matters.
    QTest::newRow("far path") << QByteArray() << QByteArray("../../../outside.txt");
    QTest::newRow("absolute path") << QByteArray() << absolute;
    QTest::newRow("empty path") << QByteArray() << QByteArray();
    // The key is tested with a harmless path, and the path with an empty key, so each row fails
    // for one reason only.
    QTest::newRow("parent key") << QByteArray("../victim.txt") << QByteArray("ok.txt");
    QTest::newRow("climbing key") << QByteArray("a/../../victim.txt") << QByteArray("ok.txt");
    QTest::newRow("absolute key") << absolute << QByteArray("ok.txt");
}

void TestZuftService::escapingNamesAreRefused()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, path);

    const QString outside = m_dir.filePath("escape");
    QDir().mkpath(outside + "/root");
    {
        // The block closes the file, so its content is on disk before the snapshot is taken.
        QFile victim(outside + "/victim.txt");
        QVERIFY(victim.open(QIODevice::WriteOnly | QIODevice::Truncate));
        victim.write("keep");
    }
    // Taken before the server starts, so files left behind by its start-up would be noticed too.
    const QMap<QString, QByteArray> before = zutest::FolderSnapshot(m_dir.path());

    Running running = startServer(outside + "/root");
    QVERIFY(running.server);
    std::unique_ptr<IFileClient> client = connect(running);
    QVERIFY(client);

    // The size equals the 4 bytes sent, so a server that let the name through would have a
    // complete upload to put in place.
    const std::shared_ptr<File> file = MakeFile(path.toStdString(), 4, "v", key.toStdString());
    const std::vector<std::uint8_t> evil{'e', 'v', 'i', 'l'};
    // A refused name is an ordinary negative answer (false, 0 or ResultFail) and not an exception,
    // so the connection goes on serving the next call.
    QVERIFY(!client->BeginWrite(file));
    QVERIFY(!client->IsBeginWrite(file));
    QCOMPARE(client->GetWritedSize(file), std::int64_t(0));
    QCOMPARE(client->Write(std::make_shared<Package>(*file, 0, evil)), ResultFail);
    const std::shared_ptr<Buffer> read = client->Read(0, 100, file);
    QCOMPARE(read->result, ResultFail);
    QCOMPARE(read->total, std::int64_t(0));
    QVERIFY(read->data.empty());
    QVERIFY(!client->RemoveWrite(file));

    // The device itself trusts each name, so zero calls proves that the refusal came before it.
    QCOMPARE(running.probe->calls.load(), 0);
    QCOMPARE(zutest::FolderSnapshot(m_dir.path()), before);
}

void TestZuftService::readIsBounded_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<Result>("result");
    QTest::addColumn<int>("bytes");

    // Larger than the 512 KiB cap, so that the huge length is cut by the cap and not by the end of
    // the file.
    const int size = 600 * 1024;
    QTest::newRow("one block") << qint64(0) << qint64(Block) << ResultOk << Block;
    QTest::newRow("huge length") << qint64(0) << (qint64(1) << 40) << ResultOk << 512 * 1024;
    // Offset 614390 of 614400 leaves 10 bytes, however many are asked for.
    QTest::newRow("tail") << qint64(size - 10) << (qint64(1) << 30) << ResultOk << 10;
    // An offset equal to the size is valid and gives no bytes; a reader may ask there without
    // getting a failure.
    QTest::newRow("at the end") << qint64(size) << qint64(Block) << ResultOk << 0;
    QTest::newRow("negative offset") << qint64(-1) << qint64(10) << ResultFail << 0;
    QTest::newRow("negative length") << qint64(0) << qint64(-1) << ResultFail << 0;
}

void TestZuftService::readIsBounded()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, length);
    QFETCH(Result, result);
    QFETCH(int, bytes);

    const QString root = m_dir.filePath("bounded");
    QDir().mkpath(root);
    QFile big(root + "/big.bin");
    // Written by the first row and reused by the others, as m_dir outlives them.
    if (!big.exists()) {
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(600 * 1024, 'x'));
        big.close();
    }
    Running running = startServer(root);
    QVERIFY(running.server);
    std::unique_ptr<IFileClient> client = connect(running);
    QVERIFY(client);

    const std::shared_ptr<Buffer> buffer = client->Read(offset, length, MakeFile("big.bin"));
    QCOMPARE(buffer->result, result);
    // The answer repeats the offset that was asked for, also when it is a failure.
    QCOMPARE(buffer->offset, std::int64_t(offset));
    QCOMPARE(int(buffer->data.size()), bytes);
    // Negative values are refused before the device is called, and a good read calls it once, not
    // once for each part.
    QCOMPARE(running.probe->calls.load(), result == ResultOk ? 1 : 0);
}

void TestZuftService::createServerFailures_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("tcpPortInUse");
    // The rows below need the L suffix or a long value, because Qt Test stops a row whose data is
    // not exactly of the column's type.
    QTest::addColumn<long>("sslPort");
    QTest::addColumn<QByteArray>("reason");

    QTest::newRow("port in use") << QByteArray("127.0.0.1") << true << 0L
                                 << QByteArray("Address already in use");
    // 65536 is the first value that does not fit a port's 16 bits; cut to 16 bits it would
    // silently become 0, any free port.
    QTest::newRow("port out of range") << QByteArray("127.0.0.1") << false << 65536L
                                       << QByteArray("port out of range: 65536");
    QTest::newRow("negative port") << QByteArray("127.0.0.1") << false << -1L
                                   << QByteArray("port out of range: -1");
    QTest::newRow("empty host") << QByteArray() << false << 0L << QByteArray("EndpointParseException");
}

void TestZuftService::createServerFailures()
{
    QFETCH(QByteArray, host);
    QFETCH(bool, tcpPortInUse);
    QFETCH(long, sslPort);
    QFETCH(QByteArray, reason);

    // Has to live until CreateServer has returned, as it is what holds the port.
    QTcpServer busy;
    long tcpPort = 0;
    if (tcpPortInUse) {
        QVERIFY(busy.listen(QHostAddress::LocalHost, 0));
        tcpPort = busy.serverPort();
    }
    auto probe = std::make_shared<TestDiskDevice::Probe>();
    auto device = std::make_unique<TestDiskDevice>(m_dir.filePath("failed"), probe);
    // Emptied first, so that the text checked below can only come from this call.
    ZuFileTransfer::message.clear();
    std::unique_ptr<IFileSever> server(ZuFileTransfer::CreateServer(
        host.toStdString(), tcpPort, 0, sslPort, *device.release(), 2));

    QVERIFY(!server);
    const QByteArray message = QByteArray::fromStdString(ZuFileTransfer::message);
    QVERIFY2(message.contains(reason), message.constData());
    QVERIFY(message.endsWith("\r\n"));
    // A failed start has already deleted the device, so a caller must not do it again.
    QCOMPARE(probe->destroyed.load(), 1);
}

void TestZuftService::wireContract()
{
    Running running = startServer(m_dir.filePath("wire"));
    QVERIFY(running.server);
    // These identities are the names under which clients find the two objects; renaming one in the
    // server would break existing clients.
    const FileWriterPrx writer = rawProxy<FileWriterPrx>(running, "ZuFileWriter");
    const FileReaderPrx reader = rawProxy<FileReaderPrx>(running, "ZuFileReader");

    // The unchecked casts proved nothing, so the pings are what shows that both identities are
    // served.
    writer->ice_ping();
    reader->ice_ping();
    // A missing wire object is refused by the servant before the device sees the call.
    QVERIFY_EXCEPTION_THROWN(writer->begin(zFilePtr()), Ice::UnknownException);
    QVERIFY_EXCEPTION_THROWN(writer->write(new zPackage(zFilePtr(), 0, zBytes())),
                             Ice::UnknownException);
    QVERIFY_EXCEPTION_THROWN(reader->read(0, 1, zFilePtr()), Ice::UnknownException);
    QCOMPARE(running.probe->calls.load(), 0);
    // Operations with a result need a two-way proxy; Ice refuses before sending.
    QVERIFY_EXCEPTION_THROWN(FileReaderPrx::uncheckedCast(reader->ice_oneway())
                                 ->read(0, 1, new zFile("", "a", 0, "")),
                             Ice::TwowayOnlyException);
}

void TestZuftService::helloAndShutdown()
{
    Running running = startServer(m_dir.filePath("hello"));
    QVERIFY(running.server);
    const FileWriterPrx writer = rawProxy<FileWriterPrx>(running, "ZuFileWriter");

    QElapsedTimer timer;
    timer.start();
    writer->sayHello(0);
    writer->sayHello(-100000); // a negative delay does not wait (100 s, or for ever, if it did)
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
    // The answer comes only after the delay, so the time measured since the start must be at least
    // 300 ms.
    writer->sayHello(300);
    QVERIFY(timer.elapsed() >= 300);
    // Each hello leaves one line, written before its answer is sent, so all three are there once
    // the calls have returned.
    QVERIFY(QByteArray::fromStdString(running.server->getLog())
                .endsWith("Ready to receive requests.\r\nHello World!\r\nHello World!\r\nHello World!\r\n"));

    // A peer must not be able to stop the server; the ping afterwards shows that it still answers.
    writer->shutdown(); // answered, and the server keeps serving
    writer->ice_ping();
}

void TestZuftService::deletingServerWaitsForRunningCalls()
{
    const QString root = m_dir.filePath("deleting");
    QDir().mkpath(root);
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(root + "/f.txt").open(QIODevice::WriteOnly);
    Running running = startServer(root);
    QVERIFY(running.server);
    std::unique_ptr<IFileClient> client = connect(running);
    QVERIFY(client);
    // Set before the read starts, so the read is still asleep in the device when the server is
    // deleted.
    running.probe->readDelayMs = 500;

    // Differs from the expected ResultOk, so a read that set nothing cannot pass.
    Result result = ResultReserved;
    std::thread reader([&] { result = client->Read(0, 10, MakeFile("f.txt"))->result; });
    // Deleting the server before the read is inside the device would test nothing, so the test
    // waits for that first.
    QTRY_COMPARE(running.probe->inFlight.load(), 1);
    // Blocks until the read has left the device and only then deletes the device.
    running.server.reset();
    // The join also makes it correct to look at result, which the other thread writes.
    reader.join();

    QCOMPARE(running.probe->destroyed.load(), 1);
    QVERIFY(!running.probe->destroyedInCall);
    QCOMPARE(result, ResultOk);
}

void TestZuftService::deletingServerWaitsForWaitingHello()
{
    Running running = startServer(m_dir.filePath("hello-deleting"));
    QVERIFY(running.server);
    const FileWriterPrx writer = rawProxy<FileWriterPrx>(running, "ZuFileWriter");

    // Sent without waiting, so the hello is still pending while this thread goes on to delete the
    // server.
    const Ice::AsyncResultPtr hello = writer->begin_sayHello(1000);
    // Read after the hello on the same connection: once it is answered, the hello is the server's.
    writer->ice_ping();
    running.server.reset();
    QCOMPARE(running.probe->destroyed.load(), 1);
    // Answered before the server went (a hello cut off would fail here, also when sent again).
    writer->end_sayHello(hello);
}

void TestZuftService::waitingHellosHoldNoThread_data()
{
    QTest::addColumn<int>("connections");
    QTest::addColumn<int>("perConnection");
    QTest::addColumn<int>("refused");

    // The numbers come from the server's own caps, so the rows stay right when those change, as
    // long as one connection may hold at most 16.
    const int ofOne = ZuHelloTimer::MaxWaitingPerConnection;
    QTest::newRow("16 on one connection") << 1 << 16 << 16 - ofOne;
    // One connection more than would fill the total cap. If the caps were 4 and 64, 17 connections
    // would send 68 hellos and 4 would be refused.
    const int crowd = ZuHelloTimer::MaxWaiting / ofOne + 1;
    QTest::addRow("%d on each of %d connections", ofOne, crowd) << crowd << ofOne
                                                                << crowd * ofOne - ZuHelloTimer::MaxWaiting;
}

void TestZuftService::waitingHellosHoldNoThread()
{
    QFETCH(int, connections);
    QFETCH(int, perConnection);
    QFETCH(int, refused);

    const QString root = m_dir.filePath("hellos");
    QVERIFY(QDir().mkpath(root));
    QFile data(root + "/f.txt");
    QVERIFY(data.open(QIODevice::WriteOnly) && data.write("0123456789") == 10);
    data.close();
    Running running = startServer(root); // four threads in its pool
    QVERIFY(running.server);
    // Only the base for the proxies below, which differ from it in their connection.
    const FileWriterPrx writer = rawProxy<FileWriterPrx>(running, "ZuFileWriter");

    // The longest hellos there are, all sent before anything else is asked.
    std::vector<Ice::AsyncResultPtr> hellos;
    for (int c = 0; c < connections; ++c) {
        // Ice shares one connection among proxies to the same endpoint, so a separate connection
        // id is what makes each of these a peer of its own to the cap.
        const FileWriterPrx own = FileWriterPrx::uncheckedCast(writer->ice_connectionId("hello" + std::to_string(c)));
        for (int i = 0; i < perConnection; ++i)
            hellos.push_back(own->begin_sayHello(ZuFileWriter::MaxHelloDelayMs));
    }
    // Takes a member of AsyncResult, so one helper counts both the calls that are sent and those
    // that are completed.
    auto count = [&hellos](bool (Ice::AsyncResult::*state)() const) {
        return int(std::count_if(hellos.cbegin(), hellos.cend(), [state](const Ice::AsyncResultPtr &r) {
            return ((*r).*state)();
        }));
    };
    // The read below proves something only if all the hellos went out before it.
    QTRY_COMPARE_WITH_TIMEOUT(count(&Ice::AsyncResult::isSent), int(hellos.size()), 30000);

    // An honest read, and an honest hello without delay, are answered while they wait.
    std::unique_ptr<IFileClient> client = connect(running);
    QVERIFY(client);
    // A client whose call is not answered throws; caught here, the failure is reported with the
    // client's log.
    try {
        QCOMPARE(client->Read(0, 10, MakeFile("f.txt"))->result, ResultOk);
    } catch (const ZuFTException &) {
        QFAIL(qPrintable("the read was not answered: " + QString::fromStdString(client->getLog())));
    }
    // Its own connection id keeps it off a connection whose share is used up. Without a delay it
    // does not wait, so it passes even when the total cap is full.
    FileWriterPrx::uncheckedCast(writer->ice_connectionId("honest"))->sayHello(0);

    // Those past the caps are refused at once; the others are still waiting.
    QTRY_COMPARE(count(&Ice::AsyncResult::isCompleted), refused);
    std::vector<Ice::AsyncResultPtr> waiting;
    for (const Ice::AsyncResultPtr &hello : hellos) {
        // Ending a refused call throws at once, while ending a waiting one here would block for
        // its whole delay; those are kept for after the deletion.
        if (hello->isCompleted())
            QVERIFY_EXCEPTION_THROWN(Sender(hello)->end_sayHello(hello), Ice::UnknownException);
        else
            waiting.push_back(hello);
    }
    QCOMPARE(int(waiting.size()), int(hellos.size()) - refused);

    // Deleting the server answers every hello it took, after its delay.
    running.server.reset();
    // Throws if a hello was cut off instead of answered, which fails the test.
    for (const Ice::AsyncResultPtr &hello : waiting)
        Sender(hello)->end_sayHello(hello);
}

void TestZuftService::deliveryModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("works");

    QTest::newRow("two-way") << 0 << true;
    QTest::newRow("two-way secure") << 1 << true;
    // A value outside the known modes leaves the proxy as it was created, which is two-way.
    QTest::newRow("unknown: as made") << 8 << true;
    // A client can be made for these modes too, but calls that return a result fail in it.
    for (int mode = 2; mode <= 7; ++mode)
        QTest::addRow("mode %d", mode) << mode << false;
}

void TestZuftService::deliveryModes()
{
    QFETCH(int, mode);
    QFETCH(bool, works);

    Running running = startServer(m_dir.filePath("modes"));
    QVERIFY(running.server);
    std::unique_ptr<IFileClient> client = connect(running, DeliveryMode(mode));
    QVERIFY(client);
    const std::shared_ptr<File> file = MakeFile("a.txt");
    // The file does not exist, so false and ResultFail are real answers from the server. A call
    // that got no answer would throw instead.
    if (works) {
        QVERIFY(!client->IsBeginWrite(file));
        QCOMPARE(client->Read(0, 10, file)->result, ResultFail);
    } else {
        QVERIFY_EXCEPTION_THROWN(client->IsBeginWrite(file), ZuFTException);
        QVERIFY_EXCEPTION_THROWN(client->Read(0, 10, file), ZuFTException);
    }
}

void TestZuftService::unansweredCallFailsAfterTimeout_data()
{
    QTest::addColumn<bool>("silentListener");
    QTest::newRow("listener that never speaks Ice") << true;
    QTest::newRow("device that answers late") << false;
}

void TestZuftService::unansweredCallFailsAfterTimeout()
{
    QFETCH(bool, silentListener);
    const int timeoutMs = 300;

    Running running;
    // Stays in scope to the end, so the port keeps accepting while the client waits.
    QTcpServer silent; // accepts (in the kernel's backlog) and never answers
    if (silentListener) {
        // Fills in UDP and SSL ports that nobody listens on; the TCP port is replaced by the
        // listener's just below.
        FreePorts(running.tcpPort, running.udpPort, running.sslPort);
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        running.tcpPort = silent.serverPort();
    } else {
        running = startServer(m_dir.filePath("late"));
        QVERIFY(running.server);
        // Five times the client's time-out, so the answer surely comes too late.
        running.probe->readDelayMs = 1500;
    }
    std::unique_ptr<IFileClient> client = connect(running, DeliveryTwoway, timeoutMs);
    QVERIFY(client);

    QElapsedTimer timer;
    timer.start();
    try {
        client->Read(0, 10, MakeFile("a.txt"));
        QFAIL("the call did not fail");
    } catch (const ZuFTException &e) {
        // Both accessors give the same text for either cause, so callers cannot tell a silent
        // server from a slow one by it.
        QCOMPARE(QString::fromStdString(e.Message()), QStringLiteral("服务器问题"));
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("服务器问题"));
    }
    // The call failed (the late device would have answered it), not before its time-out; a
    // listener that never answers would hold it for ever without one.
    const qint64 elapsed = timer.elapsed();
    // Timers may fire a little early, so 50 ms are allowed: with a time-out of 300 the call must
    // have lasted 250.
    QVERIFY2(elapsed >= timeoutMs - 50, qPrintable(QString::number(elapsed)));
}

void TestZuftService::connectionNeverTakenIsMadeAgain()
{
    // A server whose queue of connections to accept was full when the client's last handshake
    // packet came has not taken the connection, though the client's side is made: the client
    // hears nothing until it gives that connection up. The call makes another within its time.
    const QString root = m_dir.filePath("untaken");
    QVERIFY(QDir().mkpath(root));
    QFile file(root + "/a.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("0123456789"), qint64(10));
    file.close();
    Running running = startServer(root);
    QVERIFY(running.server);
    // Stands between client and server, passing on to the server's TCP port what it does not hold
    // back.
    zutest::ZuTestTcpTap relay(quint16(running.tcpPort));
    // Set before Listen(), so the first connection cannot slip through unheld.
    relay.HoldFirst(1);
    QVERIFY(relay.Listen());
    // Plain TCP only: the secure endpoint refuses, as a port nobody listens on does.
    long unusedTcp = 0;
    long unusedUdp = 0;
    long closedSsl = 0;
    // Only the SSL port is used; the helper gives three at a time.
    FreePorts(unusedTcp, unusedUdp, closedSsl);
    // Not made through connect(), since the client must go to the relay's port and not to the
    // server's. The 3000 ms have to cover both the connection given up and the one that works.
    std::unique_ptr<IFileClient> client(ZuFileTransfer::CreateClient(
        "127.0.0.1", relay.ListeningPort(), running.udpPort, closedSsl, DeliveryTwoway, 3000));
    QVERIFY(client);

    std::shared_ptr<Buffer> buffer;
    try {
        buffer = client->Read(0, 10, MakeFile("a.txt"));
    } catch (const ZuFTException &e) {
        QFAIL(qPrintable(QString::fromStdString(e.Message())));
    }
    QVERIFY(buffer);
    QCOMPARE(buffer->result, ResultOk);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer->data.data()), int(buffer->data.size())),
             QByteArray("0123456789"));
    // One held and one made again: more would mean that the client keeps reconnecting, fewer that
    // the first was never held.
    QCOMPARE(relay.Connections(), 2);
}

void TestZuftService::withoutCertificates()
{
    QTemporaryDir empty;
    // The certificates are looked up below the working directory, so an empty folder hides them.
    QVERIFY(QDir::setCurrent(empty.path()));
    // A mark in this thread's copy; the failure in the other thread must leave it as it is.
    ZuFileTransfer::message = "untouched";

    // Each thread reads the failure of its own last call.
    std::string threadMessage;
    IFileClient *threadClient = nullptr;
    std::thread other([&] {
        // The plain mode fails as well, because the certificates are loaded whatever the mode. The
        // ports are never reached.
        threadClient = ZuFileTransfer::CreateClient("127.0.0.1", 1, 2, 3, DeliveryTwoway, 5000);
        // Copied inside the thread, because its own message ends with it.
        threadMessage = ZuFileTransfer::message;
    });
    other.join();
    QVERIFY(!threadClient);
    QVERIFY(QByteArray::fromStdString(threadMessage).endsWith("\r\n"));
    QVERIFY(threadMessage.size() > 2);
    QCOMPARE(QString::fromStdString(ZuFileTransfer::message), QStringLiteral("untouched"));

    auto probe = std::make_shared<TestDiskDevice::Probe>();
    auto device = std::make_unique<TestDiskDevice>(empty.path(), probe);
    long tcpPort, udpPort, sslPort;
    FreePorts(tcpPort, udpPort, sslPort);
    std::unique_ptr<IFileSever> server(ZuFileTransfer::CreateServer(
        "127.0.0.1", tcpPort, udpPort, sslPort, *device.release(), 2));
    // Set back before the checks that follow, since a failing one returns at once and the later
    // tests need their certificates.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QVERIFY(!server);
    // Either file may be the one named, so the check does not depend on which is loaded first.
    QVERIFY(ZuFileTransfer::message.find("s_rsa1024_pub.pem") != std::string::npos
            || ZuFileTransfer::message.find("cacert.pem") != std::string::npos);
    QCOMPARE(probe->destroyed.load(), 1);
}

void TestZuftService::clientOutlivesServer()
{
    Running running = startServer(m_dir.filePath("outlived"));
    QVERIFY(running.server);
    std::unique_ptr<IFileClient> client = connect(running, DeliveryTwoway, 1000);
    QVERIFY(client);
    // A first call that works makes the connection, so the next one meets a connection that was
    // lost and not one never made.
    QVERIFY(!client->IsBeginWrite(MakeFile("a.txt")));
    running.server.reset();
    QVERIFY_EXCEPTION_THROWN(client->IsBeginWrite(MakeFile("a.txt")), ZuFTException);
    client.reset(); // destroying the communicator after its server went away does not throw
}

void TestZuftService::asyncReadsAnswerOnceEach()
{
    // Every read handed to the client is answered exactly once: with its block while the client
    // lives, with its block or a failure when the client goes while reads wait to be sent or are
    // under way.
    const QString root = m_dir.filePath(QStringLiteral("async"));
    QVERIFY(QDir().mkpath(root));
    // 20 full blocks and a short one of 123 bytes, so reads at the end of the file are covered
    // too.
    QByteArray content(20 * Block + 123, Qt::Uninitialized);
    QRandomGenerator rng(20);
    for (char &c : content)
        c = char(rng.bounded(256));
    QFile data(root + QStringLiteral("/data.bin"));
    QVERIFY(data.open(QIODevice::WriteOnly) && data.write(content) == content.size());
    data.close();
    Running running = startServer(root);
    QVERIFY(running.server);
    const std::shared_ptr<File> file = MakeFile("data.bin");

    // Tally of the answers, filled by callbacks on the client's threads; the mutex guards all its
    // counters.
    struct Answers
    {
        std::mutex mutex;
        std::condition_variable changed;
        // Answers by offset. This works because readAll gives no two reads of a round the same
        // offset.
        std::map<std::int64_t, int> count;
        int answered = 0;
        int failed = 0;
        int wrong = 0;

        bool WaitFor(int reads)
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The condition is checked before waiting, so answers that came earlier are not
            // missed, and the 30 seconds turn a lost answer into a failure instead of a hang.
            return changed.wait_for(lock, std::chrono::seconds(30), [&] { return answered >= reads; });
        }
        // Counts offsets that were not answered exactly once. A read with no answer has no entry
        // here, so the check of answered has to go with it.
        int Twice()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return int(std::count_if(count.cbegin(), count.cend(), [](const auto &c) { return c.second != 1; }));
        }
    };
    auto readAll = [&](IAsyncReader &reader, const std::shared_ptr<Answers> &answers, int reads) {
        // Called once before the reads of a round.
        reader.Prepare();
        for (int i = 0; i < reads; ++i) {
            // The remainder picks the block and the quotient shifts it by some bytes: read 0
            // starts at 0, read 21 at 1, read 42 at 2. The largest offset for 400 reads is
            // 2048018, still inside the 2048123 bytes.
            const std::int64_t offset = std::int64_t(i % 21) * Block + i / 21;
            // The callback owns a share of the tally, so an answer arriving after the test has
            // returned still finds it.
            reader.ReadAsync(offset, Block, file, [answers, content, offset](std::shared_ptr<Buffer> buffer,
                                                                             std::exception_ptr error) {
                std::lock_guard<std::mutex> lock(answers->mutex);
                if (error || !buffer) {
                    ++answers->failed;
                } else {
                    // mid() stops at the end of the content, so the expected block is short
                    // exactly where the server's must be.
                    const QByteArray expected = content.mid(int(offset), Block);
                    if (buffer->offset != offset
                        || QByteArray(reinterpret_cast<const char *>(buffer->data.data()), int(buffer->data.size())) != expected)
                        ++answers->wrong;
                }
                ++answers->count[offset];
                ++answers->answered;
                // Comes after the counters are updated, under the same lock, so a waiting thread
                // sees the finished tally.
                answers->changed.notify_all();
            });
        }
    };

    std::unique_ptr<IFileClient> client = connect(running);
    QVERIFY(client);
    // A second interface of the same object: the pointer owns nothing and must not be used once
    // the client is gone.
    auto *reader = dynamic_cast<IAsyncReader *>(client.get());
    QVERIFY(reader);
    // The client notes when the first read's connection came up: after it was asked for.
    QCOMPARE(reader->ConnectedAt(), IAsyncReader::Clock::time_point());
    // Taken before the first read, as the lower bound for the time of the connection.
    const IAsyncReader::Clock::time_point asked = IAsyncReader::Clock::now();
    auto answers = std::make_shared<Answers>();
    readAll(*reader, answers, 21);
    QVERIFY(answers->WaitFor(21));
    // Polled, because the time may be noted a little later than the answers arrive.
    QTRY_VERIFY_WITH_TIMEOUT(reader->ConnectedAt() != IAsyncReader::Clock::time_point(), 10000);
    QVERIFY(reader->ConnectedAt() >= asked && reader->ConnectedAt() <= IAsyncReader::Clock::now());
    QCOMPARE(answers->answered, 21);
    QCOMPARE(answers->failed, 0);
    QCOMPARE(answers->wrong, 0);
    QCOMPARE(answers->Twice(), 0);

    // A fresh tally, so the first round's counts do not mix in.
    answers = std::make_shared<Answers>();
    readAll(*reader, answers, 400);
    // Goes while many of the 400 reads are still open; each of them must be answered all the same.
    client.reset();
    QVERIFY(answers->WaitFor(400));
    QCOMPARE(answers->answered, 400);
    // How many failed depends on timing, so that number is not checked; a block that did arrive
    // must still be right.
    QCOMPARE(answers->wrong, 0);
    QCOMPARE(answers->Twice(), 0);
}

// Gives the tests a QCoreApplication, whose events the Qt sockets and the QTRY macros need, but no
// display.
QTEST_GUILESS_MAIN(TestZuftService)
#include "tst_zuftservice.moc"
