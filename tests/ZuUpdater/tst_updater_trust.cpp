// Whom the updater trusts: the publisher's file server only, over IceSSL or https, showing the
// publisher's own certificate (of the installation's authority, with the publisher's subject,
// made for the host dialled), and plain HTTP only when the installation allows it explicitly.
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
    void onlyThePublishersServerIsTaken_data();
    void onlyThePublishersServerIsTaken();
    void plainHttpOnlyWhenAllowed_data();
    void plainHttpOnlyWhenAllowed();
    void publicationCannotTurnToPlainHttp();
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

void TestUpdaterTrust::onlyThePublishersServerIsTaken_data()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<QString>("pair");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("otherAuthority");
    QTest::addColumn<QString>("reason"); // empty: the update goes through

    const QString handshake = "SSL handshake failed";
    const QString untrusted = "rejected by trust manager";
    for (const Transport transport : {Transport::Ice, Transport::Https}) {
        const bool ice = transport == Transport::Ice;
        const char *name = ice ? "Ice" : "https";
        QTest::addRow("%s: the publisher's pair", name) << int(transport) << "publisher" << "127.0.0.1" << false
                                                         << QString();
        QTest::addRow("%s: another authority", name) << int(transport) << "publisher" << "127.0.0.1" << true
                                                      << (ice ? "certificate verification failed" : handshake);
        // Over https the log names the certificate refused.
        QTest::addRow("%s: the farm router's pair", name)
            << int(transport) << "router" << "127.0.0.1" << false
            << (ice ? untrusted : handshake + ": Unknown error (certificate of \"ZuTilloraRouter\")");
        QTest::addRow("%s: the suite's server pair", name)
            << int(transport) << "s_rsa1024" << "127.0.0.1" << false << (ice ? untrusted : handshake + ": Unknown error (certificate of");
        // Served at 127.0.0.2 with the publisher's pair, which names 127.0.0.1 and localhost.
        QTest::addRow("%s: the publisher's pair for another host", name)
            << int(transport) << "publisher" << "127.0.0.2" << false << (ice ? "IP address mismatch" : handshake);
    }
}

// The file server shows the pair named, on the host named (the configurations name that host).
// Any pair but the publisher's for that host, or a server of another authority than the
// installation's (its authority files are those of a second set, the client's own pair still one
// the server takes): the published configuration cannot be fetched, which ends the run at once
// with the reason in the log; nothing changes and no program starts.
void TestUpdaterTrust::onlyThePublishersServerIsTaken()
{
    QFETCH(int, transport);
    QFETCH(QString, pair);
    QFETCH(QString, host);
    QFETCH(bool, otherAuthority);
    QFETCH(QString, reason);

    ServedBy servedBy;
    servedBy.pair = pair;
    servedBy.host = host;
    UpdaterFixture fixture(Transport(transport), QString(), servedBy);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    fixture.Publish(PublishedRelease({File("a.txt", "new a", 2)}));
    if (otherAuthority) {
        const QString other = fixture.Root() + "/other";
        QString error;
        QVERIFY2(zutest::MakeTestCerts(other, &error), qPrintable(error));
        for (const QString &name : {QStringLiteral("cacert.pem"), QStringLiteral("publisher_cacert.pem")}) {
            QVERIFY(QFile::remove(fixture.InstallPath("certs/" + name)));
            QVERIFY(QFile::copy(other + "/" + name, fixture.InstallPath("certs/" + name)));
        }
    }
    const QByteArray config = fixture.Installed("config.xml");

    QCOMPARE(fixture.Run(), 3);
    const QString log = fixture.Log();
    if (reason.isEmpty()) {
        QVERIFY2(log.contains("更新完成！"), qPrintable(log));
        QCOMPARE(fixture.Installed("a.txt"), QByteArray("new a"));
        QTRY_COMPARE_WITH_TIMEOUT(fixture.Seen(), QStringList{"1"}, 20000);
        return;
    }
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("old a"));
    QCOMPARE(fixture.Installed("config.xml"), config);
    QVERIFY2(log.contains("web配置文件下载失败，结束更新"), qPrintable(log));
    QVERIFY2(log.contains(reason), qPrintable(log));
    QVERIFY(!QFileInfo::exists(fixture.InstallPath("web_config.xml")));
    QVERIFY(fixture.Seen().isEmpty());
}

void TestUpdaterTrust::plainHttpOnlyWhenAllowed_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("a fresh installation") << QByteArray() << false;
    QTest::newRow("allowed") << QByteArray("[Security]\nallowPlainHttp=true\n") << true;
    QTest::newRow("anything but true") << QByteArray("[Security]\nallowPlainHttp=yes\n") << false;
    QTest::newRow("an older installation's refusePlainHttp=false") << QByteArray("[Security]\nrefusePlainHttp=false\n")
                                                                   << false;
    QTest::newRow("allowed and refused") << QByteArray("[Security]\nallowPlainHttp=true\nrefusePlainHttp=true\n")
                                         << false;
}

// A publication over plain http is taken only where the installation's settings allow it in so
// many words; otherwise one log line says why it is refused, nothing is fetched or installed, and
// the program is started as it is.
void TestUpdaterTrust::plainHttpOnlyWhenAllowed()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, allowed);

    UpdaterFixture fixture(Transport::Http);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.WriteIni(settings);
    fixture.Install(InstalledRelease());
    fixture.Publish(PublishedRelease({File("a.txt", "new a", 2)}));
    const QByteArray config = fixture.Installed("config.xml");

    QCOMPARE(fixture.Run(), 3);
    const QString log = fixture.Log();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.Seen(), QStringList{"1"}, 20000);
    const QString url = fixture.Nginx().BaseUrl();
    if (allowed) {
        QVERIFY2(log.contains(QStringLiteral("the transfer url %1 is not https: what comes through it is unauthenticated")
                                  .arg(url)),
                 qPrintable(log));
        QCOMPARE(fixture.Installed("a.txt"), QByteArray("new a"));
        return;
    }
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("old a"));
    QCOMPARE(fixture.Installed("config.xml"), config);
    QVERIFY(!QFileInfo::exists(fixture.InstallPath("web_config.xml")));
    QVERIFY(fixture.Nginx().AccessLog().isEmpty());
    const QStringList refusals = log.split('\n').filter(QStringLiteral("the transfer url %1 is not https and is refused").arg(url));
    QVERIFY2(refusals.size() == 1 && refusals.first().contains("allowPlainHttp=true"), qPrintable(log));
    QVERIFY2(log.contains("web配置下载失败！"), qPrintable(log));
}

// The installation fetches its publication over https; the publication names a plain http url for
// its files: not one is fetched, nothing is installed.
void TestUpdaterTrust::publicationCannotTurnToPlainHttp()
{
    UpdaterFixture fixture(Transport::Https);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    fixture.Publish(PublishedRelease({File("a.txt", "new a", 2)}));
    QFile web(fixture.PublishedPath("web_config.xml"));
    QVERIFY(web.open(QIODevice::ReadOnly));
    QByteArray text = web.readAll();
    web.close();
    const QByteArray https = "https://127.0.0.1:";
    const int at = text.indexOf(https);
    QVERIFY(at > 0);
    text.replace(at, text.indexOf('"', at) - at, fixture.Nginx().BaseUrl().toUtf8());
    QVERIFY(web.open(QIODevice::WriteOnly | QIODevice::Truncate));
    web.write(text);
    web.close();

    QCOMPARE(fixture.Run(), 3);
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("old a"));
    const QString log = fixture.Log();
    QVERIFY2(log.contains(QStringLiteral("the transfer url %1 is not https and is refused").arg(fixture.Nginx().BaseUrl()))
                 && log.contains("更新文件下载失败！"),
             qPrintable(log));
    // Over the plain port, nothing.
    QVERIFY2(fixture.Nginx().AccessLog().filter("a.txt").isEmpty(), qPrintable(fixture.Nginx().AccessLog().join('\n')));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.Seen(), QStringList{"1"}, 20000);
}

QTEST_GUILESS_MAIN(TestUpdaterTrust)
#include "tst_updater_trust.moc"
