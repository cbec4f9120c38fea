/*
 * Drives the HTTP, Ice, FTP and local disk transfers against a temporary folder in which root
 * stands for the client side and remote or web for the server side. A test gives a transfer its
 * address and a folder helper, calls Initialize with the caller's listeners, then asks for files;
 * true from DownloadFile or UploadFile over the network means accepted, so the listener is polled
 * for the outcome. The disk copy is done when the call returns. The working directory and the
 * count of live forwarders are shared by the whole process, so init and cleanup bracket each test
 * around them.
 */
#include "DeployerTestSupport.h"
#include "DiskFileDevice.h"
#include "ProjectnameCastDiskFileDevice.h"
#include "TransferTestSupport.h"
#include "ZuDiskFileTransfer.h"
#include "ZuForwardingTransListener.h"
#include "ZuFtpFileTransfer.h"
#include "ZuHttpFileTransfer.h"
#include "ZuIceFileTransfer.h"
#include "ZuTestCerts.h"
#include "ZuTestLogCapture.h"
#include "ZuTestNginx.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// The transfer kinds on loopback: HTTP through nginx, Ice through the suite's file server, and
// the local copy; where files land, what the caller's listener hears, and who owns what.
using namespace zudeployer;
using deployertest::CallerListener;
using deployertest::FixedServerAddress;
using deployertest::FolderTransferHelper;
using deployertest::ReadFile;
using deployertest::WriteFile;

namespace {

// The pair the publisher's file server shows (scripts/make-certs.sh).
const QString Publisher = QStringLiteral("publisher");

// Gives back a transfer that has its address but is not initialized yet. Callers pass a freshly
// allocated upload transfer and never delete it themselves; with nullptr the transfer has no way
// to upload and UploadFile answers false.
std::unique_ptr<ZuHttpFileTransfer> Http(const QString &url, ZuIFileTransfer *upload = nullptr)
{
    auto http = std::make_unique<ZuHttpFileTransfer>();
    http->SetServerAddress(FixedServerAddress(url));
    http->setUploadTransfer(upload);
    return http;
}

} // namespace

class TestDeployerTransfers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void serverNamesMapToLocalNames_data();
    void serverNamesMapToLocalNames();
    void nothingMovesBeforeInitialize();
    void copiesKeepTheirValues();

    void httpDownloadLandsUnderItsOwnName();
    void callerListenersStayTheCallers();
    void httpUploadGoesThroughItsUploadTransfer();
    void iceTransferTakesTheDefaultServer();
    void iceTransferGoesOverSslOnly();
    void iceServerOtherThanThePublisherIsRefused_data();
    void iceServerOtherThanThePublisherIsRefused();
    void localCopyReplacesAndReports();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Replaced in init, which removes the folder of the test before. It therefore still exists
    // while cleanup runs.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Also handed by address to EnterIceFolder, which changes the working directory; cleanup goes
    // back to the folder named here.
    QString m_oldCurrent;
};

void TestDeployerTransfers::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_oldCurrent = QDir::currentPath();
}

void TestDeployerTransfers::cleanup()
{
    // The working directory belongs to the process. Without this step a test that entered its ice
    // or client folder would leave the next one standing in a folder that init is about to delete.
    QDir::setCurrent(m_oldCurrent);
    // QtTest calls cleanup after the test function has returned, so its local transfers are
    // already destroyed. A forwarder still counted here was leaked by that test, even if the
    // test's own checks passed.
    QCOMPARE(ZuForwardingTransListener::LiveCount(), 0);
}

// An empty local column means that the device must give no path for the name.
void TestDeployerTransfers::serverNamesMapToLocalNames_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("local");
    // The leading p/ and the trailing .xml both go: p/a/b.txt.xml becomes a/b.txt.
    QTest::newRow("project and suffix") << "p" << "p/a/b.txt.xml" << "a/b.txt";
    QTest::newRow("no project") << "" << "a/b.txt.xml" << "a/b.txt";
    QTest::newRow("no prefix") << "p" << "a/b.txt.xml" << "a/b.txt";
    QTest::newRow("letter case of the suffix counts") << "p" << "p/a/b.txt.XML" << "a/b.txt.XML";
    // P does not match p, so the first folder is kept as an ordinary one while the suffix still
    // goes: p/a.xml becomes p/a.
    QTest::newRow("letter case of the project counts") << "P" << "p/a.xml" << "p/a";
    // The name does not end in .xml, so the suffix stays although the project is taken off.
    QTest::newRow("temporary file") << "p" << "p/a.xml.zuupload" << "a.xml.zuupload";
    // The check has to look at what is left after the project is removed: here ../x.xml, in the
    // next row /etc/x.xml, both of which would leave the root.
    QTest::newRow("climbs out after the project") << "p" << "p/../x.xml" << "";
    QTest::newRow("absolute after the project") << "p" << "p//etc/x.xml" << "";
    QTest::newRow("through a link out") << "p" << "p/out/x.xml" << "";
}

void TestDeployerTransfers::serverNamesMapToLocalNames()
{
    QFETCH(QString, project);
    QFETCH(QString, name);
    QFETCH(QString, local);
    QVERIFY(QDir().mkpath(path("root")));
    // The link's target is never created, so the device has to refuse a name that passes through a
    // dangling link too. The root folder must exist first, or the link could not be made.
    QVERIFY(QFile::link(path("outside"), path("root/out")));
    const ProjectnameCastDiskFileDevice device(project, path("root"));
    // A null QString equals an empty one in this comparison, so either form counts as a refusal.
    QCOMPARE(device.GetFileDiskPath(name), local.isEmpty() ? QString() : path("root") + "/" + local);
}

void TestDeployerTransfers::nothingMovesBeforeInitialize()
{
    QVERIFY(WriteFile(path("root/a.txt"), "a"));
    // For the disk transfer the host field of the address is the destination folder, and the ports
    // play no part.
    const FolderTransferHelper helper(path("root"), "p", zuft::FileServerAddress(path("remote"), 0, 0, 0));
    QVERIFY(!ZuIceFileTransfer().DownloadFile("a.txt", helper));
    QVERIFY(!ZuIceFileTransfer().UploadFile("a.txt", helper));
    QVERIFY(!Http("http://127.0.0.1:1")->DownloadFile("a.txt", helper));
    QVERIFY(!ZuDiskFileTransfer().UploadFile("a.txt", helper));
    ZuFtpFileTransfer ftp;
    // The FTP kind refuses both directions even after Initialize and does not count as running.
    ftp.Initialize(helper, nullptr, nullptr);
    QVERIFY(!ftp.DownloadFile("a.txt", helper) && !ftp.UploadFile("a.txt", helper) && !ftp.IsRunning());
    // The refused disk upload must stop before it creates its destination folder.
    QVERIFY(!QFileInfo::exists(path("remote")));
}

// Clone hands the caller a new object behind the base pointer. The casts serve as a check as well:
// a copy of the wrong kind would give null.
void TestDeployerTransfers::copiesKeepTheirValues()
{
    const auto plain = Http("http://h");
    std::unique_ptr<ZuIFileTransfer> plainCopy(plain->Clone());
    QCOMPARE(dynamic_cast<ZuHttpFileTransfer *>(plainCopy.get())->getUrl(), QString("http://h"));
    QVERIFY(!dynamic_cast<ZuHttpFileTransfer *>(plainCopy.get())->getUploadTranfer());

    auto *ice = new ZuIceFileTransfer();
    ice->SetServerAddress(FixedServerAddress("ice.example"));
    const auto withUpload = Http("https://h", ice);
    std::unique_ptr<ZuIFileTransfer> copy(withUpload->Clone());
    const auto *copyOfHttp = dynamic_cast<ZuHttpFileTransfer *>(copy.get());
    const auto *upload = dynamic_cast<ZuIceFileTransfer *>(copyOfHttp->getUploadTranfer());
    // The nested upload transfer is copied as well, not shared, so the copy and its source can be
    // destroyed independently.
    QVERIFY(upload && upload != ice);
    QCOMPARE(upload->GetFileServerAddress().host, QString("ice.example"));

    ZuDiskFileTransfer disk;
    disk.Initialize(FolderTransferHelper(path("root"), "", zuft::FileServerAddress(path("remote"), 0, 0, 0)), nullptr,
                    nullptr);
    // The disk transfer learns its destination from the helper's default server during Initialize.
    QCOMPARE(disk.getDestDiskPath(), path("remote"));
    std::unique_ptr<ZuIFileTransfer> diskCopy(disk.Clone());
    // That destination belongs to the initialized state, not to the configured values, so a clone
    // starts without it and needs its own Initialize.
    QVERIFY(dynamic_cast<ZuDiskFileTransfer *>(diskCopy.get())->getDestDiskPath().isEmpty());
}

// a/b.txt of project p is fetched from <url>/p/a/b.txt.xml and lands at root/a/b.txt.
void TestDeployerTransfers::httpDownloadLandsUnderItsOwnName()
{
    const QByteArray content = fttest::RandomBytes(250000, 7);
    QVERIFY(WriteFile(path("web/p/a/b.txt.xml"), content));
    zutest::ZuTestNginx nginx;
    QString error;
    QVERIFY2(nginx.Start(path("web"), QString(), &error), qPrintable(error));

    // Declared before the transfer, so it is destroyed after it and stays valid for as long as the
    // transfer can report.
    CallerListener listener;
    const auto http = Http(nginx.BaseUrl());
    const FolderTransferHelper helper(path("root"), "p");
    http->Initialize(helper, nullptr, &listener);
    QVERIFY(http->IsRunning());
    QVERIFY(http->DownloadFile("a/b.txt", helper));
    // The download goes on after the call has returned. The macro keeps the event loop running
    // while it waits, for at most 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(listener.Finished(), 1, 20000);
    QCOMPARE(ReadFile(path("root/a/b.txt")), content);
    // Reports carry the name used on the server, with project and suffix, not the local name that
    // was asked for.
    QCOMPARE(listener.Reports().last().path, QString("p/a/b.txt.xml"));
    QCOMPARE(listener.Reports().last().done, qint64(content.size()));
    QCOMPARE(nginx.Requests("GET").first().section(' ', 1, 1), QString("/p/a/b.txt.xml"));
    http->EndTransfer();
    QVERIFY(!http->IsRunning());
    // An ended transfer refuses work just as one that was never initialized does, although the
    // server is still up.
    QVERIFY(!http->DownloadFile("a/b.txt", helper));
}

// The engine deletes what the transfers gave it (one forwarder per listener and manager), never
// the caller's listeners, which hear every report and outlive the transfer.
void TestDeployerTransfers::callerListenersStayTheCallers()
{
    QVERIFY(WriteFile(path("web/one.txt.xml"), "one"));
    QVERIFY(WriteFile(path("web/two.txt.xml"), "two"));
    zutest::ZuTestNginx nginx;
    QString error;
    QVERIFY2(nginx.Start(path("web"), QString(), &error), qPrintable(error));
    // With an empty project the server name gets the suffix alone: one.txt is fetched as
    // one.txt.xml.
    const FolderTransferHelper helper(path("root"), "");
    CallerListener uploads;
    CallerListener downloads;
    {
        auto *ice = new ZuIceFileTransfer();
        ice->SetServerAddress(FixedServerAddress("127.0.0.1"));
        const auto http = Http(nginx.BaseUrl(), ice);
        http->Initialize(helper, &uploads, &downloads);
        // Two listeners but three forwarders: initializing the HTTP transfer also starts the Ice
        // transfer nested in it, which registers forwarders with a manager of its own.
        QCOMPARE(ZuForwardingTransListener::LiveCount(), 3);
        http->Initialize(helper, &uploads, &downloads); // running: nothing new
        // Registering again would raise this count and make one download be reported more than
        // once.
        QCOMPARE(ZuForwardingTransListener::LiveCount(), 3);
        QVERIFY(http->DownloadFile("one.txt", helper));
        QTRY_COMPARE_WITH_TIMEOUT(downloads.Finished(), 1, 20000);
        http->EndTransfer();
        QCOMPARE(ZuForwardingTransListener::LiveCount(), 0);
        QVERIFY(!http->IsRunning());

        // Started again after its end, and destroyed while it runs.
        http->Initialize(helper, &uploads, &downloads);
        // An ended transfer can be initialized again with the same listeners. The block then
        // closes without EndTransfer, which leaves the clearing up to the destructor.
        QVERIFY(http->DownloadFile("two.txt", helper));
        // The listener counts across both runs, so the second download brings it to 2.
        QTRY_COMPARE_WITH_TIMEOUT(downloads.Finished(), 2, 20000);
    }
    QCOMPARE(ZuForwardingTransListener::LiveCount(), 0);
    QCOMPARE(downloads.Failed(), 0);
    // The upload listener was registered all along, yet downloads must not reach it.
    QVERIFY(uploads.Reports().isEmpty());
    QCOMPARE(ReadFile(path("root/two.txt")), QByteArray("two"));
    // The caller's listeners are alive and still work.
    downloads.OnFileTransfer(std::make_shared<zuft::File>("", "x", 0, ""), 0, 0, true, false);
    // The direct call counts as one more finish: two downloads and this one make 3.
    QCOMPARE(downloads.Finished(), 3);
}

void TestDeployerTransfers::httpUploadGoesThroughItsUploadTransfer()
{
    QVERIFY(WriteFile(path("root/up/u.txt"), "up"));
    const FolderTransferHelper helper(path("root"), "p", zuft::FileServerAddress(path("remote"), 0, 0, 0));
    CallerListener uploads;
    // No server is needed at this address, because an upload is passed to the nested transfer and
    // never reaches the HTTP side.
    const auto http = Http("http://127.0.0.1:1", new ZuDiskFileTransfer());
    http->Initialize(helper, &uploads, nullptr);
    QVERIFY(http->UploadFile("up/u.txt", helper));
    // The disk transfer has finished when UploadFile returns, so no polling is needed. It stores
    // the file under its plain name.
    QCOMPARE(ReadFile(path("remote/up/u.txt")), QByteArray("up"));
    QCOMPARE(uploads.Finished(), 1);
    // The report still uses the server form of the name, although the disk copy has neither the
    // project folder nor the suffix.
    QCOMPARE(uploads.Reports().first().path, QString("p/up/u.txt.xml"));
    QVERIFY(!Http("http://127.0.0.1:1")->UploadFile("up/u.txt", helper));
}

// Without a host the transfer uses the helper's default server, with its ports.
void TestDeployerTransfers::iceTransferTakesTheDefaultServer()
{
    QString error;
    // Must come before the server and the transfer are made: certificates are looked up in certs
    // under the working directory.
    QVERIFY2(fttest::EnterIceFolder(path("ice"), &m_oldCurrent, &error), qPrintable(error));
    const QByteArray content = fttest::RandomBytes(150000, 3);
    // The server's device maps no names, so the file has to lie under its full server name.
    QVERIFY(WriteFile(path("remote/p/a/b.txt.xml"), content));
    QVERIFY(WriteFile(path("root/up.txt"), "up"));
    // Filled in by StartIceServer with the ports the server really got. The helper below passes it
    // on as the default server.
    zuft::FileServerAddress address;
    const std::unique_ptr<zuft::IFileSever> server(fttest::StartIceServer(
        [&] { return new zuft::DiskFileDevice(path("remote")); }, &address, 4, Publisher));
    // A null server means that the start failed; the static message then holds the reason.
    QVERIFY2(server, zuft::ZuFileTransfer::message.c_str());

    CallerListener uploads;
    CallerListener downloads;
    ZuIceFileTransfer ice;
    const FolderTransferHelper helper(path("root"), "p", address);
    ice.Initialize(helper, &uploads, &downloads);
    QCOMPARE(ice.GetFileServerAddress().tcpPort, address.tcpPort);
    QCOMPARE(ice.GetFileServerAddress().sslPort, address.sslPort);
    // Both requests are open at the same time and may finish in either order, so each listener is
    // polled on its own.
    QVERIFY(ice.DownloadFile("a/b.txt", helper));
    QVERIFY(ice.UploadFile("up.txt", helper));
    QTRY_COMPARE_WITH_TIMEOUT(downloads.Finished(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(uploads.Finished(), 1, 20000);
    QCOMPARE(ReadFile(path("root/a/b.txt")), content);
    // Unlike the disk copy, an Ice upload is stored under the server name: up.txt becomes
    // p/up.txt.xml.
    QCOMPARE(ReadFile(path("remote/p/up.txt.xml")), QByteArray("up"));
    QCOMPARE(downloads.Reports().last().path, QString("p/a/b.txt.xml"));
    ice.EndTransfer();
}

// Both directions reach the server on its ssl port only: the record's tcp port leads to a socket
// that takes connections and never answers, which Ice would pick first over plain tcp.
void TestDeployerTransfers::iceTransferGoesOverSslOnly()
{
    QString error;
    QVERIFY2(fttest::EnterIceFolder(path("ice"), &m_oldCurrent, &error), qPrintable(error));
    QVERIFY(WriteFile(path("remote/a.txt.xml"), fttest::RandomBytes(300000, 5)));
    QVERIFY(WriteFile(path("root/up.txt"), "up"));
    zuft::FileServerAddress address;
    const std::unique_ptr<zuft::IFileSever> server(
        fttest::StartIceServer([&] { return new zuft::DiskFileDevice(path("remote")); }, &address, 4, Publisher));
    QVERIFY2(server, zuft::ZuFileTransfer::message.c_str());
    // Listens on a free port and never accepts explicitly, so a client that chose tcp would hang
    // here until the polls below time out.
    QTcpServer trap;
    QVERIFY(trap.listen(QHostAddress::LocalHost));

    CallerListener uploads;
    CallerListener downloads;
    ZuIceFileTransfer ice;
    // A mixed record: the udp and ssl ports are the real server's, the tcp port is the trap's.
    ice.SetServerAddress(FixedServerAddress(
        zuft::FileServerAddress(QStringLiteral("127.0.0.1"), trap.serverPort(), address.udpPort, address.sslPort)));
    const FolderTransferHelper helper(path("root"), "");
    ice.Initialize(helper, &uploads, &downloads);
    QVERIFY(ice.DownloadFile("a.txt", helper));
    QVERIFY(ice.UploadFile("up.txt", helper));
    QTRY_COMPARE_WITH_TIMEOUT(downloads.Finished(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(uploads.Finished(), 1, 20000);
    // Ending the transfer first ensures that no late connection can arrive after the trap has been
    // checked.
    ice.EndTransfer();
    QCOMPARE(ReadFile(path("root/a.txt")), ReadFile(path("remote/a.txt.xml")));
    QCOMPARE(ReadFile(path("remote/up.txt.xml")), QByteArray("up"));
    QCOMPARE(downloads.Failed() + uploads.Failed(), 0);
    // The kernel takes a connection into the queue without accept: none came.
    QVERIFY(!trap.waitForNewConnection(0));
    // The polls above run the event loop, where the trap may already have taken a connection off
    // the queue. Such a connection shows up here and not in the wait before.
    QVERIFY(!trap.hasPendingConnections());
}

// The pair is what the server shows, host is where it listens, and reason is a piece of text that
// the logged error must contain.
void TestDeployerTransfers::iceServerOtherThanThePublisherIsRefused_data()
{
    QTest::addColumn<QString>("pair");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("otherAuthority");
    QTest::addColumn<QString>("reason");
    // These pairs come from the right authority, so they pass the chain check and are turned down
    // later because of their subject.
    const QString untrusted = "rejected by trust manager";
    QTest::newRow("another authority") << Publisher << "127.0.0.1" << true << "certificate verification failed";
    QTest::newRow("the farm router's pair") << "router" << "127.0.0.1" << false << untrusted;
    QTest::newRow("the suite's server pair") << "s_rsa1024" << "127.0.0.1" << false << untrusted;
    QTest::newRow("the publisher's pair for another host") << Publisher << "127.0.0.2" << false << "IP address mismatch";
}

// Only the publisher's certificate for the host dialled is taken. A server showing another pair
// is never used: one of another authority (the client's authority file is of that other one, its
// own key pair still one the server takes), one of the same authority made for another subject
// (the farm router's, the suite's servers') or the publisher's made for another host (the server
// is dialled at 127.0.0.2, the pair names 127.0.0.1 and localhost). Every attempt fails with
// Ice's reason in the log, and nothing is written.
void TestDeployerTransfers::iceServerOtherThanThePublisherIsRefused()
{
    QFETCH(QString, pair);
    QFETCH(QString, host);
    QFETCH(bool, otherAuthority);
    QFETCH(QString, reason);

    QString error;
    QVERIFY2(fttest::EnterIceFolder(path("ice"), &m_oldCurrent, &error), qPrintable(error));
    QVERIFY(WriteFile(path("remote/a.txt.xml"), "remote a"));
    zuft::FileServerAddress address;
    const std::unique_ptr<zuft::IFileSever> server(
        fttest::StartIceServer([&] { return new zuft::DiskFileDevice(path("remote")); }, &address, 4, pair, host));
    QVERIFY2(server, zuft::ZuFileTransfer::message.c_str());
    if (otherAuthority) {
        // Makes a complete second set of certificates with its own authority. Just its authority
        // file is used.
        QVERIFY2(zutest::MakeTestCerts(path("other/authority"), &error), qPrintable(error));
        QDir().mkpath(path("client/certs"));
        QVERIFY(QFile::copy(path("other/authority/cacert.pem"), path("client/certs/cacert.pem")));
        // The client keeps the key pair that the server accepts. Otherwise the server could be the
        // one to refuse, and the test would not show the client's own decision.
        for (const char *name : {"c_rsa1024_pub.pem", "c_rsa1024_priv.pem"})
            QVERIFY(QFile::copy(path("ice/certs/") + name, path("client/certs/") + name));
        // The server has started by now, so this changes the authority for the transfer made below
        // alone.
        QVERIFY(QDir::setCurrent(path("client")));
    }

    const zutest::ZuTestLogCapture log;
    CallerListener downloads;
    {
        ZuIceFileTransfer ice;
        ice.SetServerAddress(FixedServerAddress(address));
        const FolderTransferHelper helper(path("root"), "");
        ice.Initialize(helper, nullptr, &downloads);
        // True although the server will be refused: the request is accepted first, and the failure
        // arrives later through the listener.
        QVERIFY(ice.DownloadFile("a.txt", helper));
        // At least one, because a further attempt may fail before the poll looks.
        QTRY_VERIFY_WITH_TIMEOUT(downloads.Failed() >= 1, 20000);
    }
    // The transfer is gone at this point, so no later report or write can change what is checked
    // from here on.
    QCOMPARE(downloads.Finished(), 0);
    QVERIFY(!QFileInfo::exists(path("root/a.txt")));
    // With nothing logged, value(0) gives an empty string, and the check below fails with a
    // message instead of reading past the end.
    const QString refusal = log.messages(zulog::KindError).filter("IceSSL transfer").value(0);
    QVERIFY2(refusal.contains(QStringLiteral("ssl port %1").arg(address.sslPort)) && refusal.contains("a.txt.xml")
                 && refusal.contains("CN=ZuPublisher") && refusal.contains(reason),
             qPrintable(refusal));
}

// The local copy replaces what is there (a second run works as the first) and reports at once;
// a failed copy reports nothing and leaves the target as it was.
void TestDeployerTransfers::localCopyReplacesAndReports()
{
    QVERIFY(WriteFile(path("remote/a/b.txt"), "new"));
    // Longer than the new content, 11 bytes against 3, so a copy that wrote over the old file
    // without cutting it would leave a tail behind.
    QVERIFY(WriteFile(path("root/a/b.txt"), "old content"));
    const FolderTransferHelper helper(path("root"), "p", zuft::FileServerAddress(path("remote"), 0, 0, 0));
    CallerListener uploads;
    CallerListener downloads;
    ZuDiskFileTransfer disk;
    disk.Initialize(helper, &uploads, &downloads);
    // The disk copy works inside the call and has nothing in the background, so it does not count
    // as running even after Initialize.
    QVERIFY(!disk.IsRunning());
    for (int run = 1; run <= 2; ++run) {
        QVERIFY(disk.DownloadFile("a/b.txt", helper));
        QCOMPARE(ReadFile(path("root/a/b.txt")), QByteArray("new"));
        // The count equals the run number right after the call, which shows one finish per copy,
        // reported before DownloadFile returns.
        QCOMPARE(downloads.Finished(), run);
    }
    const CallerListener::Report report = downloads.Reports().last();
    QCOMPARE(report.path, QString("p/a/b.txt.xml"));
    QCOMPARE(report.total, qint64(3));
    QCOMPARE(report.done, qint64(3));

    QVERIFY(WriteFile(path("root/kept.txt"), "kept"));
    // There is no kept.txt under remote yet, so the copy fails. The target must not be removed
    // before the source is known to be readable.
    QVERIFY(!disk.DownloadFile("kept.txt", helper));
    QCOMPARE(ReadFile(path("root/kept.txt")), QByteArray("kept"));
    QCOMPARE(downloads.Reports().size(), 2);

    // The same name now goes the other way and creates the file that the failed download did not
    // find.
    QVERIFY(disk.UploadFile("kept.txt", helper));
    QCOMPARE(ReadFile(path("remote/kept.txt")), QByteArray("kept"));
    QCOMPARE(uploads.Finished(), 1);

    disk.EndTransfer();
    // The source still exists and was copied twice above, so the refusal comes from the ended
    // state alone.
    QVERIFY(!disk.DownloadFile("a/b.txt", helper));
    QCOMPARE(downloads.Reports().size(), 2);
}

// A core application is enough: the transfers need an event loop but no display.
QTEST_GUILESS_MAIN(TestDeployerTransfers)
#include "tst_deployer_transfers.moc"
