#include "ZuBConfigAdmini.h"
#include "ZuBConfigDownload.h"
#include "ZuBTestFolder.h"
#include "ZuBTestWebServer.h"
#include "ZuBWindowKit.h"
#include "ZuBrowser.h"

#include "ZuTestNginx.h"
#include "ZuTestSupport.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

struct Entry
{
    QString name;
    // Empty: the configuration server's folder.
    QString url;
};

// The working folder's files after a series (besides the index): name to content, "" for a
// missing file.
using LocalFiles = QMap<QString, QString>;

QByteArray indexXml(int outTime, const QList<Entry> &entries, const QString &folder)
{
    QByteArray xml = "<?xml version='1.0' encoding='UTF-8'?>\n<Configs OutTime=\"" + QByteArray::number(outTime)
                     + "\">\n    <ConfigList>\n";
    for (const Entry &entry : entries) {
        xml += "        <ConfigListChild ConfigName=\"" + entry.name.toHtmlEscaped().toUtf8() + "\" ConfigUrl=\""
               + (entry.url.isEmpty() ? folder : entry.url).toHtmlEscaped().toUtf8() + "\"/>\n";
    }
    return xml + "    </ConfigList>\n</Configs>\n";
}

// The URIs nginx was asked for (HEAD or GET), each once, in order.
QStringList requested(const zutest::ZuTestNginx &nginx)
{
    QStringList uris;
    for (const QString &line : nginx.AccessLog())
        uris << line.section(QLatin1Char(' '), 1, 1);
    uris.removeDuplicates();
    return uris;
}

} // namespace

Q_DECLARE_METATYPE(Entry)

// The configuration download of the browser's start: the index, then the files it lists, each a
// transfer from nginx into the working folder; the first failure ends the series; names and
// addresses from the index are checked; the wait ends on the transfer's end report or its
// time-out, and transfers left running are ended on request.
class TestZuBDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void unreachableServerUsesLocalFiles();
    void series_data();
    void series();
    void listedTimeout_data();
    void listedTimeout();
    void silentServerEndsAfterOutTime();
    void transferDoneBeforeTheWait();
    void transferEndedWithoutReportFails();
    void closingTheWindowEndsRunningTransfers();

private:
    QString siteFile(const QString &name) const { return m_site.filePath(name); }
    void writeSite(const QString &name, const QByteArray &content);
    QString folderAddress() const { return m_nginx.BaseUrl() + QStringLiteral("/browser_config"); }

    QTemporaryDir m_site;
    zutest::ZuTestNginx m_nginx;
    std::unique_ptr<ZuBTestFolder> m_folder;
    std::unique_ptr<ZuBTestWebServer> m_silent;
};

void TestZuBDownload::initTestCase()
{
    qunsetenv("http_proxy");
    QVERIFY(m_site.isValid());
    QString error;
    QVERIFY2(m_nginx.Start(m_site.path(), QString(), &error), qPrintable(error));
    m_silent = std::make_unique<ZuBTestWebServer>([](const ZuBTestWebServer::Request &) {
        ZuBTestWebServer::Reply reply;
        reply.mode = ZuBTestWebServer::Reply::Silent;
        return reply;
    });
    QVERIFY(m_silent->start());
}

void TestZuBDownload::init()
{
    // The old folder goes first: it puts back the working folder it found, which must not undo
    // the new one.
    m_folder.reset();
    m_folder = std::make_unique<ZuBTestFolder>();
    QDir(m_site.path()).removeRecursively();
    QDir().mkpath(m_site.filePath(QStringLiteral("browser_config/certs")));
    m_nginx.ClearAccessLog();
}

void TestZuBDownload::cleanup()
{
    m_folder.reset();
}

void TestZuBDownload::writeSite(const QString &name, const QByteArray &content)
{
    QVERIFY(ZuBTestFolder::write(siteFile(name), content));
}

void TestZuBDownload::unreachableServerUsesLocalFiles()
{
    QVERIFY(ZuBTestFolder::write(m_folder->workFile("browser.xml"), "local"));
    ZuBConfigDownload download;
    ZuBConfigAdmini index;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!download.run(ZuBConfigDownload::indexAddress(QStringLiteral("127.0.0.1"), zutest::FreePort()), index));
    // A refused connection fails at once; a server that never answers takes the index's time-out.
    QVERIFY2(clock.elapsed() < ZuBConfigDownload::IndexTimeoutMs + 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(index.configCount(), 0);
    QCOMPARE(ZuBTestFolder::read(m_folder->workFile("browser.xml")), QByteArray("local"));
    QVERIFY(!QFile::exists(m_folder->workFile("configAdmini.xml")));
}

void TestZuBDownload::series_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<bool>("result");
    // What nginx is asked for after the index (a missing file gets its HEAD only).
    QTest::addColumn<QStringList>("fetched");
    // The working folder's files afterwards (besides the index); "" for a missing file.
    QTest::addColumn<LocalFiles>("local");

    const LocalFiles untouched{{"a.xml", "old a"}, {"b.xml", "old b"}, {"c.xml", ""},
                                           {"user.config", "old user"}, {"e.xml", ""}, {"abs.xml", ""},
                                           {"ZuUpdater", ""}, {"certs/cacert.pem", "old cacert"},
                                           {"config.xml", "old config"}, {"web_config.xml", "old web_config"},
                                           {"download_config.xml", "old download_config"},
                                           {"replace_config.xml", "old replace_config"},
                                           {"browser.xml.option", "old browser"}};
    QTest::newRow("empty list: only the index") << QList<Entry>{} << true << QStringList{} << untouched;
    QTest::newRow("three files, the second missing")
        << QList<Entry>{{"a.xml", ""}, {"missing.xml", ""}, {"c.xml", ""}} << false
        << QStringList{"/browser_config/a.xml", "/browser_config/missing.xml"}
        << LocalFiles{{"a.xml", "new a"}, {"missing.xml", "old missing"}, {"c.xml", ""}};
    QTest::newRow("three files") << QList<Entry>{{"a.xml", ""}, {"b.xml", ""}, {"c.xml", ""}} << true
                                 << QStringList{"/browser_config/a.xml", "/browser_config/b.xml", "/browser_config/c.xml"}
                                 << LocalFiles{{"a.xml", "new a"}, {"b.xml", "new b"}, {"c.xml", "new c"}};
    // A name or address the index must not give ends the series as a failure and writes nothing.
    // The updater's files and the options editor's file: the browser may run in the installation
    // folder.
    const QStringList hostile{"../e.xml", "/abs.xml", "user.config", "certs/cacert.pem", "ZuUpdater", "a.xml/",
                              "a.xml\n", ".xml/../a.xml", "config.xml", "web_config.xml", "download_config.xml",
                              "replace_config.xml", "browser.xml.option", "Config.xml"};
    for (const QString &name : hostile) {
        QTest::newRow(qPrintable("name " + name)) << QList<Entry>{{name, ""}, {"c.xml", ""}} << false << QStringList{}
                                                  << untouched;
    }
    const QStringList addresses{"ftp://127.0.0.1/browser_config", "file:///tmp", "javascript:alert(1)", "127.0.0.1:1"};
    for (const QString &address : addresses) {
        QTest::newRow(qPrintable("address " + address))
            << QList<Entry>{{"a.xml", address}, {"c.xml", ""}} << false << QStringList{} << untouched;
    }
}

void TestZuBDownload::series()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(bool, result);
    QFETCH(QStringList, fetched);
    QFETCH(LocalFiles, local);

    writeSite("browser_config/configAdmini.xml", indexXml(3000, entries, folderAddress()));
    for (const char *name : {"a", "b", "c", "e"})
        writeSite(QStringLiteral("browser_config/%1.xml").arg(name), QByteArray("new ") + name);
    writeSite("e.xml", "new e");
    writeSite("abs.xml", "new abs");
    writeSite("browser_config/user.config", "new user");
    writeSite("browser_config/ZuUpdater", "new updater");
    writeSite("browser_config/certs/cacert.pem", "new ca");
    for (const char *name : {"config.xml", "web_config.xml", "download_config.xml", "replace_config.xml",
                             "browser.xml.option", "Config.xml"})
        writeSite(QStringLiteral("browser_config/") + name, "new updater file");
    QDir().mkpath(m_folder->workFile("certs"));
    for (const char *name : {"a.xml", "b.xml", "missing.xml", "user.config", "certs/cacert.pem", "config.xml",
                             "web_config.xml", "download_config.xml", "replace_config.xml", "browser.xml.option"})
        QVERIFY(ZuBTestFolder::write(m_folder->workFile(name),
                                     "old " + QByteArray(name).left(QByteArray(name).indexOf('.')).replace("certs/", "")));

    ZuBConfigDownload download;
    ZuBConfigAdmini index;
    QCOMPARE(download.run(folderAddress(), index), result);
    QCOMPARE(index.configCount(), entries.size());
    QCOMPARE(index.outTime(), 3000);

    QStringList expected{"/browser_config/configAdmini.xml"};
    expected += fetched;
    QCOMPARE(requested(m_nginx), expected);
    for (auto file = local.cbegin(); file != local.cend(); ++file) {
        const QString path = m_folder->workFile(file.key());
        if (file.value().isEmpty())
            QVERIFY2(!QFile::exists(path), qPrintable(file.key()));
        else
            QCOMPARE(QString::fromUtf8(ZuBTestFolder::read(path)), file.value());
    }
    // Nothing outside the working folder.
    QVERIFY(!QFile::exists(QDir(m_folder->work()).absoluteFilePath("../e.xml")));
    QVERIFY(!QFile::exists(QStringLiteral("/abs.xml")));
    QCOMPARE(download.runningCount(), 0);
}

void TestZuBDownload::listedTimeout_data()
{
    QTest::addColumn<int>("outTime");
    QTest::addColumn<int>("waitMs");

    QTest::newRow("missing or 0") << 0 << 5000;
    QTest::newRow("negative") << -20 << 5000;
    QTest::newRow("1 ms") << 1 << 1;
    QTest::newRow("as given") << 8000 << 8000;
    QTest::newRow("at the cap") << 60000 << 60000;
    QTest::newRow("above the cap") << 3600000 << 60000;
}

void TestZuBDownload::listedTimeout()
{
    QFETCH(int, outTime);
    QFETCH(int, waitMs);
    QCOMPARE(ZuBConfigDownload::listedTimeout(outTime), waitMs);
}

// A server that accepts and never answers: the download gives up after OutTime, the transfer
// stops by itself at the same time-out, and ending it on request waits no longer than that.
void TestZuBDownload::silentServerEndsAfterOutTime()
{
    const int outTime = 1500;
    writeSite("browser_config/configAdmini.xml",
              indexXml(outTime, {{"slow.xml", m_silent->baseUrl()}, {"c.xml", ""}}, folderAddress()));
    ZuBConfigDownload download;
    ZuBConfigAdmini index;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!download.run(folderAddress(), index));
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited >= outTime - 100 && waited < outTime + 3000, qPrintable(QString::number(waited)));
    QVERIFY(m_silent->count("/slow.xml") >= 1);
    QVERIFY(!requested(m_nginx).contains("/browser_config/c.xml"));

    clock.restart();
    download.endRunning();
    QVERIFY2(clock.elapsed() < outTime + 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(download.runningCount(), 0);
    QVERIFY(!QFile::exists(m_folder->workFile("slow.xml")));
}

// A transfer whose end comes before the wait begins ends the wait at once, as a success.
void TestZuBDownload::transferDoneBeforeTheWait()
{
    writeSite("browser_config/small.xml", "0123456789");
    ZuBConfigDownload download;
    bool held = false;
    download.setBeforeWait([&held](QThread *transfer) { held = transfer->wait(10000); });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(download.download("small.xml", folderAddress(), 30000));
    QVERIFY(held);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(ZuBTestFolder::read(m_folder->workFile("small.xml")), QByteArray("0123456789"));
}

// A transfer that stops without its end report (here ended from outside) is a failure.
void TestZuBDownload::transferEndedWithoutReportFails()
{
    ZuBConfigDownload download;
    download.setBeforeWait([&download](QThread *) { download.endRunning(); });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!download.download("slow.xml", m_silent->baseUrl(), 1000));
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(download.runningCount(), 0);
}

// The window's start leaves a transfer running on a silent server; closing the window ends it.
void TestZuBDownload::closingTheWindowEndsRunningTransfers()
{
    const int outTime = 1000;
    writeSite("browser_config/configAdmini.xml", indexXml(outTime, {{"slow.xml", m_silent->baseUrl()}}, folderAddress()));
    ZuBWindowKit kit(*m_folder, {{"Service/ConfigPort", QString::number(m_nginx.Port())},
                                 {"Browser/HomeUrl", QStringLiteral("about:blank")}});
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<ZuBrowser> window = kit.makeWindow();
    QVERIFY2(clock.elapsed() >= outTime - 100, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(window->configAdmini().configCount(), 1);
    QCOMPARE(window->views().size(), 1);
    clock.restart();
    QVERIFY(window->close());
    QVERIFY2(clock.elapsed() < outTime + 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(window->configDownload().runningCount(), 0);
    window.reset();
    QVERIFY(!QFile::exists(m_folder->workFile("slow.xml")));
}

QTEST_MAIN(TestZuBDownload)
#include "tst_zub_download.moc"
