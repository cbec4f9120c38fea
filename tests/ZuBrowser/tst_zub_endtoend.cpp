#include "ZuBTestFolder.h"
#include "ZuBWebView.h"
#include "ZuBWindowKit.h"
#include "ZuBrowser.h"
#include "ZuDemoCheck.h"
#include "ZuDemoCurrencyService.h"
#include "ZuDemoDictionary.h"
#include "ZuDemoWordService.h"

#include "ClientTranslater.h"
#include "ServerTranslater.h"
#include "ZuSC_ObjectCore.h"
#include "ZuSC_QuickWidget.h"
#include "ZuSC_TabBar.h"
#include "ZuSC_WebDrawerItem.h"
#include "ZuSC_WebDrawerList.h"
#include "ZuTestCerts.h"
#include "ZuTestNginx.h"
#include "ZuTestSupport.h"

#include <QDirIterator>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

const QString DemoFolder = qEnvironmentVariable("ZU_TEST_SOURCE_DIR") + QStringLiteral("/src/ZuBrowser/demo");

// Copies the demo site into folder with its fixed port replaced by port.
bool copySite(const QString &folder, quint16 port)
{
    const QDir source(DemoFolder + QStringLiteral("/site"));
    QDirIterator files(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString target = folder + QLatin1Char('/') + source.relativeFilePath(path);
        QByteArray content = ZuBTestFolder::read(path);
        content.replace("127.0.0.1:8123", "127.0.0.1:" + QByteArray::number(port));
        if (!QDir().mkpath(QFileInfo(target).path()) || !ZuBTestFolder::write(target, content))
            return false;
    }
    return true;
}

} // namespace

// The browser's start against the demo servers of the run command, on free ports: nginx serves the
// demo configuration tree and shop pages, the suite's translation server answers from the demo
// dictionary, and the demo word and currency services answer the form panel's tool. The window
// fetches the index and every file it lists, reopens the tabs of the last run and the home tab,
// the demo shop page is translated and its sheet shown and filled in, and the tool looks up a
// word and converts an amount; the check fails when either service is missing.
class TestZuBEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startUpAgainstTheDemoServers();
    void checkNeedsBothServices_data();
    void checkNeedsBothServices();

private:
    std::unique_ptr<ZuBTestFolder> m_folder;
    QTemporaryDir m_site;
    zutest::ZuTestNginx m_nginx;
    std::unique_ptr<ServerTranslater> m_translater;
    std::unique_ptr<ZuDemoWordService> m_words;
    std::unique_ptr<ZuDemoCurrencyService> m_currency;
    std::unique_ptr<ZuBWindowKit> m_kit;
    std::unique_ptr<ZuBrowser> m_window;
};

void TestZuBEndToEnd::initTestCase()
{
    qunsetenv("http_proxy");
    // The old folder goes first: it puts back the working folder it found, which must not undo
    // the new one.
    m_folder.reset();
    m_folder = std::make_unique<ZuBTestFolder>();
    QString error;
    QVERIFY2(zutest::MakeTestCerts(m_folder->workFile("certs"), &error), qPrintable(error));
    QVERIFY(m_site.isValid());
    QVERIFY2(m_nginx.Start(m_site.path(), QStringLiteral("include /etc/nginx/mime.types; charset utf-8;"), &error),
             qPrintable(error));
    // nginx reads the files when asked, so they may follow its port.
    QVERIFY(copySite(m_site.path(), m_nginx.Port()));

    QHash<QString, QString> entries;
    QVERIFY2(ZuDemoDictionary::load(DemoFolder + QStringLiteral("/dictionary.tsv"), &entries, &error),
             qPrintable(error));
    m_words = std::make_unique<ZuDemoWordService>(entries);
    QVERIFY2(m_words->listen(QHostAddress::LocalHost, 0), qPrintable(m_words->errorString()));
    m_currency = std::make_unique<ZuDemoCurrencyService>(QStringLiteral("http://tempuri.org/"));
    QVERIFY2(m_currency->listen(QHostAddress::LocalHost, 0), qPrintable(m_currency->errorString()));
    m_translater = std::make_unique<ServerTranslater>("127.0.0.1", 0, 0, 0, new ZuDemoDictionary(entries));
    QVERIFY(m_translater->isServing());
    ClientTranslater::instance().init("127.0.0.1", m_translater->boundPort(TranslaterServer::Tcp),
                                      m_translater->boundPort(TranslaterServer::Udp),
                                      m_translater->boundPort(TranslaterServer::Ssl), 5000);
}

void TestZuBEndToEnd::cleanupTestCase()
{
    m_window.reset();
    m_kit.reset();
    ClientTranslater::instance().end();
    m_translater.reset();
    m_currency.reset();
    m_words.reset();
    m_nginx.Stop();
    m_folder.reset();
}

void TestZuBEndToEnd::startUpAgainstTheDemoServers()
{
    const QString base = m_nginx.BaseUrl();
    QVERIFY(ZuBTestFolder::write(m_folder->workFile("history.txt"),
                                 ("7," + base + "/shop/books.html\n8," + base + "/forum.html\n").toUtf8()));
    m_kit = std::make_unique<ZuBWindowKit>(
        *m_folder, QMap<QString, QString>{{"Service/ConfigPort", QString::number(m_nginx.Port())},
                                          {"Browser/HomeUrl", base + ZuDemoCheck::shopPath()},
                                          {"Browser/ForumUrl", base + "/forum.html"},
                                          {"WordService/BaseUrl", QStringLiteral("http://127.0.0.1:%1").arg(m_words->port())},
                                          {"Currency/Host", "127.0.0.1"},
                                          {"Currency/Port", QString::number(m_currency->port())},
                                          {"Currency/Namespace", "http://tempuri.org/"}});
    m_window = m_kit->makeWindow();
    ZuBrowser *window = m_window.get();
    window->show();

    // The index and every file it lists, each a HEAD and ranged GETs, in the working folder.
    const QStringList files{"configAdmini.xml", "browser.xml", "configList.xml", "guide_order.xml"};
    for (const QString &file : files) {
        QVERIFY2(!m_nginx.AccessLog().filter(QRegularExpression("^HEAD /browser_config/" + file + " ")).isEmpty(),
                 qPrintable(file));
        QVERIFY2(!m_nginx.AccessLog().filter(QRegularExpression("^GET /browser_config/" + file + " .*\"bytes=0-"))
                      .isEmpty(),
                 qPrintable(file));
        QCOMPARE(ZuBTestFolder::read(m_folder->workFile(file)), ZuBTestFolder::read(m_site.filePath("browser_config/" + file)));
    }
    QCOMPARE(window->configAdmini().configCount(), 3);
    QCOMPARE(window->option().sheetCount(), 1);
    QCOMPARE(window->configList().configCount(), 1);
    QCOMPARE(window->bigSteps().guideCount(), 1);
    auto *drawers = qobject_cast<ZuSC_WebDrawerList *>(
        window->leftDrawer()->getCoreObejct()->findControlByName("webDrawerControl"));
    QCOMPARE(drawers->getDrawerCount(), 2);
    QCOMPARE(drawers->getDrawer(0)->getSubWebCount(), 2);

    // The tabs of the last run, then the home tab, which is current.
    QStringList addresses;
    for (ZuBWebView *view : window->views())
        addresses << view->url().toString();
    QCOMPARE(addresses, (QStringList{base + "/shop/books.html", base + "/forum.html", base + ZuDemoCheck::shopPath()}));
    QCOMPARE(window->tabWidget()->currentIndex(), 2);

    const QString failure = ZuDemoCheck::run(*window, 30000);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The strip's site icon comes from the demo server's own port.
    QTRY_VERIFY(!m_nginx.AccessLog().filter(QRegularExpression("^GET /favicon.ico .* 200 ")).isEmpty());
    // The translate button again: the page and its tab label are back in Japanese.
    ZuBWebView *shop = window->views().at(2);
    window->transBtnClicked();
    QCOMPARE(shop->title(), QStringLiteral("さくら雑貨店"));
    QCOMPARE(ZuDemoCheck::tabLabelOf(*window, *shop), QStringLiteral("さくら雑貨店"));
    QCOMPARE(window->textColor(), QStringLiteral("white"));

    // A copy of the tab opens the site's root (logged under its index page's name), a page that
    // leads on to the shop.
    window->copyTabClicked(window->tabStrip()->getTab(2));
    QCOMPARE(window->views().size(), 4);
    QTRY_VERIFY(!m_nginx.AccessLog().filter(QRegularExpression("^GET /(index\\.html)? .* 200 ")).isEmpty());
    QTRY_COMPARE(window->views().at(3)->url().toString(), base + ZuDemoCheck::shopPath());
    QCOMPARE(m_kit->shown, QStringList());
}

void TestZuBEndToEnd::checkNeedsBothServices_data()
{
    QTest::addColumn<bool>("words");
    QTest::addColumn<bool>("currency");
    QTest::addColumn<QString>("failure");
    QTest::newRow("both") << true << true << "";
    QTest::newRow("no word service") << false << true
                                     << "the word service did not answer: the word tool shows \"\" for お名前, not \"姓名\"";
    QTest::newRow("no currency service")
        << true << false << "the currency service did not answer: 1280 JPY shows as \"0\" CNY, not \"61.44\"";
}

// The check's look at the tool, on the window of the start above, with a service in turn
// pointed at a port where nothing listens.
void TestZuBEndToEnd::checkNeedsBothServices()
{
    QFETCH(bool, words);
    QFETCH(bool, currency);
    QFETCH(QString, failure);
    QVERIFY(m_window);
    ZuBWebView *shop = m_window->views().at(2);
    ZuBWebTransTool::Config config = shop->wordTool().config();
    const quint16 nowhere = zutest::FreePort();
    config.wordBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(words ? m_words->port() : nowhere);
    config.currencyPort = currency ? m_currency->port() : nowhere;
    shop->wordTool().setConfig(config);
    QCOMPARE(ZuDemoCheck::checkTools(*shop, QDeadlineTimer(30000)), failure);
}

QTEST_MAIN(TestZuBEndToEnd)
#include "tst_zub_endtoend.moc"
