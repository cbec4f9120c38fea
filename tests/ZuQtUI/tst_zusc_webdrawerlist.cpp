/*
 * Checks the list of drawers, each with a title and a set of web entries, as objects and as the
 * QML view that opens, closes and deletes them. Data goes in through insertDrawer() and
 * addSubWebItem(); clicks come back as signals that carry the drawer or entry itself, which a
 * handler can pass straight to removeDrawer() or removeSubDrawer(). Several tests rely on fixed
 * heights: a closed drawer is 30 high and each entry adds 85 when it is open. Further tests cover
 * the view's debug output and the display of markup as plain text.
 */
#include "ZuQmlTestHost.h"
#include "ZuQuickTestMain.h"
#include "ZuRequestProbe.h"
#include "ZuSC_WebDrawerItem.h"
#include "ZuSC_WebDrawerList.h"
#include "ZuSC_WebDrawerSubItem.h"

#include <QLoggingCategory>
#include <QPointer>

using zutest::ZuQmlTestHost;

namespace {

const QByteArray kDrawerDocument = R"(
    import QtQuick 2.2
    Item {
        ZuSC_WebDrawerList { objectName: "drawers"; controlName: "webDrawerControl"; width: 280; height: 560 }
    })";

// The drawers beside a text in styled format, which shows what markup in a title would do.
const QByteArray kDrawerAndStyledText = R"(
    import QtQuick 2.2
    Item {
        ZuSC_WebDrawerList { controlName: "webDrawerControl"; width: 280; height: 560 }
        Text { objectName: "styled"; y: 570; textFormat: Text.StyledText }
    })";

// Makes an entry without a parent and hands it to the drawer. The returned pointer is for watching
// and comparing only: removing the entry through the list deletes it, so callers must not.
ZuSC_WebDrawerSubItem *addEntry(ZuSC_WebDrawerItem *drawer, const QString &title, bool userAdd)
{
    auto *entry = new ZuSC_WebDrawerSubItem;
    entry->setWebTitle(title);
    entry->setWebDescription(title + " 的说明");
    entry->setWebUrl("http://" + title + ".example/");
    entry->setUserAdd(userAdd);
    entry->setID(QUuid::createUuid());
    drawer->addSubWebItem(entry);
    return entry;
}

// What the browser's site navigation does: a group with user entries, rebuilt from scratch.
void fillSites(ZuSC_WebDrawerList *list, int groups)
{
    // Starting from an empty list means that all drawers and entries are new objects. Connections
    // made to the earlier ones do not carry over, and zero groups simply leaves the list empty.
    list->clear();
    for (int g = 0; g < groups; ++g) {
        ZuSC_WebDrawerItem *drawer = list->insertDrawer(g, QString("分组%1").arg(g), true, QUuid::createUuid());
        for (int e = 0; e < 2; ++e)
            addEntry(drawer, QString("site%1_%2").arg(g).arg(e), true);
    }
}

// Debug lines written while it lives (one capture at a time).
class DebugCapture
{
public:
    // The message handler belongs to the whole process, so the earlier one is kept for passing
    // messages on and for being put back.
    DebugCapture() { s_previous = qInstallMessageHandler(&DebugCapture::handle); }
    // Puts the earlier handler back first and then empties the shared lines, so the next capture
    // starts with none.
    ~DebugCapture()
    {
        qInstallMessageHandler(s_previous);
        s_lines.clear();
    }
    QStringList lines() const { return s_lines; }

private:
    // Qt takes a plain function here, so the handler and its data are static. That is why captures
    // must not overlap: a second one would store this very function as the previous handler, which
    // would then call itself without end.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtDebugMsg)
            s_lines.append(QString::fromLatin1(context.category) + QLatin1Char(' ') + message);
        // Every message is passed on, debug or not, so capturing hides nothing from the handler
        // that was there before.
        s_previous(type, context, message);
    }
    static QtMessageHandler s_previous;
    static QStringList s_lines;
};

QtMessageHandler DebugCapture::s_previous = nullptr;
QStringList DebugCapture::s_lines;

} // namespace

// Each slot builds its own list or host, so none depends on drawers left by another.
class TestZuSCWebDrawerList : public QObject
{
    Q_OBJECT

private slots:
    void drawersAndEntries();
    void openDrawerInQml();
    void heightLinesOnlyWhenAskedFor();
    void deleteFromOwnHandlersRepeatedly();
    void textsShownAsPlainText();
};

void TestZuSCWebDrawerList::drawersAndEntries()
{
    ZuSC_WebDrawerList list(11);
    QSignalSpy listChanged(&list, &ZuSC_WebDrawerList::drawerListChanged);
    list.clear();
    // Clearing signals even when the list was already empty.
    QCOMPARE(listChanged.count(), 1);

    ZuSC_WebDrawerItem *b = list.insertDrawer(0, "b", false, {});
    // Places out of range are clamped: -1 puts a before b, and 9 puts c at the end, giving a, b,
    // c.
    ZuSC_WebDrawerItem *a = list.insertDrawer(-1, "a", true, QUuid::createUuid());
    ZuSC_WebDrawerItem *c = list.insertDrawer(9, "c", false, {});
    QCOMPARE(list.getDrawerCount(), 3);
    QCOMPARE(list.getDrawer(0), a);
    QCOMPARE(list.getDrawer(2), c);
    QCOMPARE(list.getDrawer(3), nullptr);
    QVERIFY(a->isUserAdd() && !b->isUserAdd());

    ZuSC_WebDrawerSubItem *entry = addEntry(b, "shop", false);
    addEntry(c, "other", false);
    QSignalSpy aChanged(a, &ZuSC_WebDrawerItem::subWebListChanged);
    QSignalSpy bChanged(b, &ZuSC_WebDrawerItem::subWebListChanged);
    QSignalSpy cChanged(c, &ZuSC_WebDrawerItem::subWebListChanged);
    QPointer<ZuSC_WebDrawerSubItem> removed = entry;
    // The caller names only the entry and not its drawer. Three signals are expected across the
    // three drawers although just one entry goes, so a listener cannot conclude from the signal
    // that its drawer has lost something.
    list.removeSubDrawer(entry);
    QCOMPARE(b->getSubWebCount(), 0);
    QCOMPARE(c->getSubWebCount(), 1);
    QCOMPARE(aChanged.count() + bChanged.count() + cChanged.count(), 3);
    // Deletion is complete only after events have run, and the QPointer shows it.
    ZuQmlTestHost::settle();
    QVERIFY(removed.isNull());

    // A drawer of another list must not be removed or deleted by this one. The call still signals
    // once, and events are processed before the check so that a wrongly scheduled deletion would
    // come to light.
    ZuSC_WebDrawerList other(12);
    ZuSC_WebDrawerItem *foreign = other.insertDrawer(0, "x", false, {});
    listChanged.clear();
    list.removeDrawer(foreign);
    QCOMPARE(listChanged.count(), 1);
    QCOMPARE(list.getDrawerCount(), 3);
    ZuQmlTestHost::settle();
    QCOMPARE(other.getDrawer(0), foreign);

    // Setters tell only changes; another icon object is a change.
    QSignalSpy title(a, &ZuSC_WebDrawerItem::drawserTitleChanged);
    QSignalSpy icon(a, &ZuSC_WebDrawerItem::drawerIconChanged);
    // The title is "a" already, so only the change to "A" counts.
    a->setDrawerTitle("a");
    a->setDrawerTitle("A");
    const QIcon picture(QPixmap(4, 4));
    a->setDrawerIcon(picture);
    // The same icon a second time is silent. The first setting and the separately made icon below
    // give the two signals expected.
    a->setDrawerIcon(picture);
    a->setDrawerIcon(QIcon(QPixmap(4, 4)));
    QCOMPARE(title.count(), 1);
    QCOMPARE(icon.count(), 2);
}

void TestZuSCWebDrawerList::openDrawerInQml()
{
    ZuQmlTestHost test(QSize(300, 600));
    QVERIFY(test.load(kDrawerDocument));
    auto *list = test.control<ZuSC_WebDrawerList>("webDrawerControl");
    ZuSC_WebDrawerItem *drawer = list->insertDrawer(0, "购物", false, {});
    ZuSC_WebDrawerSubItem *entries[3];
    // Only the middle entry is marked as added by the user, so the delete marks can be compared
    // within one drawer.
    for (int i = 0; i < 3; ++i)
        entries[i] = addEntry(drawer, QString("shop%1").arg(i), i == 1);
    list->insertDrawer(1, "我的", true, {});
    test.frame();

    QQuickItem *first = test.find("drawer_0");
    QCOMPARE(first->height(), 30.0);
    test.click(test.find("drawerBarArea", first));
    // Open height is the bar plus three entries: 30 + 3 * 85 = 285. The check waits, since the
    // height need not be reached right after the click.
    QTRY_COMPARE(first->height(), 30.0 + 3 * 85);

    // Delete marks only on what the user added.
    QVERIFY(!test.find("drawerDeleteMark", first)->isVisible());
    QVERIFY(test.find("drawerDeleteMark", test.find("drawer_1"))->isVisible());
    QVERIFY(!test.find("subWebDeleteMark", test.find("subWebItem_0", first))->isVisible());
    QVERIFY(test.find("subWebDeleteMark", test.find("subWebItem_1", first))->isVisible());

    // The spies sit on two different entries, so each click must reach the right one: the body of
    // entry 2, and the delete mark of entry 1.
    QSignalSpy clicked(entries[2], &ZuSC_WebDrawerSubItem::clicked);
    QSignalSpy deleted(entries[1], &ZuSC_WebDrawerSubItem::btnClicked);
    test.click(test.find("subWebItemArea", test.find("subWebItem_2", first)));
    test.click(test.find("subWebDeleteArea", test.find("subWebItem_1", first)));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).value<ZuSC_WebDrawerSubItem *>(), entries[2]);
    // Only the signal is expected here. The removal itself is left to whoever listens, as the
    // deletion test shows.
    QCOMPARE(deleted.count(), 1);

    // A second click on the bar closes the drawer again.
    test.click(test.find("drawerBarArea", first));
    QTRY_COMPARE(first->height(), 30.0);
    QCOMPARE(test.warnings(), QStringList());
}

// The list's height lines are debug output of the category "zu.qml", off unless a logging rule
// turns it on.
void TestZuSCWebDrawerList::heightLinesOnlyWhenAskedFor()
{
    for (const bool on : {false, true}) {
        QLoggingCategory::setFilterRules(on ? QStringLiteral("zu.qml.debug=true") : QString());
        // Installed before the document loads, so lines written during loading are caught as well.
        DebugCapture debug;
        ZuQmlTestHost test(QSize(300, 600));
        QVERIFY(test.load(kDrawerDocument));
        fillSites(test.control<ZuSC_WebDrawerList>("webDrawerControl"), 2);
        test.frame();
        QStringList heights = debug.lines().filter(QStringLiteral("webDrawerListView.contentHeight"));
        if (on) {
            QVERIFY(!heights.isEmpty());
            // Two closed groups of 30 make 60. Only the last line is compared, since the height
            // may be reported on the way there too.
            QCOMPARE(heights.last(), QStringLiteral("zu.qml \"webDrawerListView.contentHeight\" 60"));
        } else {
            QCOMPARE(heights, QStringList());
        }
    }
    // Filter rules apply to the whole process, so they are reset for the tests that follow.
    QLoggingCategory::setFilterRules(QString());
}

// The browser removes a group or a site in answer to its own delete mark and then rebuilds
// the whole list; doing so again and again must leave nothing dangling.
void TestZuSCWebDrawerList::deleteFromOwnHandlersRepeatedly()
{
    ZuQmlTestHost test(QSize(300, 600));
    QVERIFY(test.load(kDrawerDocument));
    auto *list = test.control<ZuSC_WebDrawerList>("webDrawerControl");
    int groups = 3;
    int deletions = 0;
    // Held in a std::function so that the handlers can call it again: each rebuild makes new
    // objects that have no connections yet. The handlers refer to these locals, so no delete
    // signal may come after the test has returned.
    std::function<void()> wire = [&] {
        for (int g = 0; g < list->getDrawerCount(); ++g) {
            ZuSC_WebDrawerItem *drawer = list->getDrawer(g);
            connect(drawer, &ZuSC_WebDrawerItem::btnClicked, list, [&, list](ZuSC_WebDrawerItem *item) {
                // The drawer is removed and the list rebuilt while the signal of that same drawer
                // is still being delivered, so its object must outlast this handler.
                list->removeDrawer(item);
                fillSites(list, --groups);
                wire();
                ++deletions;
            });
            for (int e = 0; e < drawer->getSubWebCount(); ++e) {
                connect(drawer->getSubWebItem(e), &ZuSC_WebDrawerSubItem::btnClicked, list,
                        [&, list](ZuSC_WebDrawerSubItem *item) {
                            list->removeSubDrawer(item);
                            // The rebuild uses the same number of groups, so the deleted site
                            // returns and only the deletion counter moves on.
                            fillSites(list, groups);
                            wire();
                            ++deletions;
                        });
            }
        }
    };
    fillSites(list, groups);
    wire();
    while (groups > 0) {
        test.frame();
        QQuickItem *drawer = test.find("drawer_0");
        QVERIFY(drawer);
        // An even count deletes a site and an odd one deletes the group. From 3 groups that gives
        // site, group, site, group, site, group: 6 deletions in all.
        if (deletions % 2) {
            test.click(test.find("drawerDeleteArea", drawer));
        } else {
            test.click(test.find("drawerBarArea", drawer));
            // The delete mark of a site can be clicked only when the drawer is open, so the test
            // waits for the full 30 + 2 * 85 = 200. After each rebuild the drawer has to be opened
            // anew.
            QTRY_COMPARE(drawer->height(), 30.0 + 2 * 85);
            test.click(test.find("subWebDeleteArea", test.find("subWebItem_0", drawer)));
        }
    }
    QCOMPARE(deletions, 6); // each group: one of its sites, then the group
    QCOMPARE(list->getDrawerCount(), 0);
    QCOMPARE(test.warnings(), QStringList());
}

// Group titles and the sites' titles, descriptions and addresses come from the configuration
// server and the user: their markup is shown as text, and an image they name is never fetched
// (the same markup as styled text is).
void TestZuSCWebDrawerList::textsShownAsPlainText()
{
    zutest::ZuRequestProbe probe;
    QVERIFY(probe.isListening());
    // The name appears both in the text and in the image path, so a request would tell which of
    // the texts had been interpreted.
    auto markup = [&](const QString &name) {
        return "<i>" + name + "</i><img src=\"" + probe.baseUrl() + "/" + name + ".png\">";
    };
    ZuQmlTestHost test(QSize(300, 600));
    QVERIFY(test.load(kDrawerAndStyledText));
    auto *list = test.control<ZuSC_WebDrawerList>("webDrawerControl");
    ZuSC_WebDrawerItem *drawer = list->insertDrawer(0, markup("group"), false, {});
    auto *entry = new ZuSC_WebDrawerSubItem;
    entry->setWebTitle(markup("title"));
    entry->setWebDescription(markup("description"));
    entry->setWebUrl(markup("url"));
    drawer->addSubWebItem(entry);
    test.frame();
    QQuickItem *shown = test.find("drawer_0");
    test.click(test.find("drawerBarArea", shown));
    // With one entry the open drawer is 30 + 85 = 115 high; the entry's own texts are checked only
    // after that.
    QTRY_COMPARE(shown->height(), 30.0 + 85);

    // Pairs the object name of each text item with the word used in its markup.
    const QList<QPair<QString, QString>> texts{{"drawerTitle", "group"}, {"subWebTitle", "title"},
                                               {"subWebDescription", "description"}, {"subWebUrl", "url"}};
    for (const auto &text : texts) {
        QQuickItem *item = test.find(text.first, shown);
        QVERIFY2(item, qPrintable(text.first));
        QCOMPARE(item->property("text").toString(), markup(text.second));
        QCOMPARE(item->property("textFormat").toInt(), 0); // Text.PlainText
    }

    // Shows that the same markup does cause a request when styled. The list must then hold that
    // path alone, which rules out the group and all three texts of the entry.
    test.find("styled")->setProperty("text", markup("styled"));
    test.frame();
    QTRY_VERIFY(probe.paths().contains("/styled.png"));
    QCOMPARE(probe.paths(), QStringList{"/styled.png"});
    QCOMPARE(test.warnings(), QStringList());
}

// Supplies the entry point; the moc include stays last, after the class it needs.
ZU_QUICK_TEST_MAIN(TestZuSCWebDrawerList)
#include "tst_zusc_webdrawerlist.moc"
