/*
 * Drives a ZuBWebView against a local web server and checks the results in the page, in the
 * emitted signals, in the stored variables and in the requests the server counted. A test usually
 * adds a sheet to the shared option object, makes a view, opens a path served by handle() and then
 * acts on the panel rows or the page. Sheets and variables are set up before the page is opened,
 * because the panel rows are read right after the load. The server lives for the whole run, while
 * folder, option, error list and notification counter start afresh for each test.
 */
#include "ZuBFillScript.h"
#include "ZuBHistoryRestore.h"
#include "ZuBOOption.h"
#include "ZuBORegexSheet.h"
#include "ZuBOSheetItem.h"
#include "ZuBOSheetItemCmd.h"
#include "ZuBTestFolder.h"
#include "ZuBTestWebServer.h"
#include "ZuBWebView.h"
#include "ZuTestLogCapture.h"
#include "ZuWebPage.h"

#include "ZuSC_AttributeItem.h"
#include "ZuSC_AttributeTable.h"
#include "ZuSC_ObjectCore.h"
#include "ZuSC_QuickWidget.h"
#include "ZuSC_WebTransTool.h"

#include <QWebFrame>
#include <QWebView>
#include <QtTest>

#include <memory>

namespace {

using Request = ZuBTestWebServer::Request;
using Reply = ZuBTestWebServer::Reply;

// Each field is reachable in a different way: the text area has only an id, mail has only a name,
// and the first input has the id "name" but the name "nm". The radio buttons share one name and
// have no id, and the last input carries an apostrophe in its id. The data rows of commit() depend
// on these differences.
const QByteArray FormPage =
    "<html><head><title>Form</title></head><body><form>"
    "<input id=\"name\" name=\"nm\"><input name=\"mail\"><textarea id=\"note\"></textarea>"
    "<input type=\"checkbox\" id=\"agree\">"
    "<select id=\"sel\"><option value=\"c1\">one</option><option value=\"c2\">two</option></select>"
    "<input type=\"radio\" name=\"pay\" value=\"card\"><input type=\"radio\" name=\"pay\" value=\"cash\">"
    "<input id=\"we'ird\"></form></body></html>";

// Joins the values of the checked radio buttons with commas. With none checked the result is an
// empty string, which is what the rows without a matching button expect.
const QString CheckedRadios = QStringLiteral(
    "(function(){var r=document.getElementsByName('pay');var s=[];"
    "for(var i=0;i<r.length;i++){if(r[i].checked)s.push(r[i].value);}return s.join(',');})()");

// Picks the answer by path alone. A path not listed here still gets a complete page that names it:
// "/a" has the title "T/a" and the paragraph "page /a", and foreignTranslationAnswerIgnored()
// compares that paragraph text.
Reply handle(const Request &request)
{
    const QByteArray path = request.path();
    if (path == "/form")
        return ZuBTestWebServer::page(FormPage);
    if (path == "/drop") {
        Reply reply = ZuBTestWebServer::page("<html><body><p>never complete</p></body></html>");
        reply.mode = Reply::Cut;
        return reply;
    }
    if (path == "/silent") {
        Reply reply;
        // Keeps a load open with no answer, so that overtakenFailureNotReloaded() can start
        // another one on top of it.
        reply.mode = Reply::Silent;
        return reply;
    }
    if (path == "/slow") {
        Reply reply = ZuBTestWebServer::page("<html><head><title>slow</title></head><body><p>slow</p></body></html>");
        // The delay leaves a gap between load start and load end, in which
        // historyFollowsLoadStart() checks that endLoad has not come yet.
        reply.delayMs = 600;
        return reply;
    }
    if (path == "/public/2.0/bmt/translate") {
        // Echoes the queried word behind a fixed character, so the result shows which word was
        // sent: "ことば" comes back as "译ことば".
        Reply reply = ZuBTestWebServer::page("{\"trans_result\":[{\"dst\":\"译" + request.query("q").toUtf8() + "\"}]}");
        reply.contentType = "application/json";
        return reply;
    }
    if (path == "/links")
        return ZuBTestWebServer::page("<html><body><a id=\"n\" target=\"_blank\" href=\"/new\">n</a></body></html>");
    return ZuBTestWebServer::page("<html><head><title>T" + path + "</title></head><body><p>page " + path
                                  + "</p></body></html>");
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data", with init()
// and cleanup() around every row. The views are locals of the test functions, so they are gone
// before cleanup() destroys the option object they point to.
class TestZuBWebView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void commit_data();
    void commit();
    void commitSkipsUnsafeCommands_data();
    void commitSkipsUnsafeCommands();
    void fillCheck_data();
    void fillCheck();
    void commitConfigurationError();
    void commitUpdatesBoundVariable();
    void katakanaWithoutSource();
    void droppedConnection();
    void historyFollowsLoadStart();
    void overtakenFailureNotReloaded();
    void newAddressTurnsSwitchOff();
    void noSheetKeepsWordTool();
    void sheetShownAndHidden();
    void unreadableSecretShowsAsSuch();
    void newWindowLinkAsksForTab();
    void foreignTranslationAnswerIgnored();
    void historyLineGoesWithTheView();

private:
    // The path brings its own leading slash, in the form handle() compares.
    QString url(const char *path) const { return m_server->baseUrl() + QLatin1String(path); }
    std::unique_ptr<ZuBWebView> makeView();
    bool open(ZuBWebView &view, const QString &address);
    ZuSC_AttributeTable *table(ZuBWebView &view) const;
    ZuBORegexSheet *addFormSheet();

    // Its request counts add up over all tests, so tests that check them compare with a count
    // taken beforehand.
    std::unique_ptr<ZuBTestWebServer> m_server;
    std::unique_ptr<ZuBTestFolder> m_folder;
    // Views get this as a plain pointer, so it has to outlive every view made in the test.
    std::unique_ptr<ZuBOOption> m_option;
    // Messages passed to the error reporter installed by makeView(), in order of arrival.
    QStringList m_errors;
    // Counts calls of the callback that makeView() hands to the view's constructor.
    int m_notifications = 0;
};

void TestZuBWebView::initTestCase()
{
    // Cleared before any request is made, so that a proxy named in the environment does not come
    // between the view and the test server.
    qunsetenv("http_proxy");
    m_server = std::make_unique<ZuBTestWebServer>(handle);
    // Qt Test runs none of the test functions if this fails, so they can rely on a started server.
    QVERIFY(m_server->start());
}

void TestZuBWebView::init()
{
    // The old folder goes first: it puts back the working folder it found, which must not undo
    // the new one.
    m_folder.reset();
    m_folder = std::make_unique<ZuBTestFolder>();
    QVERIFY(m_folder->isValid());
    m_option = std::make_unique<ZuBOOption>();
    // One test object serves all tests, so anything collected by an earlier one would otherwise be
    // counted again.
    m_errors.clear();
    m_notifications = 0;
}

void TestZuBWebView::cleanup()
{
    // Reverse order of creation: the option object goes while its folder still exists. This also
    // holds after a failed check, since a failed QVERIFY or QCOMPARE returns from the test
    // function and so destroys its view first.
    m_option.reset();
    m_folder.reset();
}

// Both callbacks capture this test object and write to its members, which is how tests see
// reported errors and notifications. The view must not outlive m_option.
std::unique_ptr<ZuBWebView> TestZuBWebView::makeView()
{
    auto view = std::make_unique<ZuBWebView>(m_option.get(), [this]() { ++m_notifications; });
    view->setErrorReporter([this](const QString &message) { m_errors.append(message); });
    view->resize(1057, 661);
    return view;
}

// Returns true once endLoad arrives within ten seconds. That means the load has ended, not that it
// succeeded: droppedConnection() gets the same signal after failed loads.
bool TestZuBWebView::open(ZuBWebView &view, const QString &address)
{
    QSignalSpy ended(&view, qOverload<ZuBWebView *>(&ZuBWebView::endLoad));
    view.openUrl(QUrl(address));
    // wait() counts only signals that arrive while it runs, so this relies on endLoad coming later
    // through the event loop and not from inside openUrl().
    return ended.wait(10000);
}

// Gives null when the view has no form panel yet, or when the control found under this name is not
// a ZuSC_AttributeTable. Call it after a page has been opened.
ZuSC_AttributeTable *TestZuBWebView::table(ZuBWebView &view) const
{
    if (!view.formPanel())
        return nullptr;
    return qobject_cast<ZuSC_AttributeTable *>(
        view.formPanel()->getCoreObejct()->findControlByName(QStringLiteral("webSheetAttribute")));
}

// The pattern fits the address of "/form" and not those of the other pages, so opening "/a"
// afterwards leaves the view without a sheet.
ZuBORegexSheet *TestZuBWebView::addFormSheet()
{
    return m_option->appendSheet(new ZuBORegexSheet(QString(), QStringLiteral("shop"), QStringLiteral(".*/form")));
}

// The kinds used here are 0 for text, 1 for a check box, 3 for a drop-down and 4 for radio
// buttons. A combo text has one choice per line: the page's value, a tab, then the title shown in
// the row. The columns readBack and expected are a script to run in the page and the text it must
// yield.
void TestZuBWebView::commit_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("tagId");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<bool>("useSheet");
    QTest::addColumn<QString>("rowText");
    QTest::addColumn<QString>("readBack");
    QTest::addColumn<QString>("expected");

    // Collects characters that could end or break a JavaScript string or a script block: both
    // quotes, a backslash, a line feed, the two Unicode line separators and a closing script tag.
    // The target is the text area because a single-line input would drop the line feed.
    const QString awkward = QStringLiteral("O'Brien \\ \"q\"\nline2 \u2028 \u2029 </script><!-- end");
    const QString byId = QStringLiteral("document.getElementById('%1').%2");
    QTest::newRow("edit by id, awkward text") << 0 << "" << "id:note" << "value" << "" << true << awkward
                                              << byId.arg("note", "value") << awkward;
    QTest::newRow("edit by name") << 0 << "" << "name:mail" << "value" << "" << true << "a@b.test"
                                  << "document.getElementsByName('mail')[0].value" << "a@b.test";
    // The part before the colon is neither "id" nor "name", and the element is then looked up by
    // name. The input named "nm" has the id "name", which is how it is read back.
    QTest::newRow("any other selector means name") << 0 << "" << "nm:nm" << "value" << "" << true << "x"
                                                   << byId.arg("name", "value") << "x";
    // With useSheet false the command's own fixed text goes to the page, so the row text "ignored"
    // must not show up there.
    QTest::newRow("fixed value") << 0 << "" << "id:name" << "value" << "fix'\"\\" << false << "ignored"
                                 << byId.arg("name", "value") << "fix'\"\\";
    // The read-back script needs the apostrophe escaped inside its own quotes, while the tag in
    // the command carries it as it is.
    QTest::newRow("quote in the target") << 0 << "" << "id:we'ird" << "value" << "" << true << "w"
                                         << byId.arg("we\\'ird", "value") << "w";
    // The row holds the word "是", the page a boolean. Read back as text, a set check box gives
    // "true".
    QTest::newRow("check box") << 1 << "" << "id:agree" << "checked" << "" << true << "是"
                               << byId.arg("agree", "checked") << "true";
    // The row shows the title and the page needs the value: "选二" is found on the second line of
    // the combo text and becomes "c2".
    QTest::newRow("drop-down by title") << 3 << "c1\t选一\nc2\t选二" << "id:sel" << "value" << "" << true << "选二"
                                        << byId.arg("sel", "value") << "c2";
    // No property is given, because the command picks one button of the group by its value: "现金"
    // stands for "cash", and the button with that value gets checked.
    QTest::newRow("radio") << 4 << "card\t卡\ncash\t现金" << "name:pay" << "" << "" << true << "现金" << CheckedRadios
                           << "cash";
    // A text that is neither a title in the list nor the value of a button leaves the whole group
    // unchecked, without an error.
    QTest::newRow("radio matching none") << 4 << "card\t卡\ncash\t现金" << "name:pay" << "" << "" << true << "bitcoin"
                                         << CheckedRadios << "";
    // Without a combo text the row text itself is compared with the button values. The apostrophe
    // must stay inside the script's string, and as no button has this value, nothing is checked.
    QTest::newRow("radio value with a quote") << 4 << "" << "name:pay" << "" << "" << true << "ca'sh" << CheckedRadios
                                              << "";
}

// One item with one command, filled from its panel row, read back from the page.
void TestZuBWebView::commit()
{
    QFETCH(int, kind);
    QFETCH(QString, combo);
    QFETCH(QString, tagId);
    QFETCH(QString, property);
    QFETCH(QString, fixed);
    QFETCH(bool, useSheet);
    QFETCH(QString, rowText);
    QFETCH(QString, readBack);
    QFETCH(QString, expected);

    // The sheet has to be in place before the page is opened, since the view matches it against
    // the address during the load.
    ZuBORegexSheet *sheet = addFormSheet();
    ZuBOSheetItem *item = sheet->appendItem(
        new ZuBOSheetItem(QStringLiteral("field"), QString(), QString(), true, false, kind, QUuid(), combo));
    item->appendCmd(new ZuBOSheetItemCmd(tagId, property, fixed, useSheet));
    auto view = makeView();
    QVERIFY(open(*view, url("/form")));
    QCOMPARE(view->currentSheet(), sheet);
    ZuSC_AttributeTable *rows = table(*view);
    QVERIFY(rows);
    QCOMPARE(rows->getAttributeItems().size(), 1);
    // Stands in for the user typing into the row. The commit takes this text, not the empty
    // default the item was created with.
    rows->getAttributeItems().first()->qml_SetItemText(rowText);

    QSignalSpy saved(view.get(), &ZuBWebView::saveOption);
    view->commitClicked();
    // A commit that runs to its end asks once for the options to be saved;
    // commitConfigurationError() shows the opposite case.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(m_errors, QStringList());
    // Reads without waiting, so the fill scripts must have finished when commitClicked() returns.
    QCOMPARE(view->webPage()->mainFrame()->evaluateJavaScript(readBack).toString(), expected);
}

// Each row is a command that must be refused, either for its property or, in the last row, because
// the tag has no colon and so no selector.
void TestZuBWebView::commitSkipsUnsafeCommands_data()
{
    QTest::addColumn<QString>("tagId");
    QTest::addColumn<QString>("property");
    // Pasted into a script unchecked, this would run a second statement and set window.x, which
    // the test looks for.
    QTest::newRow("statement in the property") << "id:name" << "value;window.x=1";
    // An assignment through this path would make the frame navigate, which the test notices by the
    // frame's address.
    QTest::newRow("property path") << "id:name" << "ownerDocument.location.href";
    QTest::newRow("inner markup") << "id:name" << "innerHTML";
    QTest::newRow("outer markup") << "id:note" << "outerHTML";
    QTest::newRow("call") << "id:name" << "focus()";
    QTest::newRow("tag without selector") << "abc" << "value";
}

// A refused command changes nothing on the page and is logged by tag only.
void TestZuBWebView::commitSkipsUnsafeCommands()
{
    QFETCH(QString, tagId);
    QFETCH(QString, property);
    // Serves two checks at once. Inserted as markup it would set window.x to 2 through the image's
    // error handler, and its ending is a marker to search for in the log.
    const QString secret = QStringLiteral("<img src=x onerror=window.x=2>secret-value");
    ZuBORegexSheet *sheet = addFormSheet();
    ZuBOSheetItem *item = sheet->appendItem(
        new ZuBOSheetItem(QStringLiteral("field"), QString(), secret, true, true, 0, QUuid(), QString()));
    item->appendCmd(new ZuBOSheetItemCmd(tagId, property, QString(), true));
    // A valid command behind the refused one, with a fixed text. It shows that a refusal skips one
    // command and not the rest of the list.
    item->appendCmd(new ZuBOSheetItemCmd(QStringLiteral("name:mail"), QStringLiteral("value"), QStringLiteral("ok"), false));
    auto view = makeView();
    QVERIFY(open(*view, url("/form")));
    QWebFrame *frame = view->webPage()->mainFrame();
    const QString before = frame->evaluateJavaScript(QStringLiteral("document.body.innerHTML")).toString();

    // Starts after the load, so that the messages checked below come from the commit.
    zutest::ZuTestLogCapture log;
    view->commitClicked();
    // An image error or a navigation would arrive through the event loop. Without this pause the
    // checks below could pass before either had a chance to happen.
    QTest::qWait(50);
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("typeof window.x")).toString(), QStringLiteral("undefined"));
    QCOMPARE(frame->url(), QUrl(url("/form")));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.getElementById('name').value")).toString(), QString());
    // The next command still ran.
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.getElementsByName('mail')[0].value")).toString(),
             QStringLiteral("ok"));
    // Undoes the effect of the valid command, so the comparison with the earlier markup is about
    // the refused one alone.
    frame->evaluateJavaScript(QStringLiteral("document.getElementsByName('mail')[0].value = ''"));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.body.innerHTML")).toString(), before);
    const QList<QString> messages = log.messages(zulog::KindInfo);
    QVERIFY(std::any_of(messages.begin(), messages.end(),
                        [](const QString &m) { return m.startsWith(QStringLiteral("3_commitClicked")); }));
    for (zulog::FileKind kind : {zulog::KindInfo, zulog::KindTrace, zulog::KindError}) {
        for (const QString &message : log.messages(kind)) {
            QVERIFY2(!message.contains(QStringLiteral("secret-value")), qPrintable(message));
            // In the last row the property is the plain word "value", so even that word must not
            // occur in any captured message.
            QVERIFY2(!message.contains(property), qPrintable(message));
        }
    }
}

// Covers the rules without a page. A property starts with an ASCII letter, "$" or "_", may have
// digits after that, and must not be innerHTML or outerHTML. A tag needs a colon, though the parts
// around it may be empty. The expected result travels as int, which a test column takes without
// registering the enum.
void TestZuBWebView::fillCheck_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("tagId");
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("check");
    QTest::newRow("value") << 0 << "id:a" << "value" << int(ZuBFillScript::Usable);
    QTest::newRow("checked") << 1 << "name:a" << "checked" << int(ZuBFillScript::Usable);
    QTest::newRow("dollar and underscore") << 0 << "id:a" << "$_v2" << int(ZuBFillScript::Usable);
    QTest::newRow("empty tag parts") << 0 << ":" << "value" << int(ZuBFillScript::Usable);
    QTest::newRow("no colon") << 0 << "a" << "value" << int(ZuBFillScript::NoSelector);
    QTest::newRow("radio without colon") << 4 << "pay" << "" << int(ZuBFillScript::NoSelector);
    // Radio buttons are chosen by value, so even a property that would be refused for kind 0 does
    // not matter here.
    QTest::newRow("radio ignores the property") << 4 << "name:pay" << "x;y" << int(ZuBFillScript::Usable);
    QTest::newRow("empty property") << 0 << "id:a" << "" << int(ZuBFillScript::BadPropertyName);
    QTest::newRow("digit first") << 0 << "id:a" << "1a" << int(ZuBFillScript::BadPropertyName);
    QTest::newRow("dotted") << 0 << "id:a" << "style.color" << int(ZuBFillScript::BadPropertyName);
    QTest::newRow("innerHTML") << 0 << "id:a" << "innerHTML" << int(ZuBFillScript::BadPropertyName);
    QTest::newRow("outerHTML") << 0 << "id:a" << "outerHTML" << int(ZuBFillScript::BadPropertyName);
    // The blank at the end is enough to refuse the name; it is not trimmed away.
    QTest::newRow("space") << 0 << "id:a" << "value " << int(ZuBFillScript::BadPropertyName);
    QTest::newRow("non-ASCII") << 0 << "id:a" << "välue" << int(ZuBFillScript::BadPropertyName);
}

void TestZuBWebView::fillCheck()
{
    QFETCH(int, kind);
    QFETCH(QString, tagId);
    QFETCH(QString, property);
    QFETCH(int, check);
    const ZuBOSheetItemCmd cmd(tagId, property, QString(), true);
    QCOMPARE(int(ZuBFillScript::check(kind, cmd)), check);
    // Ties the three functions together: build() gives an empty script exactly when check()
    // refuses the command, and describe() gives an empty text exactly when it accepts it.
    QCOMPARE(ZuBFillScript::build(kind, cmd, QStringLiteral("v")).isEmpty(), check != ZuBFillScript::Usable);
    QCOMPARE(ZuBFillScript::describe(ZuBFillScript::Check(check)).isEmpty(), check == ZuBFillScript::Usable);
}

// A joined item whose source row is missing stops the commit with "配置有问题：" and the key;
// what ran before stays.
void TestZuBWebView::commitConfigurationError()
{
    ZuBORegexSheet *sheet = addFormSheet();
    ZuBOSheetItem *first = sheet->appendItem(
        new ZuBOSheetItem(QStringLiteral("first"), QString(), QStringLiteral("one"), true, false, 0, QUuid(), QString()));
    first->appendCmd(new ZuBOSheetItemCmd(QStringLiteral("id:name"), QStringLiteral("value"), QString(), true));
    // A fresh id that belongs to no item of the sheet, so the joined item (kind 5) cannot find its
    // source.
    const QUuid missing = QUuid::createUuid();
    ZuBOSheetItem *joined = sheet->appendItem(
        new ZuBOSheetItem(QStringLiteral("joined"), QString(), QStringLiteral("two"), true, false, 5, missing, QString()));
    joined->appendCmd(new ZuBOSheetItemCmd(QStringLiteral("name:mail"), QStringLiteral("value"), QString(), true));
    // Valid in itself, but placed after the broken item: its target must stay empty, which proves
    // that the commit stopped there and did not just skip one item.
    ZuBOSheetItem *third = sheet->appendItem(
        new ZuBOSheetItem(QStringLiteral("third"), QString(), QStringLiteral("three"), true, false, 0, QUuid(), QString()));
    third->appendCmd(new ZuBOSheetItemCmd(QStringLiteral("id:note"), QStringLiteral("value"), QString(), true));

    auto view = makeView();
    QVERIFY(open(*view, url("/form")));
    QSignalSpy saved(view.get(), &ZuBWebView::saveOption);
    view->commitClicked();
    QCOMPARE(m_errors, QStringList{QStringLiteral("配置有问题：") + missing.toString()});
    // A stopped commit must not ask for the options to be saved.
    QCOMPARE(saved.count(), 0);
    QWebFrame *frame = view->webPage()->mainFrame();
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.getElementById('name').value")).toString(),
             QStringLiteral("one"));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.getElementById('note').value")).toString(), QString());
}

// A joined item puts its source's value, a space and its own; a bound variable takes its row's
// stored value.
void TestZuBWebView::commitUpdatesBoundVariable()
{
    // Stored before the page is opened, because the rows take their first text from the bound
    // variables.
    m_option->varSheet().insert(QStringLiteral("family"), QStringLiteral("Yamada"));
    m_option->varSheet().insert(QStringLiteral("agree"), QStringLiteral("0"));
    ZuBORegexSheet *sheet = addFormSheet();
    // Has no command of its own. Its text reaches the page only through the joined item and
    // otherwise goes to the variable "family".
    ZuBOSheetItem *family = sheet->appendItem(
        new ZuBOSheetItem(QStringLiteral("姓"), QStringLiteral("family"), QString(), true, false, 0, QUuid(), QString()));
    // Refers to the family item by its key, and kind 5 makes it a joined item. With "Suzuki" in
    // the source row and "Taro" here, the field gets "Suzuki Taro".
    ZuBOSheetItem *given = sheet->appendItem(new ZuBOSheetItem(QStringLiteral("名"), QString(), QStringLiteral("Taro"),
                                                               true, false, 5, family->keyGuid(), QString()));
    given->appendCmd(new ZuBOSheetItemCmd(QStringLiteral("id:name"), QStringLiteral("value"), QString(), true));
    sheet->appendItem(
        new ZuBOSheetItem(QStringLiteral("同意"), QStringLiteral("agree"), QString(), true, false, 1, QUuid(), QString()));

    auto view = makeView();
    QVERIFY(open(*view, url("/form")));
    const QList<ZuSC_AttributeItem *> rows = table(*view)->getAttributeItems();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0)->getItemText(), QStringLiteral("Yamada"));
    // The check box variable is stored as "0" or "1" but shown as "否" or "是", so the row has to
    // translate in both directions: "0" reads "否" here, and "是" ends up as "1" below.
    QCOMPARE(rows.at(2)->getItemText(), QStringLiteral("否"));
    rows.at(0)->qml_SetItemText(QStringLiteral("Suzuki"));
    rows.at(2)->qml_SetItemText(QStringLiteral("是"));
    view->commitClicked();
    QCOMPARE(view->webPage()->mainFrame()->evaluateJavaScript(QStringLiteral("document.getElementById('name').value")).toString(),
             QStringLiteral("Suzuki Taro"));
    QCOMPARE(m_option->varSheet().value(QStringLiteral("family")), QStringLiteral("Suzuki"));
    QCOMPARE(m_option->varSheet().value(QStringLiteral("agree")), QStringLiteral("1"));
}

// A katakana row whose source row is missing answers "无" without converting.
void TestZuBWebView::katakanaWithoutSource()
{
    ZuBORegexSheet *sheet = addFormSheet();
    // Kind 2 is the katakana row. The random id matches no item, so there is no text to convert.
    sheet->appendItem(new ZuBOSheetItem(QStringLiteral("カナ"), QString(), QString(), true, false, 2,
                                        QUuid::createUuid(), QString()));
    auto view = makeView();
    QVERIFY(open(*view, url("/form")));
    ZuSC_AttributeItem *row = table(*view)->getAttributeItems().first();
    QCOMPARE(row->qml_IsNeedBtn(), true);
    QCOMPARE(row->qml_GetBtnTitle(), QStringLiteral("生成"));
    QCOMPARE(row->qml_OnBtnClicked(), QStringLiteral("无"));
}

// A connection dropped in the middle of the answer fails every load: two reloads, then one
// endLoad. (The server answers in part: a connection closed before any answer byte is sent again
// by Qt's network layer itself.)
void TestZuBWebView::droppedConnection()
{
    auto view = makeView();
    QSignalSpy ended(view.get(), qOverload<ZuBWebView *>(&ZuBWebView::endLoad));
    // Other tests share the server, so only the difference from this count is meaningful.
    const int before = m_server->count("/drop");
    view->openUrl(QUrl(url("/drop")));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
    QCOMPARE(m_server->count("/drop") - before, ZuBWebView::MaxLoadAttempts);
    // The counter goes up with every failed load, including the last one that is not repeated. It
    // therefore equals the number of requests, which is one more than the number of reloads.
    QCOMPARE(view->reloadCount(), ZuBWebView::MaxLoadAttempts);
    // Leaves time for a surplus reload or a second endLoad to appear before the counts are checked
    // again.
    QTest::qWait(300);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(m_server->count("/drop") - before, ZuBWebView::MaxLoadAttempts);
    // openUrl starts counting again.
    QVERIFY(open(*view, url("/a")));
    QCOMPARE(view->reloadCount(), 0);
}

// The history line is written at load start with the requested address.
void TestZuBWebView::historyFollowsLoadStart()
{
    auto view = makeView();
    QVERIFY(open(*view, url("/a")));
    // A view owns a single line: after the next load the list holds "/slow" in place of "/a", not
    // both.
    QCOMPARE(ZuBHistoryRestore::readAllUrl(), QStringList{url("/a")});
    QStringList atStart;
    QUrl addressAtStart;
    // Takes both values inside the signal, since a read after the load could not tell whether the
    // line was written at its start or at its end.
    connect(view.get(), qOverload<ZuBWebView *>(&ZuBWebView::beginLoad), this, [&](ZuBWebView *v) {
        atStart = ZuBHistoryRestore::readAllUrl();
        addressAtStart = v->url();
    });
    QSignalSpy ended(view.get(), qOverload<ZuBWebView *>(&ZuBWebView::endLoad));
    // A link in the page, as the user clicks it.
    view->webPage()->mainFrame()->evaluateJavaScript(QStringLiteral("location.href = '/slow'"));
    QTRY_COMPARE(atStart, QStringList{url("/slow")});
    QCOMPARE(addressAtStart, QUrl(url("/slow")));
    // Holds because the server delays "/slow", so the line was written while the page was still on
    // its way.
    QCOMPARE(ended.count(), 0);
    QVERIFY(ended.wait(10000));
    QCOMPARE(ZuBHistoryRestore::readAllUrl(), QStringList{url("/slow")});
    QCOMPARE(view->title(), QStringLiteral("slow"));
}

// A load cancelled by a newer one is neither reloaded nor reported (the page's own links, as
// the user follows them: the web view's address still names the page before).
void TestZuBWebView::overtakenFailureNotReloaded()
{
    auto view = makeView();
    QVERIFY(open(*view, url("/a")));
    QSignalSpy ended(view.get(), qOverload<ZuBWebView *>(&ZuBWebView::endLoad));
    const int silent = m_server->count("/silent");
    const int first = m_server->count("/a");
    QWebFrame *frame = view->webPage()->mainFrame();
    frame->evaluateJavaScript(QStringLiteral("location.href = '/silent'"));
    // Waits until the server has the request. Otherwise the second navigation could replace the
    // first before it was sent, and no running load would be cancelled.
    QTRY_COMPARE(m_server->count("/silent") - silent, 1);
    frame->evaluateJavaScript(QStringLiteral("location.href = '/b'"));
    QTRY_COMPARE(ended.count(), 1);
    QTest::qWait(300);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(m_server->count("/silent") - silent, 1);
    // A reload of the web view's own address would have fetched "/a" once more, so this count
    // shows a mistaken reload that the "/silent" count would miss.
    QCOMPARE(m_server->count("/a"), first);
    QCOMPARE(view->url(), QUrl(url("/b")));
    QCOMPARE(frame->url(), QUrl(url("/b")));
    QCOMPARE(view->reloadCount(), 0);
}

// The translation switch belongs to the address: reloading the same page keeps it on without a
// notification, while opening another address turns it off and notifies once more.
void TestZuBWebView::newAddressTurnsSwitchOff()
{
    auto view = makeView();
    QVERIFY(open(*view, url("/a")));
    view->toggleTranslation();
    QVERIFY(view->isTranslationOn());
    QCOMPARE(m_notifications, 1);
    QSignalSpy ended(view.get(), qOverload<ZuBWebView *>(&ZuBWebView::endLoad));
    view->webView()->reload();
    QVERIFY(ended.wait(10000));
    QVERIFY(view->isTranslationOn());
    QCOMPARE(m_notifications, 1);
    QVERIFY(open(*view, url("/b")));
    QVERIFY(!view->isTranslationOn());
    QCOMPARE(m_notifications, 2);
}

// Without a sheet the panel shows no table but the word tool still answers.
void TestZuBWebView::noSheetKeepsWordTool()
{
    auto view = makeView();
    // Changes a copy of the current settings, so everything but the address and the key stays as
    // it was, and points the word requests at the test server before the page is opened.
    ZuBWebTransTool::Config config = view->wordTool().config();
    config.wordBaseUrl = m_server->baseUrl();
    config.wordKey = QStringLiteral("k");
    view->wordTool().setConfig(config);
    QVERIFY(open(*view, url("/a")));
    QVERIFY(view->formPanel());
    QCOMPARE(view->formPanel()->getIsNeedSheet(), false);
    // Equal minimum and maximum fix the panel's width, also when it has no table to show.
    QCOMPARE(view->formPanel()->getWidget()->minimumWidth(), 300);
    QCOMPARE(view->formPanel()->getWidget()->maximumWidth(), 300);
    auto *tool = qobject_cast<ZuSC_WebTransTool *>(
        view->formPanel()->getCoreObejct()->findControlByName(QStringLiteral("webTool")));
    QVERIFY(tool);
    QSignalSpy answered(tool, &ZuSC_WebTransTool::newWordChange);
    // The two numbers are positions in the tool's lists of source and target languages. The
    // request must carry the codes the tool itself gives for these positions, as checked below.
    tool->transBegin(QStringLiteral("ことば"), 1, 3);
    QVERIFY(answered.wait(10000));
    QCOMPARE(tool->getNewWord(), QStringLiteral("译ことば"));
    const Request request = m_server->requests().last();
    QCOMPARE(request.query(QStringLiteral("from")), tool->getOldWordCode(1));
    QCOMPARE(request.query(QStringLiteral("to")), tool->getNewWordCode(3));
}

// Moves from a page with a sheet to one without and expects the same panel object to be kept, with
// its table switched off, instead of a new panel being built.
void TestZuBWebView::sheetShownAndHidden()
{
    ZuBORegexSheet *sheet = addFormSheet();
    sheet->appendItem(new ZuBOSheetItem(QStringLiteral("a"), QString(), QStringLiteral("1"), false, true, 0, QUuid(), QString()));
    auto view = makeView();
    QVERIFY(open(*view, url("/form")));
    QCOMPARE(view->formPanel()->getIsNeedSheet(), true);
    ZuSC_AttributeTable *rows = table(*view);
    QCOMPARE(rows->qml_GetAttributeTitle(), QStringLiteral("表单项目"));
    QCOMPARE(rows->qml_GetAttributeValueTitle(), QStringLiteral("表单内容"));
    QCOMPARE(rows->getAttributeItems().size(), 1);
    QCOMPARE(rows->getAttributeItems().first()->qml_IsEncryption(), true);
    QCOMPARE(rows->getAttributeItems().first()->qml_IsReadOnly(), true);
    QCOMPARE(rows->getAttributeItems().first()->qml_GetPlaceholderText(), QString());
    ZuSC_QuickWidget *panel = view->formPanel();
    QVERIFY(open(*view, url("/a")));
    QCOMPARE(view->formPanel(), panel);
    QCOMPARE(panel->getIsNeedSheet(), false);
    QCOMPARE(view->currentSheet(), nullptr);
}

// A secret stored but unreadable (its key is not at hand) shows as such in its empty field.
void TestZuBWebView::unreadableSecretShowsAsSuch()
{
    ZuBORegexSheet *sheet = addFormSheet();
    sheet->appendItem(new ZuBOSheetItem(QStringLiteral("密码"), QStringLiteral("password"), QString(), true, true, 0,
                                        QUuid(), QString()));
    // The variable exists with an empty value, while the text that could not be read is kept
    // separately under the same name. The row must then show an empty field with a placeholder.
    m_option->varSheet().insert(QStringLiteral("password"), QString());
    m_option->varSheet().keepUnread(QStringLiteral("password"), QStringLiteral("zuenc:v1:AAAA"));
    auto view = makeView();
    QVERIFY(open(*view, url("/form")));
    const ZuSC_AttributeItem *row = table(*view)->getAttributeItems().first();
    QCOMPARE(row->qml_GetItemText(), QString());
    QCOMPARE(row->qml_GetPlaceholderText(), m_option->varSheet().placeholderFor(QStringLiteral("password")));
    // Without this check the comparison above would also pass if both texts were empty.
    QVERIFY(!row->qml_GetPlaceholderText().isEmpty());
}

// A link that wants a new window must not load in this view. It comes out as a createNewTab signal
// with the sending view and the resolved address, and the view stays where it was.
void TestZuBWebView::newWindowLinkAsksForTab()
{
    auto view = makeView();
    QVERIFY(open(*view, url("/links")));
    QSignalSpy tab(view.get(), qOverload<ZuBWebView *, QUrl>(&ZuBWebView::createNewTab));
    view->webPage()->mainFrame()->evaluateJavaScript(QStringLiteral("document.getElementById('n').click()"));
    QTRY_COMPARE(tab.count(), 1);
    QCOMPARE(tab.first().at(0).value<ZuBWebView *>(), view.get());
    QCOMPARE(tab.first().at(1).toUrl(), QUrl(url("/new")));
    QCOMPARE(view->url(), QUrl(url("/links")));
}

// Every view receives every answer and keeps its own.
void TestZuBWebView::foreignTranslationAnswerIgnored()
{
    auto view = makeView();
    QVERIFY(open(*view, url("/a")));
    QCOMPARE(view->pageTranslater().elements().size(), 2); // title and paragraph
    const QList<QUuid> jobs = view->pageTranslater().jobKeys();
    QCOMPARE(jobs.size(), 1);
    QWebFrame *frame = view->webPage()->mainFrame();
    const QString paragraph = QStringLiteral("document.getElementsByTagName('p')[0].textContent");

    // Uses the right job but another view's identity. Even with the switch turned on afterwards,
    // the page keeps its text and the translated share stays 0.
    view->transOver(jobs.first(), view->identity() + 1, {QStringLiteral("X"), QStringLiteral("Y")}, 1.0);
    view->toggleTranslation();
    QCOMPARE(frame->evaluateJavaScript(paragraph).toString(), QStringLiteral("page /a"));
    QCOMPARE(view->translatedShare(), 0.0);

    QSignalSpy colour(view.get(), &ZuBWebView::colorNeedChange);
    // The texts follow the order of the collected elements, title first, so the paragraph gets the
    // second one. The switch is already on, so the answer shows at once.
    view->transOver(jobs.first(), view->identity(), {QStringLiteral("标题"), QStringLiteral("页面")}, 1.0);
    QCOMPARE(frame->evaluateJavaScript(paragraph).toString(), QStringLiteral("页面"));
    QCOMPARE(view->translatedShare(), 1.0);
    QVERIFY(colour.count() >= 2);
    // Switching off puts the original text back and brings the share down to 0 again.
    view->toggleTranslation();
    QCOMPARE(frame->evaluateJavaScript(paragraph).toString(), QStringLiteral("page /a"));
    QCOMPARE(view->translatedShare(), 0.0);
}

// Two open views have one history line each, and destroying a view removes its line without
// touching the other's.
void TestZuBWebView::historyLineGoesWithTheView()
{
    auto first = makeView();
    auto second = makeView();
    QVERIFY(open(*first, url("/a")));
    QVERIFY(open(*second, url("/b")));
    QCOMPARE(ZuBHistoryRestore::readAllUrl(), QStringList({url("/a"), url("/b")}));
    first.reset();
    QCOMPARE(ZuBHistoryRestore::readAllUrl(), QStringList{url("/b")});
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestZuBWebView)
#include "tst_zub_webview.moc"
