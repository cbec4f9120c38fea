/*
 * Drives the options editor through its real widgets and checks three things after each action:
 * the message boxes shown, the model in memory and the file on disk. Most page tests are rows of
 * data that runEdit() plays in a fixed order: select table rows, fill fields, press a button,
 * compare. pageRows() turns a model into text lines so that a reread file and the live model can
 * be held against the same expected list. Each test starts in a new working folder with a full
 * published file and no edited one. A few tests also start the editor as a separate program to
 * check its output and exit.
 */
#include "ZuBFillScript.h"
#include "ZuBOOption.h"
#include "ZuBOptionFixtures.h"
#include "ZuBTestFolder.h"
#include "ZuBrowserOption.h"
#include "ZuTestChild.h"
#include "ZuTestLogCapture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

// The same "1" and "0" that setField() uses for check boxes, so a data row writes a flag alike in
// its fields and in its expected line.
QString yesNo(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// The lists of the model, one text line per entry, as each page edits them. Sites are those of
// the first group; sheet items those of the first sheet; commands those of its first item.
QStringList pageRows(const ZuBOOption &option, const QString &page)
{
    // The result stays empty for a page name that matches no branch. Fields are joined with '|',
    // so a group without an address and with two sites reads "日本购物||2".
    QStringList rows;
    const ZuBOWeb &web = option.web();
    if (page == QLatin1String("web")) {
        for (const ZuBOWebItem *group : web.roots()) {
            QList<ZuBOWebItem *> sites;
            web.children(group->id(), sites);
            rows << QStringList{group->title(), group->url(), QString::number(sites.size())}.join('|');
        }
    } else if (page == QLatin1String("subWeb")) {
        QList<ZuBOWebItem *> sites;
        // Deleting each group leaves a model without roots, and first() must not be called on an
        // empty list.
        if (!web.roots().isEmpty())
            web.children(web.roots().first()->id(), sites);
        for (const ZuBOWebItem *site : qAsConst(sites))
            rows << QStringList{site->title(), site->url(), site->script(), yesNo(site->isShowDiscript()), yesNo(site->isShowUrl())}.join('|');
    } else if (page == QLatin1String("var")) {
        for (const QString &name : option.varSheet().keys())
            rows << name + QLatin1Char('=') + option.varSheet().value(name);
    } else if (page == QLatin1String("userInfo")) {
        for (const ZuBOUserInfoItem *item : option.userInfo().items())
            rows << QStringList{item->itemTitle(), item->itemValue(), item->bindVarName()}.join('|');
    } else if (page == QLatin1String("sheet")) {
        for (const ZuBORegexSheet *sheet : option.sheets())
            rows << QStringList{sheet->title(), sheet->imagePath(), sheet->regex(), QString::number(sheet->itemCount())}.join('|');
    } else if (page == QLatin1String("sheetItem")) {
        // The first sheet is taken without a check, as is its first item in the commands branch.
        // Callers must compare models that have them, which the fixture's sheet with four items
        // provides.
        const ZuBORegexSheet *sheet = option.sheetAt(0);
        for (const ZuBOSheetItem *item : sheet->items()) {
            // An item stores the guid of its source, not the title. Resolving it here makes a
            // renamed source visible in the rows of the items that use it, and an item without a
            // source gets an empty column.
            const ZuBOSheetItem *source = sheet->itemByKeyGuid(item->transFromGuid());
            rows << QStringList{item->title(), item->bindVarName(), item->value(), yesNo(item->editEnable()),
                                yesNo(item->isEncryption()), QString::number(item->kind()),
                                source ? source->title() : QString(), QString::number(item->cmdCount())}
                        .join('|');
        }
    } else if (page == QLatin1String("sheetItemCmd")) {
        for (const ZuBOSheetItemCmd *cmd : option.sheetAt(0)->itemAt(0)->cmds())
            rows << QStringList{cmd->tagID(), cmd->propertyName(), cmd->propertyValue(), yesNo(cmd->isUseSheetValue())}.join('|');
    }
    return rows;
}

// More than a text to compare: runEdit() takes the presence of this entry in the expected boxes as
// the sign that the edit must have written the file.
QString saved()
{
    return QStringLiteral("提示信息:更新成功");
}

// The prefix is the box's window title, as makeEditor() records it in front of the text. Plain
// messages and questions have different titles, so a row also fixes which kind of box appeared.
QString info(const QString &text)
{
    return QStringLiteral("提示信息:") + text;
}

QString question(const QString &text)
{
    return QStringLiteral("提示:") + text;
}

// These texts are compared with the boxes character by character, so they have to follow each
// change of wording in the editor.
const QString UrlTaken = QStringLiteral("该网址已存在，是否继续");
const QString TitleTaken = QStringLiteral("该标题已存在，是否继续");
const QString NoParent = QStringLiteral("请先在上一页选择一行");

} // namespace

class TestOptionEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void webEdits_data();
    void webEdits() { runEdit(QStringLiteral("web")); }
    void subWebEdits_data();
    void subWebEdits() { runEdit(QStringLiteral("subWeb")); }
    void varEdits_data();
    void varEdits() { runEdit(QStringLiteral("var")); }
    void userInfoEdits_data();
    void userInfoEdits() { runEdit(QStringLiteral("userInfo")); }
    void sheetEdits_data();
    void sheetEdits() { runEdit(QStringLiteral("sheet")); }
    void sheetItemEdits_data();
    void sheetItemEdits() { runEdit(QStringLiteral("sheetItem")); }
    void sheetItemCmdEdits_data();
    void sheetItemCmdEdits() { runEdit(QStringLiteral("sheetItemCmd")); }

    void unchangedSaveKeepsTheFile();
    void textsInChinese();
    void readsEditedFileFirst();
    void saysWhereItLooked_data();
    void saysWhereItLooked();
    void cutEditedFileIsKeptAside();
    void programWithoutDisplaySaysSo();
    void choicesOnlyForListKinds();
    void pictureCopied();
    void failedPictureCopyKeepsOldPicture();
    void programStartsEditsAndSaves();

private:
    // Columns: selections ("table=row,row" in order), field values ("field=value"), the button,
    // the answer to questions, the boxes shown ("title:text"), the page's list afterwards.
    static void addColumns();
    void runEdit(const QString &page);
    void makeEditor();
    void setField(const QString &assignment);
    void select(const QString &selection);

    std::unique_ptr<ZuBTestFolder> m_folder;
    std::unique_ptr<ZuBrowserOption> m_editor;
    // Boxes in the order they appeared since init(), or since a test last cleared the list or took
    // an entry from it.
    QStringList m_boxes;
    // Read when a question is shown, not when the editor is made, so a test may change it between
    // two clicks as pictureCopied() does.
    int m_answer = QMessageBox::Yes;
};

void TestOptionEditor::init()
{
    // The old folder goes first: it puts back the working folder it found, which must not undo
    // the new one.
    m_folder.reset();
    m_folder = std::make_unique<ZuBTestFolder>();
    // The published file is written before an editor exists, because makeEditor() builds one that
    // reads its file at the start. No edited file is created, so its later existence proves a
    // save.
    ZuBOOption option;
    zubtest::fillFullOptions(option);
    QVERIFY(option.savePublishedFile(ZuBOOption::browserFilePath()));
    m_boxes.clear();
    m_answer = QMessageBox::Yes;
}

void TestOptionEditor::cleanup()
{
    // The editor goes while its working folder is still there; the folder is removed from under
    // nothing that uses it.
    m_editor.reset();
    m_folder.reset();
}

void TestOptionEditor::makeEditor()
{
    m_editor = std::make_unique<ZuBrowserOption>();
    // Stands in for showing the box, so no test waits for a person. It captures this object, whose
    // lifetime covers that of the editor it owns.
    m_editor->setDialogRunner([this](QMessageBox &box) {
        m_boxes << box.windowTitle() + QLatin1Char(':') + box.text();
        // A box that offers Yes counts as a question and gets the prepared answer; others are
        // closed with Ok. The answer 0 in many data rows is therefore never used: those edits are
        // expected to ask nothing.
        return box.standardButtons().testFlag(QMessageBox::Yes) ? m_answer : int(QMessageBox::Ok);
    });
}

void TestOptionEditor::setField(const QString &assignment)
{
    // The first '=' ends the field name and the rest is the value, even if it holds more of them.
    // "sheetItemCmdPropertyName=value=1;alert(document.cookie)" thus puts
    // "value=1;alert(document.cookie)" into the field.
    const int at = assignment.indexOf(QLatin1Char('='));
    const QString name = assignment.left(at);
    const QString value = assignment.mid(at + 1);
    QWidget *widget = m_editor->findChild<QWidget *>(name);
    // A misspelt object name fails here with that name in the message. The macro returns from this
    // helper only, so the test function goes on and may report further failures.
    QVERIFY2(widget, qPrintable(name));
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setText(value);
    } else if (auto *text = qobject_cast<QPlainTextEdit *>(widget)) {
        text->setPlainText(value);
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        const int index = combo->findText(value);
        // findText() gives -1 for an entry that is not in the list, and setting that index would
        // clear the box. The check turns a wrong title in a data row into a clear failure.
        QVERIFY2(index >= 0, qPrintable(assignment));
        combo->setCurrentIndex(index);
    } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        // Values other than "1" clear the box, so "0" is a convention of the data rows and not a
        // parsed number.
        check->setChecked(value == QLatin1String("1"));
    }
}

void TestOptionEditor::select(const QString &selection)
{
    const int at = selection.indexOf(QLatin1Char('='));
    auto *table = m_editor->findChild<QTableWidget *>(selection.left(at));
    QVERIFY2(table, qPrintable(selection));
    // Only this table's selection is dropped. A selection made before in a parent table stays,
    // which is what lets "webTable=0" followed by "subWebTable=1" reach a site inside a group.
    table->clearSelection();
    const QStringList rows = selection.mid(at + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &row : rows) {
        // Without the Clear flag each call adds to the selection: "varTable=0,2" ends with both
        // rows selected. The Rows flag widens the single cell to its whole row, as a click in the
        // table would.
        table->selectionModel()->select(table->model()->index(row.toInt(), 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void TestOptionEditor::addColumns()
{
    // The order of these columns is the order in which each data row streams its values, so a
    // column added or moved here changes every row of the seven pages.
    QTest::addColumn<QStringList>("selections");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("expected");
}

void TestOptionEditor::runEdit(const QString &page)
{
    QFETCH(QStringList, selections);
    QFETCH(QStringList, fields);
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, expected);

    // A separate reading of the published file, taken before the click, serves as the reference
    // for edits that must be refused.
    ZuBOOption original;
    QVERIFY(original.loadFromFile(ZuBOOption::browserFilePath()));
    makeEditor();
    m_answer = answer;
    // Selections come before fields because selecting a row loads its values into the fields. The
    // row "change" of the web page sets only the title and still expects the old address; in the
    // other order the loaded values would overwrite what the test typed.
    for (const QString &selection : qAsConst(selections))
        select(selection);
    for (const QString &field : qAsConst(fields))
        setField(field);
    // Buttons are named after their page: "subWeb" and "Change" give "subWebChange".
    auto *push = m_editor->findChild<QPushButton *>(page + button);
    QVERIFY(push);
    push->click();

    QCOMPARE(m_boxes, boxes);
    const bool written = boxes.contains(saved());
    // Checked in both directions: a saved edit must have created the file, and a refused one must
    // not have left one behind.
    QCOMPARE(QFile::exists(ZuBOOption::editorFilePath()), written);
    if (written) {
        // The saved file and the model in the open window are compared with the same list, so a
        // change that reached only one of them fails.
        ZuBOOption reread;
        QVERIFY(reread.loadFromFile(ZuBOOption::editorFilePath()));
        QCOMPARE(pageRows(reread, page), expected);
        QCOMPARE(pageRows(m_editor->option(), page), expected);
    } else {
        // Refused: the model is as it was read.
        QCOMPARE(pageRows(m_editor->option(), page), pageRows(original, page));
        // A check on the data itself: a row without the saved message must have an empty expected
        // list, otherwise its lines would look tested although nothing compares them.
        QVERIFY(expected.isEmpty());
    }
}

void TestOptionEditor::webEdits_data()
{
    addColumns();
    // Columns are title, address and number of sites. The first group has no address of its own
    // and two sites, the second has an address and no sites.
    const QString group = QStringLiteral("日本购物||2");
    const QString books = QStringLiteral("书店|http://group.example/|0");
    QTest::newRow("add") << QStringList() << QStringList{"webTitle=新组", "webUrl=http://new.example/"} << "Add"
                         << 0 << QStringList{saved()} << QStringList{group, books, "新组|http://new.example/|0"};
    // The title consists of two spaces, so blank means empty after trimming and not merely zero
    // characters.
    QTest::newRow("add blank title") << QStringList() << QStringList{"webTitle=  "} << "Add" << 0
                                     << QStringList{info("网站名称不能为空")} << QStringList();
    QTest::newRow("change") << QStringList{"webTable=1"} << QStringList{"webTitle=书城"} << "Change" << 0
                            << QStringList{saved()} << QStringList{group, "书城|http://group.example/|0"};
    QTest::newRow("change to blank") << QStringList{"webTable=1"} << QStringList{"webTitle="} << "Change" << 0
                                     << QStringList{info("网站名称不能为空")} << QStringList();
    QTest::newRow("del group with its sites") << QStringList{"webTable=0"} << QStringList() << "Del" << 0
                                              << QStringList{saved()} << QStringList{books};
    // Here the empty expected list means that no group is left, not that the edit was refused: the
    // saved message among the boxes makes runEdit() reread the file and compare.
    QTest::newRow("del both") << QStringList{"webTable=0,1"} << QStringList() << "Del" << 0
                              << QStringList{saved()} << QStringList();
}

void TestOptionEditor::subWebEdits_data()
{
    addColumns();
    // Columns are title, address, script, and the flags for showing the script and the address.
    // The ampersand, tags and quotes have to survive the trip through the XML file unchanged.
    const QString rakuda = QStringLiteral("Rakuda|http://shop.example/a?x=1&y=2|百货 & <b>\"好\"</b>|1|0");
    const QString mine = QStringLiteral("我的店|http://mine.example/||1|1");
    const QStringList group{"webTable=0"};
    QTest::newRow("add") << group
                         << QStringList{"subWebTitle=新店", "subWebUrl=http://new.example/", "subWebScript=说明",
                                        "subWebShowScript=1", "subWebShowUrl=0"}
                         << "Add" << 0 << QStringList{saved()}
                         << QStringList{rakuda, mine, "新店|http://new.example/|说明|1|0"};
    QTest::newRow("add blank title") << group << QStringList{"subWebTitle="} << "Add" << 0
                                     << QStringList{info("子网站名称不能为空")} << QStringList();
    // Answering No ends the edit after the question: one box, no file, and the model as before.
    // The next row gives the same address with Yes and expects the question first, then the saved
    // message, and a second site with the same address.
    QTest::newRow("add taken address, no") << group << QStringList{"subWebTitle=又一个", "subWebUrl=http://mine.example/"}
                                           << "Add" << int(QMessageBox::No) << QStringList{question(UrlTaken)}
                                           << QStringList();
    QTest::newRow("add taken address, yes")
        << group << QStringList{"subWebTitle=又一个", "subWebUrl=http://mine.example/", "subWebShowUrl=0"} << "Add"
        << int(QMessageBox::Yes) << QStringList{question(UrlTaken), saved()}
        << QStringList{rakuda, mine, "又一个|http://mine.example/||0|0"};
    // No group is selected, so the new site would have no parent. The editor has to say so instead
    // of picking a group.
    QTest::newRow("add without a group") << QStringList() << QStringList{"subWebTitle=x"} << "Add" << 0
                                         << QStringList{info(NoParent)} << QStringList();
    // The address is unchanged and belongs to the row being edited. It must not count as taken, so
    // no question is expected; a comparison that included the row itself would ask on each change.
    QTest::newRow("change keeping its own address")
        << QStringList{"webTable=0", "subWebTable=1"} << QStringList{"subWebTitle=我的小店"} << "Change" << 0
        << QStringList{saved()} << QStringList{rakuda, "我的小店|http://mine.example/||1|1"};
    QTest::newRow("change to a taken address, no")
        << QStringList{"webTable=0", "subWebTable=0"} << QStringList{"subWebUrl=http://mine.example/"} << "Change"
        << int(QMessageBox::No) << QStringList{question(UrlTaken)} << QStringList();
    QTest::newRow("del") << QStringList{"webTable=0", "subWebTable=0"} << QStringList() << "Del" << 0
                         << QStringList{saved()} << QStringList{mine};
}

void TestOptionEditor::varEdits_data()
{
    addColumns();
    // The values carry a line break, an entity written out as text, quotes and non-Latin
    // characters. If saving or reading escaped once too often or too seldom, the reread row would
    // differ.
    const QString address = QStringLiteral("address=東京都\n1-2 <b>&amp;</b>");
    const QString name = QStringLiteral("name=山田 \"太郎\"");
    const QString password = QStringLiteral("password=p@ss'<>&\"\n2 秘密");
    // The rows come out in the order of the variable names and not of their creation: "city" lands
    // between "address" and "name".
    QTest::newRow("add") << QStringList() << QStringList{"varName=city", "varValue=大阪"} << "Add" << 0
                         << QStringList{saved()} << QStringList{address, "city=大阪", name, password};
    // A name identifies a variable, so adding an existing one replaces its value. No question is
    // asked, in contrast to taken titles and addresses on other pages, and the number of rows
    // stays at three.
    QTest::newRow("add existing name replaces") << QStringList() << QStringList{"varName=name", "varValue=花子"} << "Add"
                                                << 0 << QStringList{saved()}
                                                << QStringList{address, "name=花子", password};
    QTest::newRow("add blank name") << QStringList() << QStringList{"varName= "} << "Add" << 0
                                    << QStringList{info("变量名不能为空")} << QStringList();
    // Renaming must remove the old name as well as add the new one. "address" is gone, its value
    // is kept under "zip", and the row moves from the first place to the last because of the
    // sorting.
    QTest::newRow("change renames") << QStringList{"varTable=0"} << QStringList{"varName=zip"} << "Change" << 0
                                    << QStringList{saved()}
                                    << QStringList{name, password, "zip=東京都\n1-2 <b>&amp;</b>"};
    // Rows 0 and 2 are "address" and "password". Deleting one at a time by row number would shift
    // the second target after the first removal, so this row checks that the right two disappear.
    QTest::newRow("del two") << QStringList{"varTable=0,2"} << QStringList() << "Del" << 0 << QStringList{saved()}
                             << QStringList{name};
}

void TestOptionEditor::userInfoEdits_data()
{
    addColumns();
    const QString fullName = QStringLiteral("姓名||name");
    const QString phone = QStringLiteral("电话|000|");
    // Only title and variable are set, yet the expected middle column holds the value of "name":
    // the entry takes a copy of the variable's text when it is added.
    QTest::newRow("add takes the variable's value")
        << QStringList() << QStringList{"userInfoTitle=名字", "userInfoVar=name"} << "Add" << 0 << QStringList{saved()}
        << QStringList{fullName, phone, "名字|山田 \"太郎\"|name"};
    QTest::newRow("add blank title") << QStringList() << QStringList{"userInfoTitle="} << "Add" << 0
                                     << QStringList{info("标题不能为空")} << QStringList();
    QTest::newRow("add taken title, no") << QStringList() << QStringList{"userInfoTitle=电话"} << "Add"
                                         << int(QMessageBox::No) << QStringList{question(TitleTaken)} << QStringList();
    QTest::newRow("add taken title, yes")
        << QStringList() << QStringList{"userInfoTitle=电话", "userInfoVar=address"} << "Add" << int(QMessageBox::Yes)
        << QStringList{question(TitleTaken), saved()}
        << QStringList{fullName, phone, "电话|東京都\n1-2 <b>&amp;</b>|address"};
    // Two rules at once: the entry's own title raises no question, and choosing another variable
    // replaces the old value "000" with that variable's text, line break included.
    QTest::newRow("change keeping its own title")
        << QStringList{"userInfoTable=1"} << QStringList{"userInfoVar=password"} << "Change" << 0
        << QStringList{saved()} << QStringList{fullName, "电话|p@ss'<>&\"\n2 秘密|password"};
    QTest::newRow("change to a taken title, no") << QStringList{"userInfoTable=1"} << QStringList{"userInfoTitle=姓名"}
                                                 << "Change" << int(QMessageBox::No)
                                                 << QStringList{question(TitleTaken)} << QStringList();
    QTest::newRow("del") << QStringList{"userInfoTable=0"} << QStringList() << "Del" << 0 << QStringList{saved()}
                         << QStringList{phone};
}

void TestOptionEditor::sheetEdits_data()
{
    addColumns();
    // The last column is the number of items. It is what lets the row "change keeps items" notice
    // a change that rebuilt the sheet and lost its content.
    const QString login = QStringLiteral("登录|images/a.png|https://shop\\.example/.*|4");
    const QString empty = QStringLiteral("空表|||0");
    QTest::newRow("add") << QStringList()
                         << QStringList{"sheetTitle=注册", "sheetImage=images/b.png", "sheetRegex=https://.*/join"}
                         << "Add" << 0 << QStringList{saved()}
                         << QStringList{login, empty, "注册|images/b.png|https://.*/join|0"};
    QTest::newRow("add blank title") << QStringList() << QStringList{"sheetTitle="} << "Add" << 0
                                     << QStringList{info("表单名称不能为空")} << QStringList();
    // Only the title is entered. Image, expression and the four items must come through, the first
    // two by way of the fields that the selection filled.
    QTest::newRow("change keeps items") << QStringList{"sheetTable=0"} << QStringList{"sheetTitle=登入"} << "Change"
                                        << 0 << QStringList{saved()}
                                        << QStringList{"登入|images/a.png|https://shop\\.example/.*|4", empty};
    QTest::newRow("del") << QStringList{"sheetTable=0"} << QStringList() << "Del" << 0 << QStringList{saved()}
                         << QStringList{empty};
}

void TestOptionEditor::sheetItemEdits_data()
{
    addColumns();
    // Columns are title, variable, value, editable, hidden, kind, source and number of commands.
    // The first item has two commands, which the change and delete rows rely on.
    const QString user = QStringLiteral("用户名|name||1|0|0||2");
    const QString pass = QStringLiteral("密码|password||1|1|0||1");
    const QString colour = QStringLiteral("颜色||r|0|0|3||0");
    const QString joined = QStringLiteral("全名|||1|0|5|用户名|0");
    // The same item as above after its source was renamed from 用户名 to 账号. The link is held by
    // guid, so the item itself is untouched and only the title shown for its source differs.
    const QString joinedRenamed = QStringLiteral("全名|||1|0|5|账号|0");
    const QStringList sheet{"sheetTable=0"};
    QTest::newRow("add keeps the value field")
        << sheet
        << QStringList{"sheetItemTitle=城市", "sheetItemValue=大阪", "sheetItemVar=无", "sheetItemKind=编辑框",
                       "sheetItemEditable=1"}
        << "Add" << 0 << QStringList{saved()} << QStringList{user, pass, colour, joined, "城市||大阪|1|0|0||0"};
    // An item bound to a variable is stored with an empty value column; the variable's text is not
    // copied in, unlike on the user information page.
    QTest::newRow("add bound to a variable")
        << sheet << QStringList{"sheetItemTitle=住所", "sheetItemVar=address", "sheetItemHidden=1"} << "Add" << 0
        << QStringList{saved()} << QStringList{user, pass, colour, joined, "住所|address||0|1|0||0"};
    QTest::newRow("add blank title") << sheet << QStringList{"sheetItemTitle="} << "Add" << 0
                                     << QStringList{info("标题不能为空")} << QStringList();
    QTest::newRow("add taken title, no") << sheet << QStringList{"sheetItemTitle=密码"} << "Add"
                                         << int(QMessageBox::No) << QStringList{question(TitleTaken)} << QStringList();
    // The katakana kind is derived from another item, so it is refused while the source is 无. The
    // following row names 用户名 as the source and is saved with kind 2.
    QTest::newRow("add katakana without a source")
        << sheet << QStringList{"sheetItemTitle=カナ", "sheetItemKind=片假名", "sheetItemSource=无"} << "Add" << 0
        << QStringList{info("未绑定表行")} << QStringList();
    QTest::newRow("add katakana with a source")
        << sheet << QStringList{"sheetItemTitle=カナ", "sheetItemKind=片假名", "sheetItemSource=用户名"} << "Add" << 0
        << QStringList{saved()} << QStringList{user, pass, colour, joined, "カナ|||0|0|2|用户名|0"};
    QTest::newRow("add without a sheet") << QStringList() << QStringList{"sheetItemTitle=x"} << "Add" << 0
                                         << QStringList{info(NoParent)} << QStringList();
    // Changing an item must keep its identity: its two commands remain, and 全名 still finds it as a
    // source under the new title. Replacing it with a new item would lose both.
    QTest::newRow("change keeps commands")
        << QStringList{"sheetTable=0", "sheetItemTable=0"} << QStringList{"sheetItemTitle=账号", "sheetItemValue=v"}
        << "Change" << 0 << QStringList{saved()} << QStringList{"账号|name|v|1|0|0||2", pass, colour, joinedRenamed};
    QTest::newRow("change to a taken title, no")
        << QStringList{"sheetTable=0", "sheetItemTable=1"} << QStringList{"sheetItemTitle=颜色"} << "Change"
        << int(QMessageBox::No) << QStringList{question(TitleTaken)} << QStringList();
    // Rows 1 and 2 are 密码 and 颜色. The item 全名 stays and still shows its source, because 用户名 is not
    // among the deleted ones.
    QTest::newRow("del") << QStringList{"sheetTable=0", "sheetItemTable=1,2"} << QStringList() << "Del" << 0
                         << QStringList{saved()} << QStringList{user, joined};
}

void TestOptionEditor::sheetItemCmdEdits_data()
{
    addColumns();
    // Columns are element, property, value, and whether the sheet's value is used instead of the
    // fixed one. The element is written with its selector in front, as in "id:user" or
    // "name:flag".
    const QString first = QStringLiteral("id:user|value||1");
    const QString second = QStringLiteral("name:flag|checked|true|0");
    const QStringList item{"sheetTable=0", "sheetItemTable=0"};
    // The expected text is taken from the fill script's own description, so the wording may change
    // there without touching these rows. What is tested is that the editor gives this reason and
    // no other.
    const QString badName = ZuBFillScript::describe(ZuBFillScript::BadPropertyName);
    QTest::newRow("add") << item
                         << QStringList{"sheetItemCmdTagId=id:mail", "sheetItemCmdPropertyName=value",
                                        "sheetItemCmdPropertyValue=x@example.jp", "sheetItemCmdUseSheetValue=0"}
                         << "Add" << 0 << QStringList{saved()}
                         << QStringList{first, second, "id:mail|value|x@example.jp|0"};
    QTest::newRow("add blank element") << item << QStringList{"sheetItemCmdTagId= "} << "Add" << 0
                                       << QStringList{info("元素ID不能为空")} << QStringList();
    // A property that would write markup into a page is refused when the command is entered, so it
    // does not get as far as the file.
    QTest::newRow("add markup property") << item
                                         << QStringList{"sheetItemCmdTagId=id:x", "sheetItemCmdPropertyName=innerHTML"}
                                         << "Add" << 0 << QStringList{info(badName)} << QStringList();
    // The property field receives everything after the first '=', a whole piece of script. Only a
    // plain property name is accepted, so the reason given is the same as for innerHTML.
    QTest::newRow("add script as property")
        << item << QStringList{"sheetItemCmdTagId=id:x", "sheetItemCmdPropertyName=value=1;alert(document.cookie)"}
        << "Add" << 0 << QStringList{info(badName)} << QStringList();
    // "user" lacks the selector in front that "id:user" has. The property is valid here, so the
    // message can only come from the element.
    QTest::newRow("add element without selector")
        << item << QStringList{"sheetItemCmdTagId=user", "sheetItemCmdPropertyName=value"} << "Add" << 0
        << QStringList{info(ZuBFillScript::describe(ZuBFillScript::NoSelector))} << QStringList();
    QTest::newRow("add without an item") << QStringList{"sheetTable=0"} << QStringList{"sheetItemCmdTagId=id:x"}
                                         << "Add" << 0 << QStringList{info(NoParent)} << QStringList();
    QTest::newRow("change") << QStringList{"sheetTable=0", "sheetItemTable=0", "sheetItemCmdTable=1"}
                            << QStringList{"sheetItemCmdPropertyValue=false", "sheetItemCmdUseSheetValue=1"} << "Change"
                            << 0 << QStringList{saved()} << QStringList{first, "name:flag|checked|false|1"};
    // The rule for property names holds for changes too, otherwise a valid command could be added
    // first and altered afterwards.
    QTest::newRow("change to markup property")
        << QStringList{"sheetTable=0", "sheetItemTable=0", "sheetItemCmdTable=1"}
        << QStringList{"sheetItemCmdPropertyName=outerHTML"} << "Change" << 0 << QStringList{info(badName)}
        << QStringList();
    QTest::newRow("del") << QStringList{"sheetTable=0", "sheetItemTable=0", "sheetItemCmdTable=0"} << QStringList()
                         << "Del" << 0 << QStringList{saved()} << QStringList{second};
}

// A file as its maintainers keep it, groups without ParentID and items without TransFromGuid:
// a change that changes nothing writes it back byte for byte, and both still read as none.
void TestOptionEditor::unchangedSaveKeepsTheFile()
{
    // The declaration as every save writes it.
    const QByteArray kept = ZuBTestFolder::read(ZuBTestFolder::fixture(QStringLiteral("browser.xml")))
                                .replace("<?xml version='1.0' encoding='UTF-8'?>",
                                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // Guards the test itself: if the fixture lost these empty attributes, the comparison below
    // would still pass without testing them.
    QVERIFY(kept.contains("ParentID=\"\"") && kept.contains("TransFromGuid=\"\""));
    // Stored as the edited file, the one the editor reads first, so that the saves below write
    // over the same file they were read from.
    QVERIFY(ZuBTestFolder::write(ZuBOOption::editorFilePath(), kept));
    makeEditor();
    // One save for each level that has a case of its own: a group, a site inside it, and a sheet
    // item. They share one editor, so each later save also starts from what the earlier one left.
    const struct {
        QStringList selections;
        QString button;
    } changes[] = {{{"webTable=0"}, "webChange"},
                   {{"webTable=0", "subWebTable=0"}, "subWebChange"},
                   {{"sheetTable=0", "sheetItemTable=0"}, "sheetItemChange"}};
    for (const auto &change : changes) {
        for (const QString &selection : change.selections)
            select(selection);
        // The list would otherwise still hold the saved message of the round before, and the
        // comparison expects exactly one.
        m_boxes.clear();
        m_editor->findChild<QPushButton *>(change.button)->click();
        QCOMPARE(m_boxes, QStringList{saved()});
        // Line by line, so that a failure names the line.
        QCOMPARE(QString::fromUtf8(ZuBTestFolder::read(ZuBOOption::editorFilePath())).split(QLatin1Char('\n')),
                 QString::fromUtf8(kept).split(QLatin1Char('\n')));
    }

    ZuBOOption reread;
    QVERIFY(reread.loadFromFile(ZuBOOption::editorFilePath()));
    QCOMPARE(reread.web().roots().size(), 2);
    // The check is for null and not just for empty: an empty attribute in the file has to read as
    // "no source", the state of an item that never had one.
    QVERIFY(reread.sheetAt(0)->itemAt(0)->transFromGuid().isNull());
}

// The editor speaks the suite's language: its window title and the button of its boxes.
void TestOptionEditor::textsInChinese()
{
    makeEditor();
    QCOMPARE(m_editor->windowTitle(), QStringLiteral("选项编辑器"));
    QStringList buttons;
    // Replaces the runner from makeEditor() because the button texts are wanted here and not the
    // box's own text. The local list is filled by reference, so the click has to happen before
    // this function ends.
    m_editor->setDialogRunner([&buttons](QMessageBox &box) {
        for (QAbstractButton *button : box.buttons())
            buttons << button->text();
        return int(QMessageBox::Ok);
    });
    // With a row selected, the unchanged save goes through and brings up a box; without a box
    // there would be no button to read.
    select(QStringLiteral("webTable=0"));
    m_editor->findChild<QPushButton *>(QStringLiteral("webChange"))->click();
    QCOMPARE(buttons, QStringList{QStringLiteral("确定")});
}

void TestOptionEditor::readsEditedFileFirst()
{
    ZuBOOption edited;
    // The edited file holds a single group, the published one from init() two. One row in the
    // table therefore proves which of the files was read.
    edited.web().addRoot(new ZuBOWebItem(QStringLiteral("http://only.example/"), QStringLiteral("唯一")));
    QVERIFY(edited.savePublishedFile(ZuBOOption::editorFilePath()));
    makeEditor();
    QCOMPARE(pageRows(m_editor->option(), QStringLiteral("web")), QStringList{"唯一|http://only.example/|0"});
    QCOMPARE(m_editor->findChild<QTableWidget *>(QStringLiteral("webTable"))->rowCount(), 1);
    // The published file is never written.
    const QByteArray published = ZuBTestFolder::read(ZuBOOption::browserFilePath());
    // A real change with a save follows, because leaving the published file alone means little
    // until something has been written.
    setField(QStringLiteral("webTitle=第二"));
    m_editor->findChild<QPushButton *>(QStringLiteral("webAdd"))->click();
    QFile file(ZuBOOption::browserFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), published);
}

void TestOptionEditor::saysWhereItLooked_data()
{
    QTest::addColumn<QByteArray>("edited");    // content of "browser.xml.option", none when empty
    QTest::addColumn<QByteArray>("published"); // content of "browser.xml", none when empty
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("notice");        // %1 "browser.xml.option", %2 "browser.xml", full paths
    // The word "full" is a placeholder that the test replaces with the complete published content.
    // An empty value means that the file is not created at all.
    QTest::newRow("published file") << QByteArray() << QByteArray("full") << true << "选项文件：%2；修改保存到 %1";
    QTest::newRow("edited file") << QByteArray("full") << QByteArray("full") << true << "选项文件：%1；修改保存到 %1";
    QTest::newRow("no file") << QByteArray() << QByteArray() << false
                             << "没有找到选项文件（找过 %1 和 %2），从空白开始；修改保存到 %1";
    // "<options" is an unfinished tag, so the file exists but cannot be parsed. The notice must
    // name that file instead of saying that none was found.
    QTest::newRow("unreadable file") << QByteArray() << QByteArray("<options") << false
                                     << "选项文件 %2 无法读取，从空白开始；修改保存到 %1";
}

// The window's first line names the file the tables show, or where the editor looked; the
// program also says it on stderr when it starts empty.
void TestOptionEditor::saysWhereItLooked()
{
    QFETCH(QByteArray, edited);
    QFETCH(QByteArray, published);
    QFETCH(bool, loaded);
    QFETCH(QString, notice);
    const QString editedPath = ZuBOOption::editorFilePath();
    const QString publishedPath = ZuBOOption::browserFilePath();
    // Read before the next line removes the file; both "full" placeholders are filled from this
    // copy.
    const QByteArray full = ZuBTestFolder::read(publishedPath);
    QFile::remove(publishedPath);
    if (!edited.isEmpty())
        QVERIFY(ZuBTestFolder::write(editedPath, edited == "full" ? full : edited));
    if (!published.isEmpty())
        QVERIFY(ZuBTestFolder::write(publishedPath, published == "full" ? full : published));
    makeEditor();
    // The two-argument form of arg() replaces both markers in one pass. A marker may occur twice,
    // as %1 does in most notices, and a percent sign within a path is not taken for a marker.
    const QString expected = notice.arg(editedPath, publishedPath);
    QCOMPARE(m_editor->sourceLoaded(), loaded);
    QCOMPARE(m_editor->sourceNotice(), expected);
    QCOMPARE(m_editor->findChild<QLabel *>(QStringLiteral("sourceNotice"))->text(), expected);
    // What follows concerns the message on stderr, which is expected only when the editor starts
    // empty.
    if (loaded)
        return;

    QProcess program;
    program.setWorkingDirectory(m_folder->work());
    // The program runs in the same working folder, so it meets the same files as the editor above
    // and has to give the same notice.
    program.start(QStringLiteral(ZU_BROWSER_OPTION_PROGRAM), {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    QVERIFY(program.waitForStarted(10000));
    QByteArray errors;
    // The condition is evaluated again and again while events are processed. Output may arrive in
    // pieces, so each reading is appended and the search covers the whole text so far.
    QTRY_VERIFY_WITH_TIMEOUT((errors += program.readAllStandardError()).contains(expected.toUtf8()), 30000);
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
}

// An edited file cut short starts the editor empty; before its first change writes over the
// file, the file is kept aside whole, once, with a log line naming both.
void TestOptionEditor::cutEditedFileIsKeptAside()
{
    const QString editedPath = ZuBOOption::editorFilePath();
    const QByteArray full = ZuBTestFolder::read(ZuBOOption::browserFilePath());
    const QByteArray cut = full.left(full.size() / 2);
    QVERIFY(ZuBTestFolder::write(editedPath, cut));
    // Capturing starts before the editor is made, so messages from loading are collected as well
    // as those from saving.
    zutest::ZuTestLogCapture log;
    makeEditor();
    QVERIFY(!m_editor->sourceLoaded());
    // Merely opening the editor must not touch the damaged file; setting it aside belongs to the
    // first save.
    QCOMPARE(ZuBTestFolder::read(editedPath), cut);

    // Two changes are needed to test "once": the first moves the damaged content aside, and by the
    // second the file is a good one that needs no copy.
    for (const char *name : {"first", "second"}) {
        setField(QStringLiteral("varName=") + QLatin1String(name));
        setField(QStringLiteral("varValue=1"));
        m_editor->findChild<QPushButton *>(QStringLiteral("varAdd"))->click();
    }
    QCOMPARE(m_boxes, QStringList({saved(), saved()}));
    const QStringList aside = m_folder->keptAside(QStringLiteral("browser.xml.option"));
    QCOMPARE(aside.size(), 1);
    const QString asidePath = aside.first();
    QCOMPARE(ZuBTestFolder::read(asidePath), cut);
    const QString line = ZuBTestFolder::keptAsideLine(QFileInfo(editedPath).absoluteFilePath(), asidePath);
    QVERIFY2(log.messages(zulog::KindError).contains(line), qPrintable(log.messages(zulog::KindError).join('\n')));
    ZuBOOption reread;
    QVERIFY(reread.loadFromFile(editedPath));
    // Exactly the two new names: nothing from the readable first half of the damaged file found
    // its way into the saved one.
    QCOMPARE(reread.varSheet().keys(), QStringList({"first", "second"}));
}

// Without any display the program ends with a message saying so, not with Qt's abort.
void TestOptionEditor::programWithoutDisplaySaysSo()
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each of these could give the program a platform to start on, also when the test itself runs
    // with the offscreen one set. They are removed from a copy of the environment, so this process
    // keeps its own.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(m_folder->work());
    program.start(QStringLiteral(ZU_BROWSER_OPTION_PROGRAM), QStringList());
    QVERIFY(program.waitForStarted(10000));
    QVERIFY(program.waitForFinished(60000));
    const QByteArray errors = program.readAllStandardError();
    // An abort ends a process by a signal, which Qt reports as CrashExit. A normal exit with code
    // 1 shows that the program noticed the lack of a display itself.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(errors.contains("ZuBrowserOption: no display: neither DISPLAY nor WAYLAND_DISPLAY is set"),
             errors.constData());
}

void TestOptionEditor::choicesOnlyForListKinds()
{
    makeEditor();
    auto *kind = m_editor->findChild<QComboBox *>(QStringLiteral("sheetItemKind"));
    auto *choices = m_editor->findChild<QPlainTextEdit *>(QStringLiteral("sheetItemChoices"));
    const QStringList titles = ZuBOSheetItem::kindTitles();
    for (int index = 0; index < titles.size(); ++index) {
        kind->setCurrentIndex(index);
        // The index in the box is compared directly with the kind constants, so the order of
        // kindTitles() has to match their numbering.
        QCOMPARE(choices->isEnabled(), index == ZuBOSheetItem::KindCombo || index == ZuBOSheetItem::KindRadio);
    }
}

void TestOptionEditor::pictureCopied()
{
    const QString picture = m_folder->workFile(QStringLiteral("source/logo.png"));
    QDir().mkpath(QFileInfo(picture).path());
    QFile source(picture);
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("new picture");
    source.close();

    makeEditor();
    m_editor->setFileChooser([&](const QString &, const QString &) { return picture; });
    auto *image = m_editor->findChild<QLineEdit *>(QStringLiteral("sheetImage"));
    // A relative path, which resolves against the working folder set up by the test folder. The
    // editor is expected to put its copies in the same "images" folder.
    QFile old(QStringLiteral("images/logo.png"));

    // A fresh copy.
    m_editor->onImageDirClicked();
    QCOMPARE(image->text(), QStringLiteral("./images/logo.png"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("new picture"));
    old.close();

    // An existing picture is kept when the question is answered "否", replaced on "是".
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Opening for writing has already truncated the copy, so the file now holds different content
    // from the source and each answer leaves a result that can be told apart.
    old.write("old picture");
    old.close();
    // A marker that no copy could produce: if it is still there after the answer No, the field was
    // left alone.
    image->setText(QStringLiteral("before"));
    m_answer = QMessageBox::No;
    m_editor->onImageDirClicked();
    // Taking the entry out keeps it from being mistaken for a later one. The question after the
    // answer Yes is left in the list, which is harmless because the last check looks at the newest
    // box.
    QCOMPARE(m_boxes.takeLast(), question(QStringLiteral("该图片已存在，是否覆盖")));
    QCOMPARE(image->text(), QStringLiteral("before"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old picture"));
    old.close();
    m_answer = QMessageBox::Yes;
    m_editor->onImageDirClicked();
    QCOMPARE(image->text(), QStringLiteral("./images/logo.png"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("new picture"));
    old.close();

    // A chosen file that is not there.
    m_editor->setFileChooser([](const QString &, const QString &) { return QStringLiteral("/nonexistent/x.png"); });
    m_editor->onImageDirClicked();
    // The missing source is reported before any question about overwriting, and the field keeps
    // the path of the last successful copy.
    QCOMPARE(m_boxes.takeLast(), info(QStringLiteral("文件路径有误")));
    QCOMPARE(image->text(), QStringLiteral("./images/logo.png"));
}

void TestOptionEditor::failedPictureCopyKeepsOldPicture()
{
    if (geteuid() == 0) {
        // Root reads any file, so the case runs again in a child that gives up root.
        const zutest::ZuTestChildOutcome child =
            zutest::RunTestFunctionWithoutRoot(QStringLiteral("failedPictureCopyKeepsOldPicture"));
        // Only a child that could not be set up leads to a skip. A child that ran and failed, or
        // did not run for another reason, fails the test below with its output.
        if (!child.ran && child.output.startsWith(QLatin1String("the child could not set itself up")))
            QSKIP("the system does not let this root give up its rights");
        QVERIFY2(child.passed, qPrintable(child.output));
        return;
    }
    // A file that exists and cannot be read.
    const QString unreadable = m_folder->workFile(QStringLiteral("logo.png"));
    {
        QFile file(unreadable);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("new picture");
        file.close();
        // Only the owner's right to write remains, so the file can be found but not opened for
        // reading. This is set after closing, once the content is in place.
        QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
    }
    const QString name = QFileInfo(unreadable).fileName();
    QDir().mkpath(QStringLiteral("images"));
    QFile old(QStringLiteral("images/") + name);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old picture");
    old.close();

    makeEditor();
    m_editor->setFileChooser([&](const QString &, const QString &) { return unreadable; });
    auto *image = m_editor->findChild<QLineEdit *>(QStringLiteral("sheetImage"));
    image->setText(QStringLiteral("images/before.png"));
    m_editor->onImageDirClicked();
    // The order matters: the question comes first, and only after the answer Yes is the copy tried
    // and its failure reported.
    QCOMPARE(m_boxes, (QStringList{question(QStringLiteral("该图片已存在，是否覆盖")), info(QStringLiteral("图片复制失败"))}));
    QCOMPARE(image->text(), QStringLiteral("images/before.png"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old picture"));
    // The folder must hold the old picture and nothing else, so a partly written or temporary file
    // left by the failed copy would be noticed.
    QCOMPARE(QDir(QStringLiteral("images")).entryList(QDir::Files), QStringList{name});
}

void TestOptionEditor::programStartsEditsAndSaves()
{
    // The program itself starts offscreen on the working folder and reads its file.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test learns of the program's progress from its log, so the log is sent to stderr. The
    // log folder is placed inside the test folder, which keeps the run from writing elsewhere.
    environment.insert(QStringLiteral("ZU_LOG_STDERR"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ZU_LOG_DIR"), m_folder->workFile(QStringLiteral("log")));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(m_folder->work());
    program.setProcessChannelMode(QProcess::SeparateChannels);
    QByteArray errors;
    connect(&program, &QProcess::readyReadStandardError, this, [&] { errors += program.readAllStandardError(); });
    program.start(QStringLiteral(ZU_BROWSER_OPTION_PROGRAM), {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    QVERIFY(program.waitForStarted(10000));
    // The log line is the sign that the options have been read. Waiting for it, and not for a
    // fixed time, allows a slow start without slowing a quick one.
    QTRY_VERIFY_WITH_TIMEOUT(errors.contains("options editor: loaded"), 30000);
    QVERIFY(errors.contains("browser.xml"));
    QCOMPARE(program.state(), QProcess::Running);
    program.terminate();
    QVERIFY(program.waitForFinished(10000));

    // Its window, driven by keys and clicks as a maintainer would.
    makeEditor();
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    auto *name = m_editor->findChild<QLineEdit *>(QStringLiteral("varName"));
    auto *value = m_editor->findChild<QLineEdit *>(QStringLiteral("varValue"));
    auto *pages = m_editor->findChild<QTabWidget *>(QStringLiteral("pages"));
    // The fields belong to a page of a tab widget. Their page has to be in front, since widgets on
    // a hidden page would not get keys and clicks as they do for a user.
    pages->setCurrentWidget(m_editor->findChild<QWidget *>(QStringLiteral("varPage")));
    QTest::keyClicks(name, QStringLiteral("shop"));
    QTest::keyClicks(value, QStringLiteral("rakuda"));
    QTest::mouseClick(m_editor->findChild<QPushButton *>(QStringLiteral("varAdd")), Qt::LeftButton);
    QCOMPARE(m_boxes, QStringList{saved()});
    // The file is read anew, so the check covers what the click saved. Further down, an empty
    // selection would yield row -1, which cannot equal the index of a name that was just found in
    // the file.
    ZuBOOption reread;
    QVERIFY(reread.loadFromFile(ZuBOOption::editorFilePath()));
    QCOMPARE(reread.varSheet().value(QStringLiteral("shop")), QStringLiteral("rakuda"));
    // The new variable is the selected row.
    QCOMPARE(m_editor->findChild<QTableWidget *>(QStringLiteral("varTable"))->selectionModel()->selectedRows().value(0).row(),
             reread.varSheet().keys().indexOf(QStringLiteral("shop")));
}

int main(int argc, char *argv[])
{
    // This call is why the file has its own main(). It comes before QApplication and before the
    // tests, so a child started to run without root has given up its rights by the time anything
    // opens a file.
    zutest::GiveUpRootIfAsked();
    QApplication app(argc, argv);
    TestOptionEditor test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_zub_optioneditor.moc"
