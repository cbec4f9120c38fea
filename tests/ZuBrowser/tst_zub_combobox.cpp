/*
 * Checks the address combo box at three levels: its text and completion logic without a screen,
 * its QML screen driven by real key events, and the main window filling its list from recorded
 * visits. In the logic tests the state before an edit is set by hand and signal spies record what
 * the edit causes. The screen tests put the combo box into a Host window, wait until that window
 * is active and the field has the focus, and then compare the field with the combo box.
 * Suggestions come from Visits or from a ZuBUserOption, and local web servers count the icon
 * requests.
 */
#include "ZuBTestFolder.h"
#include "ZuBTestWebServer.h"
#include "ZuBUserOption.h"
#include "ZuBUserOptionItem.h"
#include "ZuBWebComboBox.h"
#include "ZuBWindowKit.h"
#include "ZuBrowser.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QString Shop = QStringLiteral("http://www.shop.example/a");

// Suggestions owned by the test.
class Visits
{
public:
    // Each url becomes one item, in the order given; that order matters because completion looks
    // at the first item.
    explicit Visits(const QStringList &urls)
    {
        for (const QString &url : urls)
            m_items.push_back(std::make_unique<ZuBUserOptionItem>(QStringLiteral("title of ") + url, url, 1));
    }
    // The pointers stay owned by this object, so it has to outlive the combo box that is given the
    // list; the tests declare it first for that reason.
    QList<QObject *> list() const
    {
        QList<QObject *> objects;
        for (const auto &item : m_items)
            objects << item.get();
        return objects;
    }

private:
    std::vector<std::unique_ptr<ZuBUserOptionItem>> m_items;
};

// The buffer writes the encoded image straight into bytes, so no file is needed.
QByteArray iconBytes()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives the same picture whatever path is asked for; which paths were asked is read from the
// server's record instead.
ZuBTestWebServer::Reply iconReply(const ZuBTestWebServer::Request &)
{
    ZuBTestWebServer::Reply reply;
    reply.contentType = "image/png";
    reply.body = iconBytes();
    return reply;
}

// The combo box's screen in a window beside a line edit.
class Host
{
public:
    // The combo box must outlive the host, because the screen works on it through the published
    // context; the tests declare it before the host. The line edit and the view are children of
    // the window and go with it.
    explicit Host(ZuBWebComboBox &combo)
    {
        auto *layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("other"));
        layout->addWidget(other);
        view = new QQuickWidget(&window);
        view->setResizeMode(QQuickWidget::SizeRootObjectToView);
        combo.setWidth(600);
        combo.setHeight(200);
        // Comes before setSource: the QML file is evaluated on loading and must find the combo box
        // in its context by then.
        combo.publishTo(view->engine(), view->rootContext());
        view->setSource(QUrl(QStringLiteral("qrc:/ZuBrowser/ZuBWebComboBox.qml")));
        view->setMinimumSize(600, 200);
        layout->addWidget(view);
        window.show();
        window.activateWindow();
    }

    // Looks the field up by its object name in the loaded screen, so it can be used only once
    // rootObject() exists; screenKeys() checks that before its first call.
    QQuickItem *field() const { return view->rootObject()->findChild<QQuickItem *>(QStringLiteral("urlField")); }
    QString fieldText() const { return field()->property("text").toString(); }

    QWidget window;
    QLineEdit *other = nullptr;
    QQuickWidget *view = nullptr;
};

} // namespace

class TestComboBox : public QObject
{
    Q_OBJECT

private slots:
    void updateList_data();
    void updateList();
    void lineEditorText();
    void screenKeys();
    void iconAskedOncePerHost();
    void focusStaysWhereItIsPut();
    void windowFillsTheList();
};

// In each row, before and selection are the state ahead of the edit, and typed is the whole text
// the field reports after it. The columns text and completion give what must stand there in the
// end, with the completion as start and end of the selected part. A completion of (-1, -1) means
// that nothing is completed, and a null returned means that no return is signalled.
void TestComboBox::updateList_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QPoint>("selection");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("completion");
    QTest::addColumn<bool>("urlChanged");
    QTest::addColumn<QString>("returned");

    const QStringList shop{Shop, QStringLiteral("http://other.example/")};
    const QPoint none(-1, -1);
    // The typed "www" begins a word of the first address, so the text becomes the address from
    // that word on and the part from 3 to 18 is selected.
    QTest::newRow("word start completes") << shop << "ww" << QPoint(2, 2) << "www" << "www.shop.example/a"
                                          << QPoint(3, 18) << true << QString();
    QTest::newRow("first word of the address") << shop << "htt" << QPoint(3, 3) << "http" << Shop << QPoint(4, 25)
                                               << true << QString();
    QTest::newRow("several words, the last begun") << shop << "www.sh" << QPoint(6, 6) << "www.sho"
                                                   << "www.shop.example/a" << QPoint(7, 18) << true << QString();
    // "hop" does occur in the address, but inside "shop" and not at the start of a word.
    QTest::newRow("middle of a word") << shop << "ho" << QPoint(2, 2) << "hop" << "hop" << none << true << QString();
    // The words are http, a, b, c and shop, so the match would be the fifth and is not taken.
    QTest::newRow("beyond the fourth word") << QStringList{"http://a.b.c.shop.example/"} << "sho" << QPoint(3, 3)
                                            << "shop" << "shop" << none << true << QString();
    QTest::newRow("typed text absent from the address") << shop << "www sho" << QPoint(7, 7) << "www shop"
                                                        << "www shop" << none << true << QString();
    QTest::newRow("first word not at the start") << shop << ".ww" << QPoint(3, 3) << ".www" << ".www" << none << true
                                                 << QString();
    // The second address would complete "www", but only the first one is looked at.
    QTest::newRow("only the first suggestion counts") << QStringList{"http://other.example/", Shop} << "ww"
                                                      << QPoint(2, 2) << "www" << "www" << none << true << QString();
    QTest::newRow("no suggestions") << QStringList() << "ww" << QPoint(2, 2) << "www" << "www" << none << true
                                    << QString();
    // Removing the selected completion leaves just the three characters ahead of it. Completing
    // again here would make the completion impossible to delete.
    QTest::newRow("backspace over the completion") << shop << "www.shop.example/a" << QPoint(3, 18) << "www"
                                                   << "www" << none << true << QString();
    // Also shorter than the text before, like the row above, but one character longer than the
    // unselected "www". The old selection is what tells typing from deleting.
    QTest::newRow("typing over the completion") << shop << "www.shop.example/a" << QPoint(3, 18) << "www."
                                                << "www.shop.example/a" << QPoint(4, 18) << true << QString();
    QTest::newRow("backspace") << shop << "wwwx" << QPoint(4, 4) << "www" << "www" << none << true << QString();
    // A text of the same length as before is not taken over: "abc" stays and no change is
    // signalled.
    QTest::newRow("same length") << shop << "abc" << QPoint(3, 3) << "abd" << "abc" << none << false << QString();
    // The line feed at the end stands for the return key; it is cut off and the rest is handed
    // over.
    QTest::newRow("return") << shop << "www.shop" << QPoint(8, 8) << "www.shop\n" << "www.shop" << none << false
                            << "www.shop";
    // A click arrives as the row's address with a line feed, so it takes the same path as return.
    QTest::newRow("click on a row") << shop << "ww" << QPoint(2, 2) << Shop + "\n" << Shop << none << false << Shop;
}

void TestComboBox::updateList()
{
    QFETCH(QStringList, urls);
    QFETCH(QString, before);
    QFETCH(QPoint, selection);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QPoint, completion);
    QFETCH(bool, urlChanged);
    QFETCH(QString, returned);

    const Visits visits(urls);
    ZuBWebComboBox combo;
    combo.setItemList(visits.list());
    combo.qml_SetText(before, false);
    // Any index other than -1 would do: the check for -1 after the edit then proves that a changed
    // address clears the highlight.
    combo.resetCurIndex(1);
    combo.resetSelected(selection.x(), selection.y());

    // The spies come after the preparation, so the signals it causes are not counted.
    QSignalSpy changed(&combo, &ZuBWebComboBox::urlChanged);
    QSignalSpy filled(&combo, &ZuBWebComboBox::inputedByUser);
    QSignalSpy returns(&combo, &ZuBWebComboBox::returnClicked);
    QSignalSpy closes(&combo, &ZuBWebComboBox::close);
    QStringList fillStates;
    connect(&combo, &ZuBWebComboBox::comboboxTextChanged, this,
            [&] { fillStates << (combo.fillAndSelectEdit() ? "filling " : "") + combo.text(); });

    // Everything above is the state the edit starts from, and everything below is its result.
    combo.updateList(typed);

    QCOMPARE(combo.text(), text);
    QCOMPARE(changed.count(), urlChanged ? 1 : 0);
    if (urlChanged)
        QCOMPARE(combo.curIndex(), -1);
    // The flag is up only while the completed text is announced. Left set, it would mark later
    // changes as completions too.
    QVERIFY(!combo.fillAndSelectEdit());
    if (completion != QPoint(-1, -1)) {
        QCOMPARE(filled.count(), 2);
        QCOMPARE(QPoint(combo.selectStart(), combo.selectEnd()), completion);
        // The last text announced must be the completed one, sent while the flag was still up,
        // since the slot reads the flag at that moment.
        QCOMPARE(fillStates.last(), "filling " + text);
    } else {
        QCOMPARE(filled.count(), 0);
    }
    // Tests for null and not for empty, so a row could also expect an empty address to be handed
    // over.
    QCOMPARE(returns.count(), returned.isNull() ? 0 : 1);
    QCOMPARE(closes.count(), returned.isNull() ? 0 : 1);
    if (!returned.isNull())
        QCOMPARE(returns.first().first().toString(), returned);
}

// The second argument of qml_SetText decides whether an unchanged text is announced again: with
// false the repeated "abc" gives no signal, with true it gives one. Line feeds are taken out of
// the text, and one after the first character counts as return.
void TestComboBox::lineEditorText()
{
    ZuBWebComboBox combo;
    QSignalSpy changed(&combo, &ZuBWebComboBox::comboboxTextChanged);
    QSignalSpy returned(&combo, &ZuBWebComboBox::comboboxReturnClicked);
    combo.qml_SetText(QStringLiteral("abc"), false);
    combo.qml_SetText(QStringLiteral("abc"), false);
    QCOMPARE(changed.count(), 1);
    combo.qml_SetText(QStringLiteral("abc"), true);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(returned.count(), 0);
    combo.qml_SetText(QStringLiteral("ab\nc"), true);
    QCOMPARE(combo.text(), QStringLiteral("abc"));
    QCOMPARE(returned.count(), 1);
    // A line feed at the very start is no return, so the count stays at 1.
    combo.qml_SetText(QStringLiteral("\nabc"), true);
    QCOMPARE(returned.count(), 1);
}

void TestComboBox::screenKeys()
{
    const QStringList urls{Shop, QStringLiteral("http://b.example/"), QStringLiteral("http://c.example/")};
    const Visits visits(urls);
    ZuBWebComboBox combo;
    combo.setItemList(visits.list());
    Host host(combo);
    // Key events reach the field only in an active window, so each screen test waits here before
    // it sets the focus.
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    QVERIFY(host.view->rootObject());
    host.view->setFocus();
    QTRY_VERIFY(host.field()->hasActiveFocus());

    // The arrow keys move the highlight round the list and put its address into the field.
    const struct
    {
        Qt::Key key;
        int index;
    } moves[] = {{Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 0},
                 {Qt::Key_Up, 2},   {Qt::Key_Up, 1},   {Qt::Key_Up, 0},   {Qt::Key_Up, 2}};
    // Starting without a highlight, the first Down gives 0. Down from 2 wraps to 0 and Up from 0
    // wraps to 2.
    for (const auto &move : moves) {
        QTest::keyClick(host.view, move.key);
        QCOMPARE(combo.curIndex(), move.index);
        QCOMPARE(combo.text(), urls.at(move.index));
        QCOMPARE(host.fieldText(), urls.at(move.index));
        QVERIFY(!combo.fillSelectedLine());
    }

    // Typing completes in place with the completion selected; backspace takes it away.
    QMetaObject::invokeMethod(host.field(), "selectAll");
    QTest::keyClick(host.view, Qt::Key_Delete);
    QCOMPARE(host.fieldText(), QString());
    // Each key replaces the selected completion of the one before, so after three keys the
    // unselected part is "www".
    QTest::keyClicks(host.view, QStringLiteral("www"));
    QCOMPARE(host.fieldText(), QStringLiteral("www.shop.example/a"));
    QCOMPARE(host.field()->property("selectedText").toString(), QStringLiteral(".shop.example/a"));
    QTest::keyClick(host.view, Qt::Key_Backspace);
    QCOMPARE(host.fieldText(), QStringLiteral("www"));
    QCOMPARE(combo.text(), QStringLiteral("www"));
    QTest::keyClick(host.view, Qt::Key_Period);
    QCOMPARE(host.fieldText(), QStringLiteral("www.shop.example/a"));

    // Return hands over the address.
    QSignalSpy returned(&combo, &ZuBWebComboBox::returnClicked);
    QTest::keyClick(host.view, Qt::Key_Return);
    QCOMPARE(returned.count(), 1);
    QCOMPARE(returned.first().first().toString(), QStringLiteral("www.shop.example/a"));
}

void TestComboBox::iconAskedOncePerHost()
{
    ZuBTestWebServer first(iconReply);
    ZuBTestWebServer second(iconReply);
    QVERIFY(first.start());
    QVERIFY(second.start());
    ZuBUserOption user;
    user.recordVisit(QStringLiteral("a"), first.baseUrl() + QStringLiteral("/shop/a"));
    user.recordVisit(QStringLiteral("b"), first.baseUrl() + QStringLiteral("/shop/b"));
    user.recordVisit(QStringLiteral("c"), second.baseUrl() + QStringLiteral("/shop/c"));

    ZuBWebComboBox combo;
    // What the main window's updateUserOptionsClicked does at each change.
    connect(&combo, &ZuBWebComboBox::urlChanged, this, [&] {
        user.setUserOptionsAccordUrl(combo.text());
        combo.setItemList(user.userOptionsAccordUrl());
    });
    Host host(combo);
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    host.view->setFocus();
    QTRY_VERIFY(host.field()->hasActiveFocus());

    QTest::keyClicks(host.view, QStringLiteral("127"));
    QCOMPARE(combo.itemList().size(), 3);
    // One step for each server's icon; the second visit on the first server adds none.
    QTRY_COMPARE(combo.iconRevision(), 2);
    QVERIFY(!combo.iconSource(first.baseUrl() + QStringLiteral("/shop/a")).isEmpty());
    QCOMPARE(combo.iconSource(first.baseUrl() + QStringLiteral("/shop/a")),
             combo.iconSource(first.baseUrl() + QStringLiteral("/other")));

    // Each round goes back to "127", types on to "127.0" and deletes down to "127.", so the list
    // is refilled several times with the same addresses.
    for (int round = 0; round < 3; ++round) {
        QTest::keyClick(host.view, Qt::Key_Backspace);
        QTest::keyClicks(host.view, QStringLiteral(".0"));
        QTest::keyClick(host.view, Qt::Key_Backspace);
        QTest::keyClick(host.view, Qt::Key_Backspace);
    }
    // Gives a surplus request time to arrive before the counting.
    QTest::qWait(200);
    QCOMPARE(first.count("/favicon.ico"), 1);
    QCOMPARE(second.count("/favicon.ico"), 1);
    QCOMPARE(first.requests().size(), 1);
    QCOMPARE(second.requests().size(), 1);
}

void TestComboBox::focusStaysWhereItIsPut()
{
    const Visits visits({Shop});
    ZuBWebComboBox combo;
    combo.setItemList(visits.list());
    Host host(combo);
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    // The field has taken the screen's focus once.
    QVERIFY(host.field()->hasFocus());
    host.view->setFocus();
    QTRY_VERIFY(host.field()->hasActiveFocus());

    host.other->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), host.other);
    // Text and list change from the program's side here, which must not pull the focus back into
    // the field.
    combo.qml_SetText(QStringLiteral("www"), true);
    combo.setItemList(visits.list());
    // Longer than any interval at which a screen might take the focus back.
    QTest::qWait(500);
    QCOMPARE(QApplication::focusWidget(), host.other);
    QVERIFY(!host.field()->hasActiveFocus());
    QTest::keyClicks(host.other, QStringLiteral("typed here"));
    QCOMPARE(host.other->text(), QStringLiteral("typed here"));
    QCOMPARE(combo.text(), QStringLiteral("www"));
}

// The kit lends its settings and dialog runner to the window, and the folder holds the files of
// both, so they are declared in this order and destroyed in reverse.
void TestComboBox::windowFillsTheList()
{
    ZuBTestFolder folder;
    ZuBWindowKit kit(folder);
    const std::unique_ptr<ZuBrowser> window = kit.makeWindow();
    ZuBUserOption &user = window->option().userOption();
    for (const QString &url : {QStringLiteral("http://shop.example/a"), QStringLiteral("http://books.example/"),
                               QStringLiteral("http://www.shop.example/b")})
        user.recordVisit(QStringLiteral("t"), url);

    ZuBWebComboBox combo;
    combo.qml_SetText(QStringLiteral("shop"), false);
    QSignalSpy changed(window.get(), &ZuBrowser::userOptionsChanged);
    QSignalSpy listed(&combo, &ZuBWebComboBox::listChanged);
    window->updateUserOptionsClicked(&combo);
    QCOMPARE(listed.count(), 1);
    QStringList urls;
    for (const QObject *item : combo.itemList())
        urls << item->property("url").toString();
    // The books address does not contain "shop"; the other two come back in the order of their
    // visits.
    QCOMPARE(urls, (QStringList{"http://shop.example/a", "http://www.shop.example/b"}));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 2);
}

QTEST_MAIN(TestComboBox)
#include "tst_zub_combobox.moc"
