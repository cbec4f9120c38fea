// Whom the updater trusts: an Ice file server only over IceSSL with a certificate of the
// installation's authority, an https server with a certificate the system or the installation
// vouches for, and plain HTTP only as unauthenticated (refused when ZuUpdater.ini says so).
#include "UpdaterFixture.h"
#include "ZuTestCerts.h"

#include <QTcpServer>
#include <QtTest>

using namespace updatertest;

class TestUpdaterTrust : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void iceGoesToTheSslPortOnly();
    void serverOfAnotherAuthorityIsRefused_data();
    void serverOfAnotherAuthorityIsRefused();
    void plainHttpIsUnauthenticated_data();
    void plainHttpIsUnauthenticated();
};

void TestUpdaterTrust::initTestCase()
{
    QString error;
    QVERIFY2(UpdaterFixture::PrepareProcess(&error), qPrintable(error));
}

// The configurations name a tcp port where a socket takes connections and never answers (Ice
// would try plain tcp first): the update goes through, and no connection ever came there.
void TestUpdaterTrust::iceGoesToTheSslPortOnly()
{
    UpdaterFixture fixture(Transport::Ice);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    QTcpServer trap;
    QVERIFY(trap.listen(QHostAddress::LocalHost));
    zuft::FileServerAddress address = fixture.IceServerAddress();
    address.tcpPort = trap.serverPort();
    fixture.SetPublishedIceAddress(address);
    qInfo("the file server's ssl port %ld; its tcp port as published: %ld (the trap)", address.sslPort,
          address.tcpPort);
    fixture.Install(InstalledRelease());
    fixture.Publish(PublishedRelease({File("a.txt", "new a", 2)}));

    QCOMPARE(fixture.Run(), 3);
    QVERIFY2(fixture.Log().contains("更新完成！"), qPrintable(fixture.Log()));
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("new a"));
    // The kernel queues a connection without accept: none came.
    QVERIFY(!trap.waitForNewConnection(0));
    QVERIFY(!trap.hasPendingConnections());
}

void TestUpdaterTrust::serverOfAnotherAuthorityIsRefused_data()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<QString>("reason");
    QTest::newRow("Ice file server") << int(Transport::Ice) << "certificate verification failed";
    QTest::newRow("https") << int(Transport::Https) << "SSL handshake failed";
}

// The installation's authority file is another one than that of the server's certificate (the
// client's own key pair is still one the server takes): the published configuration cannot be
// fetched, which ends the run at once with the reason in the log; nothing changes and no program
// starts.
void TestUpdaterTrust::serverOfAnotherAuthorityIsRefused()
{
    QFETCH(int, transport);
    QFETCH(QString, reason);

    UpdaterFixture fixture{Transport(transport)};
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    fixture.Publish(PublishedRelease({File("a.txt", "new a", 2)}));
    const QString other = fixture.Root() + "/other";
    QString error;
    QVERIFY2(zutest::MakeTestCerts(other, &error), qPrintable(error));
    QVERIFY(QFile::remove(fixture.InstallPath("certs/cacert.pem")));
    QVERIFY(QFile::copy(other + "/cacert.pem", fixture.InstallPath("certs/cacert.pem")));
    const QByteArray config = fixture.Installed("config.xml");

    QCOMPARE(fixture.Run(), 3);
    const QString log = fixture.Log();
    QVERIFY2(log.contains("web配置文件下载失败，结束更新"), qPrintable(log));
    QVERIFY2(log.contains(reason), qPrintable(log));
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("old a"));
    QCOMPARE(fixture.Installed("config.xml"), config);
    QVERIFY(!QFileInfo::exists(fixture.InstallPath("web_config.xml")));
    QVERIFY(fixture.Seen().isEmpty());
}

void TestUpdaterTrust::plainHttpIsUnauthenticated_data()
{
    QTest::addColumn<bool>("refuse");
    QTest::newRow("allowed") << false;
    QTest::newRow("refused by the settings") << true;
}

// Plain HTTP is logged as unauthenticated; with the setting, nothing is fetched and the program
// is started as it is.
void TestUpdaterTrust::plainHttpIsUnauthenticated()
{
    QFETCH(bool, refuse);

    UpdaterFixture fixture(Transport::Http);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    fixture.Publish(PublishedRelease({File("a.txt", "new a", 2)}));
    if (refuse) {
        QFile ini(fixture.InstallPath("ZuUpdater.ini"));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("[Security]\nrefusePlainHttp=true\n");
    }

    QCOMPARE(fixture.Run(), 3);
    const QString log = fixture.Log();
    QVERIFY2(log.contains(QStringLiteral("the transfer url %1 is not https: what comes through it is unauthenticated")
                              .arg(fixture.Nginx().BaseUrl())),
             qPrintable(log));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.Seen(), QStringList{"1"}, 20000);
    if (!refuse) {
        QCOMPARE(fixture.Installed("a.txt"), QByteArray("new a"));
        return;
    }
    QVERIFY2(log.contains("unauthenticated transfers are refused") && log.contains("web配置下载失败！"), qPrintable(log));
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("old a"));
    QVERIFY(fixture.Nginx().AccessLog().isEmpty());
}

QTEST_GUILESS_MAIN(TestUpdaterTrust)
#include "tst_updater_trust.moc"
