/*
 * Loads pages in a real QWebView from a local test web server and compares what the page did with
 * the requests the server saw; the other tests cover proxy settings from text to QNetworkProxy, a
 * picture dialog and a button. One work folder and one server are made in initTestCase and serve
 * the whole run. The proxy tests also change process-wide state, namely the application proxy and
 * the environment. Therefore cleanup resets the proxy after each test, and a test that sets
 * http_proxy removes it again itself.
 */
#include "SystemProxy.h"
#include "ZuBProxyDialog.h"
#include "ZuBSettings.h"
#include "ZuBTestFolder.h"
#include "ZuBTestWebServer.h"
#include "ZuCookie.h"
#include "ZuImageDialog.h"
#include "ZuPushButton.h"
#include "ZuWebPage.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>
#include <QtTest>

#include <memory>

// Lets the list travel in a QVariant, which addColumn and QFETCH need. It has to stand at global
// scope and before the first use.
Q_DECLARE_METATYPE(QList<SystemProxy::Values>)

namespace {

using Request = ZuBTestWebServer::Request;
using Reply = ZuBTestWebServer::Reply;

// A web view on a ZuWebPage, with the page's own share of the cookie jar as a tab has it.
struct Tab
{
    // The jar is set before anything is loaded, so the first request already uses it. Without it
    // the page keeps the private jar of its own network manager.
    explicit Tab(bool withCookies = true)
    {
        page = new ZuWebPage(&view);
        if (withCookies)
            page->networkAccessManager()->setCookieJar(new ZuCookie);
        view.setPage(page);
    }
    // True only if the load ends within ten seconds and reports success. The spy is made before
    // the load starts so that the signal cannot be missed.
    bool load(const QString &url)
    {
        QSignalSpy finished(&view, &QWebView::loadFinished);
        view.load(QUrl(url));
        // On a timeout the spy is empty; the && keeps first() from being called on it.
        return finished.wait(10000) && finished.first().first().toBool();
    }
    QVariant js(const QString &script) { return page->mainFrame()->evaluateJavaScript(script); }

    QWebView view;
    // A child of the view, which deletes it.
    ZuWebPage *page;
};

// Gives a proxy as a short text, so a failed comparison prints something readable. "untouched"
// means the Marker proxy is still in place, that is, the tested call set nothing; "other" is a
// proxy no test expects.
QString describe(const QNetworkProxy &proxy)
{
    switch (proxy.type()) {
    case QNetworkProxy::NoProxy:
        return QStringLiteral("none");
    case QNetworkProxy::HttpProxy:
        return QStringLiteral("http %1:%2").arg(proxy.hostName()).arg(proxy.port());
    default:
        return proxy.hostName() == QLatin1String("marker.invalid") ? QStringLiteral("untouched")
                                                                  : QStringLiteral("other");
    }
}

// A SOCKS proxy, a type that describe() reports neither as "none" nor as "http", so it cannot be
// mistaken for a result. It is never meant to carry traffic.
const QNetworkProxy Marker(QNetworkProxy::Socks5Proxy, QStringLiteral("marker.invalid"), 1);

} // namespace

class TestZuBWebPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void pageSettings_data();
    void pageSettings();
    void cookieSharedBetweenTabs();
    void newWindowLinks_data();
    void newWindowLinks();
    void frameLinkStaysInPage();
    void localPageReadsNoFileOrRemote();
    void parse_data();
    void parse();
    void applySequence_data();
    void applySequence();
    void applyToManager();
    void environmentFallback();
    void proxyDialog();
    void pictureDialog();
    void pushButtonReportsItsText();

private:
    std::unique_ptr<ZuBTestFolder> m_folder;
    std::unique_ptr<ZuBTestWebServer> m_server;
};

void TestZuBWebPage::initTestCase()
{
    // A proxy inherited from the caller's environment could come between the pages and the local
    // server, and readValues() would report it as the system's proxy.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    qunsetenv("all_proxy");
    // The old folder goes first: it puts back the working folder it found, which must not undo
    // the new one.
    m_folder.reset();
    m_folder = std::make_unique<ZuBTestFolder>();
    QVERIFY(m_folder->isValid());
    m_server = std::make_unique<ZuBTestWebServer>([](const Request &request) {
        if (request.path() == "/set") {
            Reply reply = ZuBTestWebServer::page("<html><body>set</body></html>");
            // With path=/ the cookie goes with later requests for any path on this server, so
            // /echo and /plain can both be used to look for it.
            reply.headers.append("Set-Cookie: basket=3; path=/");
            return reply;
        }
        if (request.path() == "/links") {
            // Three links ask for a new window, differing only in scheme; the fourth names the
            // iframe as its target and so is ordinary navigation inside the page.
            return ZuBTestWebServer::page(
                "<html><body><a id=\"http\" target=\"_blank\" href=\"/new?x=1\">n</a>"
                "<a id=\"js\" target=\"_blank\" href=\"javascript:window.z=1\">j</a>"
                "<a id=\"file\" target=\"_blank\" href=\"file:///etc/hostname\">f</a>"
                "<a id=\"frame\" target=\"inner\" href=\"/framed\">f</a>"
                "<iframe name=\"inner\" src=\"/empty\"></iframe></body></html>");
        }
        // Other paths need no entry of their own: /echo, /plain, /framed and /empty all get a page
        // showing their path.
        return ZuBTestWebServer::page("<html><body>page " + request.path() + "</body></html>");
    });
    QVERIFY(m_server->start());
}

// Qt Test runs this after each test function and each data row. A proxy such as h:1 or the Marker
// left in place would make the next page load fail.
void TestZuBWebPage::cleanup()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void TestZuBWebPage::pageSettings_data()
{
    // The enum value travels as an int and is cast back in the test, which saves registering the
    // enum as a metatype.
    QTest::addColumn<int>("attribute");
    QTest::addColumn<bool>("on");
    QTest::newRow("images") << int(QWebSettings::AutoLoadImages) << true;
    QTest::newRow("script") << int(QWebSettings::JavascriptEnabled) << true;
    QTest::newRow("java") << int(QWebSettings::JavaEnabled) << false;
    QTest::newRow("plugins") << int(QWebSettings::PluginsEnabled) << false;
    QTest::newRow("open windows") << int(QWebSettings::JavascriptCanOpenWindows) << true;
    QTest::newRow("clipboard") << int(QWebSettings::JavascriptCanAccessClipboard) << false;
    // This row and the next check the settings alone; localPageReadsNoFileOrRemote checks their
    // effect.
    QTest::newRow("local to remote") << int(QWebSettings::LocalContentCanAccessRemoteUrls) << false;
    QTest::newRow("local to file") << int(QWebSettings::LocalContentCanAccessFileUrls) << false;
    QTest::newRow("compositing") << int(QWebSettings::AcceleratedCompositingEnabled) << false;
    QTest::newRow("local storage") << int(QWebSettings::LocalStorageEnabled) << true;
    QTest::newRow("close windows") << int(QWebSettings::JavascriptCanCloseWindows) << true;
    QTest::newRow("frame flattening") << int(QWebSettings::FrameFlatteningEnabled) << true;
}

void TestZuBWebPage::pageSettings()
{
    QFETCH(int, attribute);
    QFETCH(bool, on);
    // No view and no load: the values are those a page has right after construction.
    ZuWebPage page;
    QCOMPARE(page.settings()->testAttribute(QWebSettings::WebAttribute(attribute)), on);
}

// Two tabs' jars forward to one store: the second tab sends what the first was given, also after
// the first tab (and the jar its manager owned) is gone.
void TestZuBWebPage::cookieSharedBetweenTabs()
{
    const QString base = m_server->baseUrl();
    {
        // The inner block destroys the first tab before the second exists, so the cookie can only
        // survive outside the first tab's own jar.
        Tab first;
        QVERIFY(first.load(base + "/set"));
    }
    Tab second;
    QVERIFY(second.load(base + "/echo"));
    QCOMPARE(m_server->requests().last().headers.value("cookie"), QByteArray("basket=3"));
    // A page without the shared jar has none of it.
    Tab plain(false);
    QVERIFY(plain.load(base + "/plain"));
    QCOMPARE(m_server->requests().last().headers.value("cookie"), QByteArray());
}

void TestZuBWebPage::newWindowLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened");
    QTest::newRow("http") << "http" << "/new?x=1";
    QTest::newRow("javascript") << "js" << QString();
    QTest::newRow("file") << "file" << QString();
}

// A link to a new window opens nothing in this page; only an http(s) one is offered as a tab.
void TestZuBWebPage::newWindowLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, opened);
    Tab tab;
    QVERIFY(tab.load(m_server->baseUrl() + "/links"));
    QSignalSpy open(tab.page, &ZuWebPage::openLink);
    QSignalSpy started(&tab.view, &QWebView::loadStarted);
    // Taken after the page and its iframe have loaded, so any later request must come from the
    // click.
    const int requests = m_server->requests().size();
    tab.js(QStringLiteral("document.getElementById('%1').click()").arg(link));
    // Waiting for a signal is no use where nothing should happen; the pause gives a wrong load or
    // request time to show up.
    QTest::qWait(200);
    if (opened.isEmpty()) {
        QCOMPARE(open.count(), 0);
    } else {
        QCOMPARE(open.count(), 1);
        // The link offered is already absolute: "/new?x=1" has been resolved against the page's
        // address.
        QCOMPARE(open.first().first().toUrl(), QUrl(m_server->baseUrl() + opened));
    }
    QCOMPARE(started.count(), 0);
    QCOMPARE(tab.page->mainFrame()->url(), QUrl(m_server->baseUrl() + "/links"));
    QCOMPARE(m_server->requests().size(), requests);
}

void TestZuBWebPage::frameLinkStaysInPage()
{
    Tab tab;
    QVERIFY(tab.load(m_server->baseUrl() + "/links"));
    QSignalSpy open(tab.page, &ZuWebPage::openLink);
    tab.js(QStringLiteral("document.getElementById('frame').click()"));
    // The frame loads asynchronously, so this waits for the request. Once it has arrived, openLink
    // would have been emitted if the link had been taken for a new window.
    QTRY_COMPARE(m_server->count("/framed"), 1);
    QCOMPARE(open.count(), 0);
}

void TestZuBWebPage::localPageReadsNoFileOrRemote()
{
    const QString secret = m_folder->workFile(QStringLiteral("secret.txt"));
    QVERIFY(ZuBTestFolder::write(secret, "SECRET"));
    Tab tab;
    // The base address alone makes the page a local one; page.html is not written to disk and need
    // not exist.
    tab.page->mainFrame()->setHtml(QStringLiteral("<html><body>local</body></html>"),
                                   QUrl::fromLocalFile(m_folder->workFile(QStringLiteral("page.html"))));
    // The request is synchronous, so a refusal is thrown inside the try block and the script's
    // last value is the answer: "read:" with the content, or "refused".
    auto read = [&](const QString &url) {
        return tab.js(QStringLiteral("try { var x = new XMLHttpRequest(); x.open('GET', '%1', false); x.send();"
                                     " 'read:' + x.responseText } catch (e) { 'refused' }")
                          .arg(url))
            .toString();
    };
    QCOMPARE(read(QUrl::fromLocalFile(secret).toString()), QStringLiteral("refused"));
    // A remote answer is not handed to the local page either.
    QCOMPARE(read(m_server->baseUrl() + "/remote"), QStringLiteral("refused"));
}

void TestZuBWebPage::parse_data()
{
    // Text with a semicolon is a list, of which only the "http=" entry counts, wherever it stands.
    // Otherwise the whole text is split at the colons: the first piece is the host and the last
    // the port, with 0 for a port that is missing or not a number.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host:port") << "proxy.example:3128" << "proxy.example" << 3128;
    QTest::newRow("http entry of a list") << "https=h2:82;http=h1:81" << "h1" << 81;
    QTest::newRow("list without http") << "https=h2:82;ftp=x:1" << "" << 0;
    QTest::newRow("http entry is case-sensitive") << "HTTP=h:1;x" << "" << 0;
    // One entry, but the semicolon makes it a list, so "http=" is taken off the host.
    QTest::newRow("list ending in ;") << "http=h:1;" << "h" << 1;
    QTest::newRow("host only") << "h" << "h" << 0;
    QTest::newRow("empty") << "" << "" << 0;
    QTest::newRow("port not a number") << "h:abc" << "h" << 0;
    // Without a semicolon no prefix is looked for, and "ftp=x" as a whole becomes the host.
    QTest::newRow("one entry is not a list") << "ftp=x:1" << "ftp=x" << 1;
    QTest::newRow("last piece is the port") << "a:b:3" << "a" << 3;
}

void TestZuBWebPage::parse()
{
    QFETCH(QString, server);
    QFETCH(QString, host);
    QFETCH(int, port);
    const SystemProxy::HostPort parsed = SystemProxy::parse(server);
    QCOMPARE(parsed.host, host);
    QCOMPARE(parsed.port, port);
}

void TestZuBWebPage::applySequence_data()
{
    // Each step is what the settings hold at one call, and expected has the application proxy
    // after that same call. The proxy is set only when the values differ from the previous call;
    // before the first call the state counts as off.
    QTest::addColumn<QList<SystemProxy::Values>>("steps");
    QTest::addColumn<QStringList>("expected");
    using V = SystemProxy::Values;
    QTest::newRow("first call off") << QList<V>{{false, ""}} << QStringList{"untouched"};
    QTest::newRow("on") << QList<V>{{true, "h:1"}} << QStringList{"http h:1"};
    QTest::newRow("turned off between two tabs")
        << QList<V>{{true, "h:1"}, {false, "h:1"}} << QStringList{"http h:1", "none"};
    QTest::newRow("on again with the same server")
        << QList<V>{{true, "h:1"}, {true, "h:1"}} << QStringList{"http h:1", "untouched"};
    QTest::newRow("server changed") << QList<V>{{true, "h:1"}, {true, "h:2"}} << QStringList{"http h:1", "http h:2"};
    QTest::newRow("off twice") << QList<V>{{true, "h:1"}, {false, ""}, {false, ""}}
                               << QStringList{"http h:1", "none", "untouched"};
    // The server text never changes here, so the switch alone must be enough to set the proxy
    // again.
    QTest::newRow("off, then on with the old server")
        << QList<V>{{true, "h:1"}, {false, "h:1"}, {true, "h:1"}} << QStringList{"http h:1", "none", "http h:1"};
    QTest::newRow("list") << QList<V>{{true, "http=a:8;https=b:9"}} << QStringList{"http a:8"};
    // No usable entry still sets an HTTP proxy, with empty host and port 0, hence "http :0".
    QTest::newRow("list without http") << QList<V>{{true, "https=b:9;ftp=c:1"}} << QStringList{"http :0"};
}

void TestZuBWebPage::applySequence()
{
    QFETCH(QList<SystemProxy::Values>, steps);
    QFETCH(QStringList, expected);
    int step = 0;
    // The lambda captures step by reference, so each read gives the values of the loop's current
    // round; step is 0 beforehand, which keeps the index valid for an early read.
    SystemProxy proxy([&]() { return steps.at(step); });
    for (step = 0; step < steps.size(); ++step) {
        // Put back in each round. Otherwise the proxy left by the previous step would hide that a
        // call set nothing.
        QNetworkProxy::setApplicationProxy(Marker);
        proxy.applyToApplication();
        QCOMPARE(describe(QNetworkProxy::applicationProxy()), expected.at(step));
        // The remembered values follow the settings even in a step that leaves the proxy
        // untouched.
        QCOMPARE(proxy.enabled(), steps.at(step).enabled);
        QCOMPARE(proxy.server(), steps.at(step).server);
    }
}

void TestZuBWebPage::applyToManager()
{
    SystemProxy::Values values{true, QStringLiteral("h:5")};
    SystemProxy proxy([&]() { return values; });
    QNetworkAccessManager manager;
    proxy.applyToManager(&manager);
    QCOMPARE(describe(manager.proxy()), QStringLiteral("http h:5"));
    values = {false, QStringLiteral("h:5")};
    // Turning off replaces the h:5 the manager already had with an explicit "no proxy"; the server
    // text that is still stored does not matter.
    proxy.applyToManager(&manager);
    QCOMPARE(describe(manager.proxy()), QStringLiteral("none"));
    QCOMPARE(proxy.enabled(), false); // the manager's proxy is not remembered
}

// Without user values the system's HTTP proxy counts; user values, even off, win.
void TestZuBWebPage::environmentFallback()
{
    // A folder of its own, so that no stored user values hide the environment at the first read.
    ZuBTestFolder folder;
    qputenv("http_proxy", "http://envproxy.test:3129");
    SystemProxy::Values values = SystemProxy::readValues();
    QCOMPARE(values.enabled, true);
    QCOMPARE(values.server, QStringLiteral("envproxy.test:3129"));
    {
        // The block ends the settings object before the values are read back, so they come from
        // what was stored.
        ZuBSettings settings;
        QVERIFY(settings.setProxy(false, QStringLiteral("user.test:1")));
    }
    values = SystemProxy::readValues();
    QCOMPARE(values.enabled, false);
    QCOMPARE(values.server, QStringLiteral("user.test:1"));
    // Removing the file also proves that it was written. With the variable gone too, nothing is
    // left to read: off, with an empty server.
    QVERIFY(QFile::remove(ZuBSettings::defaultUserFile()));
    qunsetenv("http_proxy");
    values = SystemProxy::readValues();
    QCOMPARE(values.enabled, false);
    QCOMPARE(values.server, QString());
    // A page made now has no proxy of its own.
    ZuWebPage page;
    QCOMPARE(describe(page.networkAccessManager()->proxy()), QStringLiteral("none"));
}

void TestZuBWebPage::proxyDialog()
{
    ZuBTestFolder folder;
    qputenv("http_proxy", "http://envproxy.test:3129");
    ZuBProxyDialog dialog;
    // The dialog has filled its fields in the constructor and no longer needs the variable.
    // Removing it here makes sure that later values come from the fields or the stored settings.
    qunsetenv("http_proxy");
    QCOMPARE(dialog.enableBox()->isChecked(), true);
    QCOMPARE(dialog.serverEdit()->text(), QStringLiteral("envproxy.test:3129"));
    QSignalSpy applied(&dialog, &ZuBProxyDialog::proxyApplied);

    dialog.serverEdit()->setText(QStringLiteral("no port here"));
    // A server without a port is refused: the dialog shows a message, emits nothing and stores
    // nothing, and stays usable for the second attempt below.
    dialog.accept();
    QVERIFY(!dialog.message().isEmpty());
    QCOMPARE(applied.count(), 0);
    QVERIFY(!ZuBSettings().hasProxySettings());

    dialog.serverEdit()->setText(QStringLiteral("p.test:8080"));
    dialog.accept();
    QCOMPARE(applied.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(ZuBSettings().proxyEnabled(), true);
    QCOMPARE(ZuBSettings().proxyServer(), QStringLiteral("p.test:8080"));
    // Accepting takes effect on the running application at once, not only in the stored settings.
    QCOMPARE(describe(QNetworkProxy::applicationProxy()), QStringLiteral("http p.test:8080"));

    // A new dialog starts from the stored values, since the environment no longer names a proxy.
    ZuBProxyDialog off;
    QCOMPARE(off.serverEdit()->text(), QStringLiteral("p.test:8080"));
    off.enableBox()->setChecked(false);
    off.accept();
    QCOMPARE(ZuBSettings().proxyEnabled(), false);
    QCOMPARE(describe(QNetworkProxy::applicationProxy()), QStringLiteral("none"));
}

void TestZuBWebPage::pictureDialog()
{
    const QString path = m_folder->workFile(QStringLiteral("picture.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path));
    ZuImageDialog shown(path);
    QCOMPARE(shown.windowTitle(), QStringLiteral("图片浏览"));
    // The label holds the picture at its own 40 by 30 pixels, not scaled to the window.
    QCOMPARE(shown.imageLabel()->pixmap(Qt::ReturnByValue).size(), QSize(40, 30));
    QVERIFY(shown.windowState() & Qt::WindowMaximized);
    // A file that cannot be loaded still gives a dialog, only with an empty picture.
    ZuImageDialog missing(m_folder->workFile(QStringLiteral("missing.png")));
    QVERIFY(missing.imageLabel()->pixmap(Qt::ReturnByValue).isNull());
}

void TestZuBWebPage::pushButtonReportsItsText()
{
    ZuPushButton button;
    button.setText(QStringLiteral("确定"));
    QSignalSpy clicked(&button, qOverload<QString>(&ZuPushButton::btnClicked));
    // Calling the overload without arguments emits the one with a QString, carrying the button's
    // text at that moment; qOverload above picks that signal for the spy.
    button.btnClicked();
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toString(), QStringLiteral("确定"));
}

// Widgets and web pages need a full QApplication, so the guiless variant will not do here.
QTEST_MAIN(TestZuBWebPage)
#include "tst_zub_webpage.moc"
