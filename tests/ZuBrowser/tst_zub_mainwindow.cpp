#include "ZuBAddress.h"
#include "ZuBDoubleClicked.h"
#include "ZuBHistoryRestore.h"
#include "ZuBOFavoriteList.h"
#include "ZuBOOption.h"
#include "ZuBProxyDialog.h"
#include "ZuBQMLDialog.h"
#include "ZuBTestFolder.h"
#include "ZuBTestWebServer.h"
#include "ZuBWebView.h"
#include "ZuBWindowKit.h"
#include "ZuBrowIcoMenu.h"
#include "ZuBrowser.h"

#include "ZuSC_CloseTab.h"
#include "ZuSC_QuickWidget.h"
#include "ZuSC_TabBar.h"
#include "ZuSC_WebDrawerList.h"
#include "ZuSC_ObjectCore.h"
#include "ZuTestLogCapture.h"
#include "ZuTestWarningCapture.h"

#include <QAbstractButton>
#include <QQuickItem>
#include <QDeadlineTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QWebView>
#include <QtTest>

#include <memory>
#include <random>

namespace {

// Each page's title is its path without the slash ("/p7" is "p7"); "/home" is "Home".
ZuBTestWebServer::Reply titledPage(const ZuBTestWebServer::Request &request)
{
    const QByteArray path = request.path();
    const QByteArray title = path == "/home" ? QByteArray("Home") : path.mid(1);
    return ZuBTestWebServer::page("<html><head><title>" + title + "</title></head><body><p>" + title
                                  + "</p></body></html>");
}

// The groups of the favourite tree with their sites: "group: site, site".
QStringList tree(const ZuBOWeb &web)
{
    QStringList lines;
    const QList<ZuBOWebItem *> groups = web.roots();
    for (const ZuBOWebItem *group : groups) {
        QList<ZuBOWebItem *> sites;
        web.children(group->id(), sites);
        QStringList titles;
        for (const ZuBOWebItem *site : qAsConst(sites))
            titles << site->title();
        lines << group->title() + QLatin1Char(':') + (titles.isEmpty() ? QString() : QLatin1Char(' ') + titles.join(", "));
    }
    return lines;
}

} // namespace

// The main window: its start, the three lists of tabs kept in step through every tab slot, the
// address normalisation, the translate button, the side areas, favourites, the double-click
// question and the proxy settings behind the logo menu.
class TestZuBMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void startUp();
    void normalization_data();
    void normalization();
    void hostAndPort_data();
    void hostAndPort();
    void addressBar();
    void tabsStayInStep();
    void tabEdges();
    void copyOpensTheHost();
    void translateButton_data();
    void translateButton();
    void translateButtonFollowsTheTab();
    void rightAreaTwice();
    void loadEndRecordsTheVisit();
    void cutUserFileIsKeptAside();
    void f5Reloads();
    void favorites_data();
    void favorites();
    void doubleClick_data();
    void doubleClick();
    void doubleClickedTabMovesDuringTheQuestion();
    void proxySettings();

private:
    std::unique_ptr<ZuBrowser> makeWindow();
    // The window the rows of one table share (its start is the costly part); each row puts back
    // what it needs.
    ZuBrowser &rowWindow();
    QString page(const QString &name) const { return m_pages->baseUrl() + QLatin1Char('/') + name; }
    // Waits until every tab's load has ended (the tab widget no longer says "加载中").
    bool loadsEnded(ZuBrowser &window);
    // The views, pages and strip tabs agree; empty when they do, else what differs.
    QString inStep(ZuBrowser &window);

    std::unique_ptr<ZuBTestWebServer> m_pages;
    std::unique_ptr<ZuBTestFolder> m_folder;
    std::unique_ptr<ZuBWindowKit> m_kit;
    std::unique_ptr<ZuBrowser> m_rowWindow;
    QString m_rowFunction;
};

void TestZuBMainWindow::initTestCase()
{
    qunsetenv("http_proxy");
    m_pages = std::make_unique<ZuBTestWebServer>(titledPage);
    QVERIFY(m_pages->start());
}

void TestZuBMainWindow::init()
{
    if (m_rowWindow && m_rowFunction == QLatin1String(QTest::currentTestFunction())) {
        m_kit->shown.clear();
        m_kit->answer = nullptr;
        return;
    }
    m_rowWindow.reset();
    // The old folder goes first: it puts back the working folder it found, which must not undo
    // the new one.
    m_folder.reset();
    m_folder = std::make_unique<ZuBTestFolder>();
    QVERIFY(m_folder->copyFixture("browser.xml"));
    QVERIFY(m_folder->copyFixture("user.config"));
    m_kit = std::make_unique<ZuBWindowKit>(*m_folder, QMap<QString, QString>{{"Browser/HomeUrl", page("home")},
                                                                             {"Browser/ForumUrl", page("forum")},
                                                                             {"Browser/ProductTitle", "购物浏览器"}});
}

void TestZuBMainWindow::cleanup()
{
    if (m_rowWindow)
        return;
    m_kit.reset();
    m_folder.reset();
}

void TestZuBMainWindow::cleanupTestCase()
{
    m_rowWindow.reset();
    m_kit.reset();
    m_folder.reset();
}

ZuBrowser &TestZuBMainWindow::rowWindow()
{
    if (!m_rowWindow) {
        m_rowWindow = makeWindow();
        m_rowFunction = QLatin1String(QTest::currentTestFunction());
    }
    return *m_rowWindow;
}

std::unique_ptr<ZuBrowser> TestZuBMainWindow::makeWindow()
{
    return m_kit->makeWindow();
}

bool TestZuBMainWindow::loadsEnded(ZuBrowser &window)
{
    auto ended = [&window] {
        for (int i = 0; i < window.tabWidget()->count(); ++i) {
            if (window.tabWidget()->tabText(i) == QStringLiteral("加载中"))
                return false;
        }
        return true;
    };
    QDeadlineTimer deadline(15000);
    while (!ended() && !deadline.hasExpired())
        QTest::qWait(10);
    return ended();
}

QString TestZuBMainWindow::inStep(ZuBrowser &window)
{
    const QList<ZuBWebView *> &views = window.views();
    if (window.tabWidget()->count() != views.size() || window.tabStrip()->getTabCount() != views.size())
        return QStringLiteral("%1 views, %2 pages, %3 strip tabs")
            .arg(views.size())
            .arg(window.tabWidget()->count())
            .arg(window.tabStrip()->getTabCount());
    for (int i = 0; i < views.size(); ++i) {
        if (window.tabWidget()->widget(i) != views.at(i))
            return QStringLiteral("page %1 is not view %1").arg(i);
        if (window.tabWidget()->tabText(i) != QStringLiteral("加载中")
            && window.tabStrip()->getTab(i)->getTabName() != window.tabWidget()->tabText(i))
            return QStringLiteral("strip tab %1 is \"%2\", page %1 is \"%3\"")
                .arg(i)
                .arg(window.tabStrip()->getTab(i)->getTabName(), window.tabWidget()->tabText(i));
    }
    if (window.tabStrip()->getCurrentTab() != window.tabWidget()->currentIndex())
        return QStringLiteral("current strip tab %1, current page %2")
            .arg(window.tabStrip()->getCurrentTab())
            .arg(window.tabWidget()->currentIndex());
    return QString();
}

// With a tab history of two lines: the window opens both tabs and then the home tab, the user's
// file is merged, the history names the new tabs, and the screens load without a QML warning.
void TestZuBMainWindow::startUp()
{
    QVERIFY(ZuBTestFolder::write(m_folder->workFile("history.txt"),
                                 ("1," + page("p1") + "\n2," + page("p2") + "\n").toUtf8()));
    std::unique_ptr<ZuBrowser> window;
    {
        zutest::ZuTestWarningCapture warnings;
        window = makeWindow();
        QCOMPARE(warnings.warnings(), QStringList());
    }
    QCOMPARE(window->windowTitle(), QStringLiteral("购物浏览器"));
    QVERIFY(window->windowState() & Qt::WindowMaximized);
    QCOMPARE(window->views().size(), 3);
    QCOMPARE(window->tabWidget()->currentIndex(), 2);
    QVERIFY(window->tabWidget()->tabBar()->isHidden());
    QVERIFY(loadsEnded(*window));
    QCOMPARE(inStep(*window), QString());
    QStringList titles;
    for (int i = 0; i < 3; ++i)
        titles << window->tabStrip()->getTab(i)->getTabName();
    QCOMPARE(titles, (QStringList{"p1", "p2", "Home"}));
    QCOMPARE(window->tabStrip()->getTab(0)->getIcon(), QStringLiteral("127.0.0.1:%1").arg(m_pages->port()));

    // The user's file: a variable "browser.xml" lacks is not taken over.
    QCOMPARE(window->option().varSheet().value("name"), QStringLiteral("山田 太郎"));
    QVERIFY(!window->option().varSheet().contains("age"));
    QVERIFY(window->option().userOption().isNote());

    // The history holds the three tabs under their views' identities.
    QStringList expected;
    for (ZuBWebView *view : window->views())
        expected << view->url().toString();
    QTRY_COMPARE(ZuBHistoryRestore::readAllUrl(), expected);
    const QString history = QString::fromUtf8(ZuBTestFolder::read(ZuBHistoryRestore::filePath()));
    QVERIFY(history.startsWith(QString::number(window->views().first()->identity()) + ","));
}

void TestZuBMainWindow::normalization_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("a three-letter word: scheme only") << "abc" << "http://abc";
    QTest::newRow("four letters") << "http" << "http://http";
    QTest::newRow("a name with one dot: scheme and www") << "shop.example" << "http://www.shop.example";
    QTest::newRow("two dots: scheme only") << "www.shop.example" << "http://www.shop.example";
    QTest::newRow("three parts") << "a.b.c" << "http://a.b.c";
    QTest::newRow("with a path") << "shop.example/a?b=1" << "http://www.shop.example/a?b=1";
    QTest::newRow("secure scheme unchanged") << "https://shop.example/a" << "https://shop.example/a";
    QTest::newRow("scheme in capitals") << "HTTPS://x" << "https://x";
    QTest::newRow("plain scheme") << "http://shop.example" << "http://shop.example";
    // Begins with the letters of the scheme: parsed as it is, so it gets no scheme.
    QTest::newRow("httpx.example") << "httpx.example" << "httpx.example";
    QTest::newRow("loopback with a port") << "127.0.0.1:8123/x" << "http://127.0.0.1:8123/x";
}

void TestZuBMainWindow::normalization()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QCOMPARE(normalizeAddress(text).toString(), address);
}

void TestZuBMainWindow::hostAndPort_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("site");
    QTest::addColumn<int>("port");
    QTest::newRow("no port") << "http://shop.example/a?b" << "shop.example" << -1;
    QTest::newRow("other port") << "http://shop.example:8123/a" << "shop.example:8123" << 8123;
    QTest::newRow("the scheme's own port") << "http://shop.example:80/" << "shop.example" << -1;
    QTest::newRow("secure, its own port") << "https://shop.example:443/" << "shop.example" << -1;
    QTest::newRow("secure, other port") << "https://shop.example:8443/" << "shop.example:8443" << 8443;
    QTest::newRow("IPv6 loopback") << "http://[::1]:8123/" << "[::1]:8123" << 8123;
    QTest::newRow("unicode host") << QString::fromUtf8("http://例子.cn:81/") << QString::fromUtf8("例子.cn:81") << 81;
    QTest::newRow("no host") << "about:blank" << "" << -1;
}

// The site part of an address keeps a port that is not the scheme's own, and an address made of
// it again has that port.
void TestZuBMainWindow::hostAndPort()
{
    QFETCH(QString, url);
    QFETCH(QString, site);
    QFETCH(int, port);
    QCOMPARE(::hostAndPort(QUrl(url)), site);
    QCOMPARE(normalizeAddress(site).port(), port);
}

// The address bar's text is normalised and opened in the current tab; an empty text opens nothing.
void TestZuBMainWindow::addressBar()
{
    std::unique_ptr<ZuBrowser> window = makeWindow();
    QVERIFY(loadsEnded(*window));
    ZuBWebView *view = window->views().last();
    window->updateUrlEdit(QString());
    window->goBtnClicked();
    QCOMPARE(view->url(), QUrl(page("home")));
    const QString typed = page("p9").mid(QStringLiteral("http://").size());
    window->goBtnClicked(typed);
    QTRY_COMPARE(view->title(), QStringLiteral("p9"));
    QCOMPARE(view->url(), QUrl(page("p9")));
    QCOMPARE(window->views().size(), 1);
}

// Random steps through every tab slot, stale indexes among them: after each step the views, the
// tab widget's pages and the strip's tabs agree in length and order, the current tab is where the
// slot puts it, and closing the last tab opens the home tab.
void TestZuBMainWindow::tabsStayInStep()
{
    std::unique_ptr<ZuBrowser> window = makeWindow();
    QVERIFY(loadsEnded(*window));
    QList<ZuBWebView *> model = window->views();
    std::mt19937 random(20240518);
    int next = 0;
    QStringList steps;
    auto newView = [&](const QList<ZuBWebView *> &before) -> ZuBWebView * {
        for (ZuBWebView *view : window->views()) {
            if (!before.contains(view))
                return view;
        }
        return nullptr;
    };
    for (int step = 0; step < 36; ++step) {
        const QList<ZuBWebView *> before = window->views();
        const int count = model.size();
        const int index = int(random() % unsigned(count));
        int current = window->tabWidget()->currentIndex();
        const int kind = int(random() % 8);
        switch (kind) {
        case 0:
        case 1: {
            const QString name = QStringLiteral("p%1").arg(++next);
            steps << "open " + name;
            window->openNewTab(page(name));
            model.append(newView(before));
            current = model.size() - 1;
            break;
        }
        case 2:
            steps << QStringLiteral("close %1").arg(index);
            window->tabClosed(index);
            model.removeAt(index);
            if (model.isEmpty()) {
                model.append(newView(before));
                QCOMPARE(model.last()->url(), window->homeUrl());
                current = 0;
            } else {
                current = index < model.size() ? index : index - 1;
            }
            break;
        case 3:
            steps << QStringLiteral("close right of %1").arg(index);
            window->rightTabClosed(index);
            model = model.mid(0, index + 1);
            current = index;
            break;
        case 4:
            steps << QStringLiteral("close left of %1").arg(index);
            window->leftTabClosed(index);
            model = model.mid(index);
            current = 0;
            break;
        case 5:
            steps << QStringLiteral("copy %1").arg(index);
            window->copyTabClicked(window->tabStrip()->getTab(index));
            model.insert(index + 1, newView(before));
            current = index + 1;
            break;
        case 6: {
            const QString name = QStringLiteral("p%1").arg(++next);
            steps << QStringLiteral("link of %1 to %2").arg(index).arg(name);
            window->createNewTab(model.at(index), QUrl(page(name)));
            model.insert(index + 1, newView(before));
            current = index + 1;
            break;
        }
        default: {
            // Queued strip signals may name a tab that has gone.
            const int stale = QList<int>{-1, count, count + 3}.at(int(random() % 3));
            steps << QStringLiteral("stale %1").arg(stale);
            window->tabClosed(stale);
            window->rightTabClosed(stale);
            window->leftTabClosed(stale);
            window->tabClicked(stale);
            window->tabDoubleClicked(stale);
            window->favoriteBtnClicked(stale);
            break;
        }
        }
        const QString trail = steps.join(" / ");
        QVERIFY2(!model.contains(nullptr), qPrintable(trail));
        QVERIFY2(window->views() == model, qPrintable(trail));
        QCOMPARE(window->tabWidget()->currentIndex(), current);
        QVERIFY(loadsEnded(*window));
        const QString difference = inStep(*window);
        QVERIFY2(difference.isEmpty(), qPrintable(difference + " after " + trail));
    }
    QCOMPARE(m_kit->shown, QStringList());
}

// The Part's edge cases of closing: the rightmost of several, the right of the last, the left
// of the first, and the last tab of all.
void TestZuBMainWindow::tabEdges()
{
    std::unique_ptr<ZuBrowser> window = makeWindow();
    window->openNewTab(page("p1"));
    window->openNewTab(page("p2"));
    QVERIFY(loadsEnded(*window));
    QCOMPARE(window->views().size(), 3);

    window->tabClosed(2);
    QCOMPARE(window->views().size(), 2);
    QCOMPARE(window->tabWidget()->currentIndex(), 1);
    QCOMPARE(window->tabStrip()->getCurrentTab(), 1);

    window->tabClicked(0);
    window->rightTabClosed(1);
    QCOMPARE(window->views().size(), 2);
    QCOMPARE(window->tabWidget()->currentIndex(), 1);
    window->leftTabClosed(0);
    QCOMPARE(window->views().size(), 2);
    QCOMPARE(window->tabWidget()->currentIndex(), 0);

    // Closing from the strip reaches the window queued.
    window->tabStrip()->getTab(0)->qml_ClickClose();
    QCOMPARE(window->views().size(), 2);
    QTRY_COMPARE(window->views().size(), 1);
    ZuBWebView *last = window->views().first();
    window->tabClosed(0);
    QCOMPARE(window->views().size(), 1);
    QVERIFY(window->views().first() != last);
    QCOMPARE(window->views().first()->url(), window->homeUrl());
    QCOMPARE(inStep(*window), QString());
}

// A copy opens the host of the tab's page, not the page, on the page's port: the test server's
// port, where the site's root and its icon are.
void TestZuBMainWindow::copyOpensTheHost()
{
    std::unique_ptr<ZuBrowser> window = makeWindow();
    window->openNewTab(page("deep/inside?x=1"));
    QVERIFY(loadsEnded(*window));
    const QString site = QStringLiteral("127.0.0.1:%1").arg(m_pages->port());
    QCOMPARE(window->tabStrip()->getTab(1)->getIcon(), site);
    const int rootLoads = m_pages->count("/");
    window->copyTabClicked(window->tabStrip()->getTab(1));
    QCOMPARE(window->views().size(), 3);
    QVERIFY(loadsEnded(*window));
    const QUrl copy = window->views().at(2)->url();
    QCOMPARE(copy.toString(), "http://" + site + "/");
    QCOMPARE(m_pages->count("/"), rootLoads + 1);
    // A tab the strip does not hold copies nothing.
    ZuSC_TabBar other;
    window->copyTabClicked(other.insertTab(0, QStringLiteral("x")));
    QCOMPARE(window->views().size(), 3);
}

void TestZuBMainWindow::translateButton_data()
{
    QTest::addColumn<double>("share");
    QTest::addColumn<QString>("colour");

    QTest::newRow("0") << 0.0 << "white";
    QTest::newRow("0.0001") << 0.0001 << "white";
    QTest::newRow("just above") << 0.00011 << "red";
    QTest::newRow("half") << 0.5 << "red";
    QTest::newRow("0.9999") << 0.9999 << "white";
    QTest::newRow("1") << 1.0 << "white";
}

void TestZuBMainWindow::translateButton()
{
    QFETCH(double, share);
    QFETCH(QString, colour);
    QCOMPARE(ZuBrowser::translateButtonColor(share), colour);
}

// The caption follows the current tab's translation switch.
void TestZuBMainWindow::translateButtonFollowsTheTab()
{
    std::unique_ptr<ZuBrowser> window = makeWindow();
    window->openNewTab(page("p1"));
    QVERIFY(loadsEnded(*window));
    QCOMPARE(window->changeText(), QStringLiteral("翻译"));
    QCOMPARE(window->textColor(), QStringLiteral("white"));
    QSignalSpy caption(window.get(), &ZuBrowser::textChanged);
    window->transBtnClicked();
    QVERIFY(caption.count() >= 1);
    QCOMPARE(window->changeText(), QStringLiteral("恢复"));
    QVERIFY(window->getIsUserClickTrans());
    caption.clear();
    window->tabClicked(0);
    QVERIFY(caption.count() >= 1);
    QCOMPARE(window->changeText(), QStringLiteral("翻译"));
    QVERIFY(!window->getIsUserClickTrans());
}

// The right-area button, as QML calls it: hides every form panel, then shows them again; a tab
// made while they are hidden starts hidden; the button's picture follows.
void TestZuBMainWindow::rightAreaTwice()
{
    std::unique_ptr<ZuBrowser> window = makeWindow();
    window->show();
    window->openNewTab(page("p1"));
    QVERIFY(loadsEnded(*window));
    QQuickItem *button = window->titleBar()->rootObject()->findChild<QQuickItem *>("rightAreaBtn");
    QVERIFY(button);
    const QString shownPicture = button->property("button_Image").toString();
    auto panelsVisible = [&window](bool visible) {
        for (ZuBWebView *view : window->views()) {
            if (view->formPanel()->getWidget()->isVisibleTo(view) != visible)
                return false;
        }
        return true;
    };
    QVERIFY(panelsVisible(true));
    QSignalSpy changed(window.get(), &ZuBrowser::hideRightAreaChanged);
    window->hideRightClicked(window->hideRightArea());
    QVERIFY(window->hideRightArea());
    QVERIFY(panelsVisible(false));
    QVERIFY(button->property("button_Image").toString() != shownPicture);
    window->openNewTab(page("p2"));
    QVERIFY(panelsVisible(false));
    window->hideRightClicked(window->hideRightArea());
    QVERIFY(!window->hideRightArea());
    QVERIFY(panelsVisible(true));
    QCOMPARE(button->property("button_Image").toString(), shownPicture);
    QCOMPARE(changed.count(), 2);

    window->hideLeftClicked(false);
    QVERIFY(!window->leftDrawer()->isVisible());
    window->hideLeftClicked(true);
    QVERIFY(window->leftDrawer()->isVisible());
}

// Every finished load counts a visit and rewrites "user.config".
void TestZuBMainWindow::loadEndRecordsTheVisit()
{
    std::unique_ptr<ZuBrowser> window = makeWindow();
    QVERIFY(loadsEnded(*window));
    const ZuBUserOption &user = window->option().userOption();
    const int index = user.indexOfVisit(page("home"));
    QVERIFY(index >= 0);
    QCOMPARE(user.visitAt(index)->title(), QStringLiteral("Home"));
    const int visits = user.visitAt(index)->visits();
    window->refreshBtnClicked();
    QTRY_COMPARE(user.visitAt(index)->visits(), visits + 1);
    ZuBOOption saved;
    QVERIFY(saved.loadFromFile(ZuBOOption::userFilePath()));
    QVERIFY(saved.userOption().indexOfVisit(page("home")) >= 0);
}

// A user file cut short (a full disk, an outside editor): the window starts with the published
// values, and before its first save writes over the file, the file is kept aside whole, once,
// with a log line naming both.
void TestZuBMainWindow::cutUserFileIsKeptAside()
{
    const QString userPath = ZuBOOption::userFilePath();
    const QByteArray full = ZuBTestFolder::read(userPath);
    QVERIFY(full.contains("山田 太郎"));
    const QByteArray cut = full.left(full.indexOf("山田 太郎") + 4);
    QVERIFY(ZuBTestFolder::write(userPath, cut));
    zutest::ZuTestLogCapture log;
    std::unique_ptr<ZuBrowser> window = makeWindow();
    QVERIFY(window->option().varSheet().value("name") != QStringLiteral("山田 太郎"));
    QVERIFY(loadsEnded(*window));
    // The home page's load end saves the visit; a second save keeps nothing more aside.
    QTRY_VERIFY(ZuBOOption().loadFromFile(userPath));
    window->pushEnter();

    const QStringList aside = m_folder->keptAside(QStringLiteral("user.config"));
    QCOMPARE(aside.size(), 1);
    const QString asidePath = aside.first();
    QCOMPARE(ZuBTestFolder::read(asidePath), cut);
    const QString line = ZuBTestFolder::keptAsideLine(QFileInfo(userPath).absoluteFilePath(), asidePath);
    QVERIFY2(log.messages(zulog::KindError).contains(line), qPrintable(log.messages(zulog::KindError).join('\n')));
    // Kept aside as private as the file was.
    QCOMPARE(QFileInfo(asidePath).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void TestZuBMainWindow::f5Reloads()
{
    std::unique_ptr<ZuBrowser> window = makeWindow();
    QVERIFY(loadsEnded(*window));
    const int before = m_pages->count("/home");
    QTest::keyRelease(window.get(), Qt::Key_F5);
    QTRY_COMPARE(m_pages->count("/home"), before + 1);
}

void TestZuBMainWindow::favorites_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");

    // After the merge of the fixtures: 日本购物 and 书店 from "browser.xml", 我的收藏 the user's; the
    // test adds the user's group 旅行 behind them.
    QTest::newRow("existing group") << "ok 0"
                                    << QStringList{"日本购物: Rakuda, Page", "书店:", "我的收藏: 旧书店", "旅行: 旅馆"};
    QTest::newRow("new group") << "new 新组 4"
                               << QStringList{"日本购物: Rakuda", "书店:", "我的收藏: 旧书店", "旅行: 旅馆", "新组: Page"};
    QTest::newRow("user group renamed to another group's title")
        << "rename 书店 2 2" << QStringList{"日本购物: Rakuda", "书店: 旧书店, Page", "旅行: 旅馆"};
    // The merge of the renamed group must not shift the groups after it.
    QTest::newRow("renamed group merged, page into a later group")
        << "rename 书店 2 3" << QStringList{"日本购物: Rakuda", "书店: 旧书店", "旅行: 旅馆, Page"};
    QTest::newRow("a published group keeps its title")
        << "rename 别的 0 0" << QStringList{"日本购物: Rakuda, Page", "书店:", "我的收藏: 旧书店", "旅行: 旅馆"};
    QTest::newRow("the address moves from another group")
        << "move 0" << QStringList{"日本购物: Rakuda, Page", "书店:", "我的收藏:", "旅行: 旅馆"};
    QTest::newRow("cancel") << "cancel" << QStringList{"日本购物: Rakuda", "书店:", "我的收藏: 旧书店", "旅行: 旅馆"};
}

// The favourites window as the user answers it; the tree is checked in the window, in the
// drawer and in "user.config".
void TestZuBMainWindow::favorites()
{
    QFETCH(QString, action);
    QFETCH(QStringList, expected);

    ZuBrowser *window = &rowWindow();
    QVERIFY(loadsEnded(*window));
    // The tree as the start made it: "browser.xml" with the user's part of "user.config".
    ZuBOOption start;
    QVERIFY(start.loadFromFile(ZuBTestFolder::fixture("browser.xml")));
    QVERIFY(start.mergeUserFile(ZuBTestFolder::fixture("user.config")));
    const QUuid travel = QUuid::createUuid();
    start.web().addRoot(new ZuBOWebItem(QStringLiteral("旅行"), travel));
    start.web().addChild(new ZuBOWebItem(QStringLiteral("旅馆"), QStringLiteral("http://inn.example/"), travel), travel);
    ZuBOWeb &web = window->option().web();
    while (web.itemCount() > 0)
        web.removeItemAt(0);
    for (const ZuBOWebItem *item : start.web().items()) {
        if (item->isRoot())
            web.addRoot(new ZuBOWebItem(*item));
        else
            web.addChild(new ZuBOWebItem(*item), item->parentID());
    }
    window->_showLeftWebList();
    QVERIFY(window->_saveUserData());

    const QStringList words = action.split(' ');
    m_kit->answer = [&words](QDialog &dialog, QObject *content) {
        auto *favorites = qobject_cast<ZuBOFavoriteList *>(content);
        if (!favorites)
            return int(QDialog::Rejected);
        const QString verb = words.first();
        if (verb == "cancel") {
            favorites->cancelClick();
        } else if (verb == "new") {
            favorites->createClick();
            favorites->rename(words.at(1), words.at(2).toInt());
            favorites->okClick("Page", favorites->webUrl(), words.at(2).toInt());
        } else if (verb == "rename") {
            favorites->rename(words.at(1), words.at(2).toInt());
            favorites->okClick("Page", favorites->webUrl(), words.at(3).toInt());
        } else if (verb == "move") {
            favorites->okClick("Page", "http://books.example/", words.at(1).toInt());
        } else {
            favorites->okClick("Page", favorites->webUrl(), words.at(1).toInt());
        }
        return dialog.result();
    };
    window->favoriteBtnClicked();
    QCOMPARE(m_kit->shown, QStringList{"ZuBOFavoriteList"});
    QCOMPARE(tree(window->option().web()), expected);

    auto *drawers = qobject_cast<ZuSC_WebDrawerList *>(
        window->leftDrawer()->getCoreObejct()->findControlByName("webDrawerControl"));
    QCOMPARE(drawers->getDrawerCount(), expected.size());
    ZuBOOption saved;
    QVERIFY(saved.loadFromFile(ZuBOOption::userFilePath()));
    QCOMPARE(tree(saved.web()), expected);
    if (action != "cancel") {
        QList<ZuBOWebItem *> all = window->option().web().items();
        const auto page = std::find_if(all.begin(), all.end(), [](ZuBOWebItem *item) { return item->title() == "Page"; });
        QVERIFY(page != all.end());
        QVERIFY((*page)->isUserCreat());
        QCOMPARE((*page)->url(), action.startsWith("move") ? QString("http://books.example/") : this->page("home"));
    }
}

void TestZuBMainWindow::doubleClick_data()
{
    QTest::addColumn<bool>("note");
    QTest::addColumn<bool>("close");
    // "yes" or "no" to the question; "" when none is expected.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("noteAfter");
    QTest::addColumn<bool>("closeAfter");

    QTest::newRow("remembered: close") << true << true << "" << false << true << true << true;
    QTest::newRow("remembered: keep") << true << false << "" << false << false << true << false;
    QTest::newRow("asked: yes") << false << false << "yes" << false << true << false << true;
    QTest::newRow("asked: yes, remember") << false << false << "yes" << true << true << true << true;
    QTest::newRow("asked: no, remember") << false << true << "no" << true << false << true << false;
    QTest::newRow("asked: no") << false << true << "no" << false << false << false << false;
}

void TestZuBMainWindow::doubleClick()
{
    QFETCH(bool, note);
    QFETCH(bool, close);
    QFETCH(QString, answer);
    QFETCH(bool, remember);
    QFETCH(bool, closed);
    QFETCH(bool, noteAfter);
    QFETCH(bool, closeAfter);

    ZuBrowser *window = &rowWindow();
    while (window->views().size() < 2)
        window->openNewTab(page("p1"));
    QVERIFY(loadsEnded(*window));
    window->option().userOption().setNote(note);
    window->option().userOption().setClose(close);
    m_kit->answer = [&](QDialog &dialog, QObject *content) {
        auto *question = qobject_cast<ZuBDoubleClicked *>(content);
        if (!question)
            return int(QDialog::Rejected);
        QQuickItem *box = question->rootObject()->findChild<QQuickItem *>("rememberBox");
        box->setProperty("checked", remember);
        if (answer == "yes")
            question->yesClicked();
        else
            question->noClicked();
        return dialog.result();
    };
    ZuBWebView *asked = window->views().at(1);
    const QList<ZuBWebView *> before = window->views();
    window->tabDoubleClicked(1);
    QCOMPARE(m_kit->shown, answer.isEmpty() ? QStringList() : QStringList{"ZuBDoubleClicked"});
    // Exactly the asked tab goes, or none.
    QList<ZuBWebView *> expected = before;
    if (closed)
        expected.removeOne(asked);
    QStringList urls;
    for (const ZuBWebView *view : window->views())
        urls << view->url().toString();
    QVERIFY2(window->views() == expected, qPrintable(urls.join(QLatin1Char(' '))));
    QCOMPARE(window->option().userOption().isNote(), noteAfter);
    QCOMPARE(window->option().userOption().isClose(), closeAfter);
    if (!answer.isEmpty()) {
        ZuBOOption saved;
        QVERIFY(saved.loadFromFile(ZuBOOption::userFilePath()));
        QCOMPARE(saved.userOption().isNote(), noteAfter);
        QCOMPARE(saved.userOption().isClose(), closeAfter);
    }
    QCOMPARE(inStep(*window), QString());
}

// While the question is open, a tab left of the asked one closes: the asked tab, not the one
// that took its index, is closed.
void TestZuBMainWindow::doubleClickedTabMovesDuringTheQuestion()
{
    std::unique_ptr<ZuBrowser> window = makeWindow();
    window->openNewTab(page("p1"));
    window->openNewTab(page("p2"));
    QVERIFY(loadsEnded(*window));
    ZuBWebView *first = window->views().at(0);
    ZuBWebView *asked = window->views().at(1);
    ZuBWebView *last = window->views().at(2);
    window->option().userOption().setNote(false);
    m_kit->answer = [&](QDialog &dialog, QObject *content) {
        window->tabClosed(0);
        qobject_cast<ZuBDoubleClicked *>(content)->yesClicked();
        return dialog.result();
    };
    window->tabDoubleClicked(1);
    QVERIFY(!window->views().contains(first));
    QCOMPARE(window->views(), QList<ZuBWebView *>{last});
    Q_UNUSED(asked)
    QCOMPARE(inStep(*window), QString());
}

// "代理设置" and "Internet选项" (title bar menu, and the logo menu's entry) open the one proxy
// settings dialog once control is back in the event loop.
void TestZuBMainWindow::proxySettings()
{
    std::unique_ptr<ZuBrowser> window = makeWindow();
    window->show();
    window->internetClicked();
    QVERIFY(!window->proxyDialog());
    QTRY_VERIFY(window->proxyDialog() && window->proxyDialog()->isVisible());
    ZuBProxyDialog *dialog = window->proxyDialog();
    // Its buttons speak Chinese like the rest of the browser.
    QStringList captions;
    for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        captions << button->text();
    captions.sort();
    QCOMPARE(captions, (QStringList{"使用代理服务器", "取消", "确定"}));
    window->proxyClicked();
    QTest::qWait(50);
    QCOMPARE(window->proxyDialog(), dialog);
    QCOMPARE(window->findChildren<ZuBProxyDialog *>().size(), 1);
    dialog->reject();
    QTRY_VERIFY(!window->proxyDialog());

    QSize menuSize;
    QRect menuStart;
    m_kit->answer = [&](QDialog &dialog, QObject *content) {
        if (auto *framed = qobject_cast<ZuBQMLDialog *>(&dialog)) {
            menuSize = framed->size();
            menuStart = framed->startRect();
        }
        if (auto *menu = qobject_cast<ZuBrowIcoMenu *>(content))
            menu->testClicked();
        return dialog.result();
    };
    window->startBtnClicked();
    QCOMPARE(m_kit->shown, QStringList{"ZuBrowIcoMenu"});
    QCOMPARE(menuSize, QSize(220, 100));
    QCOMPARE(menuStart.size(), QSize(220, 0));
    QTRY_VERIFY(window->proxyDialog() && window->proxyDialog()->isVisible());
    window->proxyDialog()->reject();
}

QTEST_MAIN(TestZuBMainWindow)
#include "tst_zub_mainwindow.moc"
