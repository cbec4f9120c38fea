/*
 * Exercises the options model by saving, loading, merging and editing it, then comparing records
 * or written XML with expected values. The file tests work inside a ZuBTestFolder: they write or
 * copy XML there, load it through a ZuBOOption and read the result back. The site list tests fill
 * a ZuBOWeb in memory and look at order, ids and groups. Each test builds its own model, so none
 * depends on what another left behind; the log capture is the one member object they share.
 * Entries are made with new and handed to the ZuBOWeb, and the tests never delete them.
 */
#include "ZuBOOption.h"
#include "ZuBOptionFixtures.h"
#include "ZuBTestFolder.h"
#include "ZuTestLogCapture.h"

#include <QtTest>

// The options model and its files: a full file saved and read back, the merge of the user's
// file into the published one, and the edge cases of the records' XML.
class TestZuBOptions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls private slots in the order they are declared. A slot whose name ends in _data
    // is not a test itself: it fills the table for the slot of the same name, which then runs once
    // per row.
    void fullFileRoundTrip();
    void fileLayout();
    void mergeOfPublishedAndUserFile();
    void missingAndMalformedFiles_data();
    void missingAndMalformedFiles();
    void loadingMissingElementsKeepsContent();
    void loadingTwiceAppendsListsReplacesVariables();
    void variableSizes_data();
    void variableSizes();
    void savingWithoutVariables();
    void removeFolder();
    void mergeRootFolders();
    void links_data();
    void links();
    void recentEntries();

private:
    // The body is pasted in unescaped, so callers must pass well-formed XML and escape special
    // characters themselves.
    static QString optionsXml(const QString &body)
    {
        return QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><options>") + body
               + QStringLiteral("</options>");
    }
    zutest::ZuTestLogCapture m_log;
};

// Saves a full model through the user file, loads it into a second model and compares the two. The
// comparison runs twice, over XML exported from both models and over single values, so a field
// that the exporter dropped on both sides can still be noticed.
void TestZuBOptions::fullFileRoundTrip()
{
    ZuBTestFolder folder;
    QVERIFY(folder.isValid());
    ZuBOOption original;
    zubtest::fillFullOptions(original);

    QVERIFY(original.saveToFile(ZuBOOption::userFilePath()));
    ZuBOOption loaded;
    QVERIFY(loaded.loadFromFile(ZuBOOption::userFilePath()));

    // Both written in clear and compared element by element, attribute by attribute.
    QVERIFY(original.savePublishedFile(folder.workFile(QStringLiteral("a.xml"))));
    QVERIFY(loaded.savePublishedFile(folder.workFile(QStringLiteral("b.xml"))));
    const QString expected = zubtest::canonicalFile(folder.workFile(QStringLiteral("a.xml")));
    // Guards the comparison below: if the export came out empty or without sheets, two equally
    // poor texts would compare equal and the test would prove nothing.
    QVERIFY(expected.contains(QStringLiteral("SheetsChild")));
    QCOMPARE(zubtest::canonicalFile(folder.workFile(QStringLiteral("b.xml"))), expected);

    // And through the objects.
    QCOMPARE(loaded.varSheet().value(QStringLiteral("password")), original.varSheet().value(QStringLiteral("password")));
    QCOMPARE(loaded.web().itemCount(), 4);
    QCOMPARE(loaded.web().roots().size(), 2);
    QCOMPARE(loaded.userOption().isTranslate(), true);
    QCOMPARE(loaded.userOption().isNote(), true);
    QCOMPARE(loaded.userOption().visitCount(), 2);
    QCOMPARE(loaded.userOption().visitAt(0)->visits(), 2);
    QCOMPARE(loaded.userOption().visitAt(0)->title(), QStringLiteral("首页"));
    QCOMPARE(loaded.sheetCount(), 2);
    const ZuBORegexSheet *sheet = loaded.sheetAt(0);
    QCOMPARE(sheet->itemCount(), 4);
    QCOMPARE(sheet->itemAt(0)->cmdCount(), 2);
    // The item must keep its stored id and not get a fresh one on loading, because other items
    // refer to it by that id, as item 3 does to item 0 below.
    QCOMPARE(sheet->itemAt(0)->keyGuid(), original.sheetAt(0)->itemAt(0)->keyGuid());
    // Two choices, one per line, each with its two parts split by a tab and the last line also
    // ended by a newline. The separators have to come back unchanged as well as the text.
    QCOMPARE(sheet->itemAt(2)->comboText(), QStringLiteral("r\t红\ng\t绿\n"));
    QCOMPARE(sheet->itemAt(3)->transFromGuid(), sheet->itemAt(0)->keyGuid());
}

// Pins the written format itself: element names, their order, attribute names and the form of
// values. A round trip can't catch a change here, since reader and writer could change together
// and still agree.
void TestZuBOptions::fileLayout()
{
    ZuBTestFolder folder;
    ZuBOOption options;
    zubtest::fillFullOptions(options);
    const QString path = folder.workFile(QStringLiteral("browser.xml.option"));
    QVERIFY(options.savePublishedFile(path));

    const QByteArray text = ZuBTestFolder::read(path);
    // Compared as raw bytes because a parser would hide the quotes of the declaration, the line
    // breaks and the indent of four spaces.
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options>\n    <Web>\n        <ItemList>\n"));
    const QDomElement root = zubtest::parseFile(path).documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("options"));
    QCOMPARE(root.attributes().count(), 0);
    QStringList children;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children.append(child.tagName());
    // Both order and spelling count. XML names are case-sensitive, so the odd capitals of
    // UserOPtion are part of the format, and tidying them would make the lookup further down come
    // back empty.
    QCOMPARE(children, QStringList({"Web", "VarSheet", "UserInfo", "UserOPtion", "Sheets"}));

    const QDomElement vars = root.firstChildElement(QStringLiteral("VarSheet"));
    // The size is the number of pairs and the pairs are numbered from 0, so a size of 3 goes with
    // the suffixes 0, 1 and 2. A key and its value share the same suffix.
    QCOMPARE(vars.attribute(QStringLiteral("VarListSize")), QStringLiteral("3"));
    QCOMPARE(vars.attribute(QStringLiteral("VarListKey0")), QStringLiteral("address"));
    QCOMPARE(vars.attribute(QStringLiteral("VarListKey2")), QStringLiteral("password"));
    // The value holds quote characters inside an attribute, so it compares equal only if the
    // writer escaped them and the parser turned them back.
    QCOMPARE(vars.attribute(QStringLiteral("VarListValue1")), QStringLiteral("山田 \"太郎\""));

    const QDomElement user = root.firstChildElement(QStringLiteral("UserOPtion"));
    // Booleans are written as 1 and 0, not as words, and a false value is written out too.
    QCOMPARE(user.attribute(QStringLiteral("Translate")), QStringLiteral("1"));
    QCOMPARE(user.attribute(QStringLiteral("Close")), QStringLiteral("0"));
    const QDomElement visit = user.firstChildElement(QStringLiteral("UserOptions")).firstChildElement();
    // Entries of a list carry the list's name with Child added: UserOptions holds
    // UserOptionsChild, Sheets holds SheetsChild.
    QCOMPARE(visit.tagName(), QStringLiteral("UserOptionsChild"));
    QCOMPARE(visit.attribute(QStringLiteral("Visits")), QStringLiteral("2"));

    const QDomElement sheet = root.firstChildElement(QStringLiteral("Sheets")).firstChildElement();
    QCOMPARE(sheet.tagName(), QStringLiteral("SheetsChild"));
    QCOMPARE(sheet.attribute(QStringLiteral("Regex")), QStringLiteral("https://shop\\.example/.*"));
    const QDomElement item = sheet.firstChildElement(QStringLiteral("ItemList")).firstChildElement();
    QCOMPARE(item.firstChildElement().tagName(), QStringLiteral("CmdList"));
    QCOMPARE(item.firstChildElement().nextSiblingElement().tagName(), QStringLiteral("ComboxItems"));
    QCOMPARE(item.attribute(QStringLiteral("isEncryption")), QStringLiteral("0"));
    // Holds only if the text is already in the form QUuid writes, with braces and lower-case
    // digits. Text that can't be parsed gives a null id, whose string differs from the original
    // text.
    QVERIFY(QUuid(item.attribute(QStringLiteral("KeyGuid"))).toString() == item.attribute(QStringLiteral("KeyGuid")));
}

// Loads the published file first and then merges the user's file over it. Each part of the model
// follows its own merge rule, and the blocks below check them one by one.
void TestZuBOptions::mergeOfPublishedAndUserFile()
{
    ZuBTestFolder folder;
    QVERIFY(folder.copyFixture(QStringLiteral("browser.xml")));
    QVERIFY(folder.copyFixture(QStringLiteral("user.config")));

    ZuBOOption options;
    QVERIFY(options.loadFromFile(ZuBOOption::browserFilePath()));
    // The spies start after the published file is loaded, so they count only what the merge
    // changes. They watch the user option object that exists now, so the merge has to write into
    // that object; putting a new one in its place would leave the counts at 0.
    QSignalSpy translate(&options.userOption(), &ZuBUserOption::translateChanged);
    QSignalSpy note(&options.userOption(), &ZuBUserOption::noteChanged);
    QSignalSpy close(&options.userOption(), &ZuBUserOption::closeChanged);
    QVERIFY(options.mergeUserFile(ZuBOOption::userFilePath()));

    // Variables: only names the published file defines take the user's values.
    QCOMPARE(options.varSheet().keys(), QStringList({"address", "name", "password"}));
    QCOMPARE(options.varSheet().value(QStringLiteral("name")), QStringLiteral("山田 太郎"));
    QCOMPARE(options.varSheet().value(QStringLiteral("password")), QStringLiteral("older clear secret"));
    // A null QString equals an empty one in this comparison, so the check accepts either.
    QCOMPARE(options.varSheet().value(QStringLiteral("address")), QString());

    // Sites: the user's own come over with their ids and groups; copies of published ones do not.
    const ZuBOWeb &web = options.web();
    // The published file alone gives 3 entries, as the last block shows, so 3 more came from the
    // user's file.
    QCOMPARE(web.itemCount(), 6);
    // The comparison adds 1 for each matching title, so a site taken over a second time would give
    // 2.
    int rakuda = 0;
    for (const ZuBOWebItem *item : web.items())
        rakuda += item->title() == QStringLiteral("Rakuda");
    QCOMPARE(rakuda, 1);
    QStringList roots;
    for (const ZuBOWebItem *item : web.roots())
        roots.append(item->title());
    QCOMPARE(roots, QStringList({"日本购物", "书店", "我的收藏"}));
    QList<ZuBOWebItem *> mine;
    web.children(QUuid(QStringLiteral("{44444444-4444-4444-4444-444444444444}")), mine);
    QCOMPARE(mine.size(), 1);
    QCOMPARE(mine.first()->url(), QStringLiteral("http://books.example/"));
    QVERIFY(mine.first()->isUserCreat());
    // A site of a group that the published file lacks stays, in no group.
    const ZuBOWebItem *lost = web.itemById(QUuid(QStringLiteral("{44444444-4444-4444-4444-444444444446}")));
    QVERIFY(lost);
    QCOMPARE(lost->parentID(), QUuid(QStringLiteral("{99999999-9999-9999-9999-999999999999}")));
    for (const ZuBOWebItem *root : web.roots()) {
        QList<ZuBOWebItem *> children;
        web.children(root->id(), children);
        // The cast only matches the element type of the list so that contains() can compare
        // pointers; nothing is changed through it.
        QVERIFY(!children.contains(const_cast<ZuBOWebItem *>(lost)));
    }

    // User options: taken over with a copy of the visits.
    const ZuBUserOption &user = options.userOption();
    QCOMPARE(user.isTranslate(), true);
    QCOMPARE(user.isNote(), true);
    QCOMPARE(user.isClose(), false);
    QCOMPARE(translate.count(), 1);
    QCOMPARE(note.count(), 1);
    // Closing is still off after the merge, so no signal is expected, while the two options that
    // were switched on give exactly one each.
    QCOMPARE(close.count(), 0);
    QCOMPARE(user.visitCount(), 2);
    QCOMPARE(user.visitAt(0)->url(), QStringLiteral("http://shop.example/"));
    QCOMPARE(user.visitAt(0)->visits(), 3);

    // Rows and sheets always come from the published file.
    QCOMPARE(options.userInfo().itemCount(), 2);
    QCOMPARE(options.sheetCount(), 1);
    QCOMPARE(options.sheetAt(0)->title(), QStringLiteral("登录"));

    // Without a user file nothing changes but the user options' defaults.
    ZuBOOption fresh;
    QVERIFY(fresh.loadFromFile(ZuBOOption::browserFilePath()));
    QVERIFY(!fresh.mergeUserFile(folder.workFile(QStringLiteral("none.config"))));
    QCOMPARE(fresh.web().itemCount(), 3);
    QCOMPARE(fresh.userOption().visitCount(), 0);
}

// The items column counts the entry that the test adds beforehand: 1 means nothing was read, 2
// means one entry was added to it. An empty content stands for a file that is not there. A
// well-formed file with another root element counts as loaded, yet its entries are ignored.
void TestZuBOptions::missingAndMalformedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("items");
    QTest::newRow("missing") << QByteArray() << false << 1;
    QTest::newRow("malformed") << QByteArray("<options><Web>") << false << 1;
    QTest::newRow("other root") << QByteArray("<config><Web><ItemList><ItemListChild/></ItemList></Web></config>")
                                << true << 1;
    QTest::newRow("options") << QByteArray("<options><Web><ItemList><ItemListChild/></ItemList></Web></options>")
                             << true << 2;
}

void TestZuBOptions::missingAndMalformedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, result);
    QFETCH(int, items);
    ZuBTestFolder folder;
    const QString path = folder.workFile(QStringLiteral("browser.xml"));
    if (!content.isEmpty())
        QVERIFY(ZuBTestFolder::write(path, content));
    ZuBOOption options;
    // Put in before loading, so the test can see that a failed load leaves the model as it was and
    // that a good one appends behind the existing entry, which stays at index 0.
    options.web().addRoot(new ZuBOWebItem(QStringLiteral("keep"), QUuid::createUuid()));
    QCOMPARE(options.loadFromFile(path), result);
    QCOMPARE(options.web().itemCount(), items);
    QCOMPARE(options.web().itemAt(0)->title(), QStringLiteral("keep"));
}

// An element that is absent, or present but without its list, means no change and not an empty
// list. The first file lacks both Web and VarSheet; the second has a Web with no ItemList in it.
void TestZuBOptions::loadingMissingElementsKeepsContent()
{
    ZuBTestFolder folder;
    const QString path = folder.workFile(QStringLiteral("a.xml"));
    ZuBOOption options;
    options.web().addRoot(new ZuBOWebItem(QStringLiteral("keep"), QUuid::createUuid()));
    options.varSheet().insert(QStringLiteral("v"), QStringLiteral("1"));

    QVERIFY(ZuBTestFolder::write(path, optionsXml(QStringLiteral("<UserInfo/>")).toUtf8()));
    QVERIFY(options.loadFromFile(path));
    QCOMPARE(options.web().itemCount(), 1);
    QCOMPARE(options.varSheet().value(QStringLiteral("v")), QStringLiteral("1"));

    QVERIFY(ZuBTestFolder::write(path, optionsXml(QStringLiteral("<Web/>")).toUtf8()));
    QVERIFY(options.loadFromFile(path));
    QCOMPARE(options.web().itemCount(), 1);
}

// Loading adds to the model and does not clear it first. The fixture's 3 sites, 2 rows and 1 sheet
// become 6, 4 and 2, even though the ids repeat, while variables are keyed by name and stay at 3.
// Reading a file afresh therefore needs a new ZuBOOption.
void TestZuBOptions::loadingTwiceAppendsListsReplacesVariables()
{
    ZuBTestFolder folder;
    QVERIFY(folder.copyFixture(QStringLiteral("browser.xml")));
    ZuBOOption options;
    QVERIFY(options.loadFromFile(ZuBOOption::browserFilePath()));
    QVERIFY(options.loadFromFile(ZuBOOption::browserFilePath()));
    QCOMPARE(options.web().itemCount(), 6);
    QCOMPARE(options.userInfo().itemCount(), 4);
    QCOMPARE(options.sheetCount(), 2);
    QCOMPARE(options.varSheet().count(), 3);
}

// Each row sets the stated size against the pairs really present. The size decides how many pairs
// are read, so pairs beyond it are dropped, and without a usable size none are read.
void TestZuBOptions::variableSizes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("exact") << "VarListSize='2' VarListKey0='a' VarListValue0='1' VarListKey1='b' VarListValue1='2'"
                           << QStringList({"a", "b"}) << QStringList({"1", "2"});
    // Size 3 asks for pairs 0, 1 and 2. Pair 2 is absent and reads as an empty name with an empty
    // value. The expected names are in sorted order, which puts the empty one first although it is
    // read last.
    QTest::newRow("size above the pairs")
        << "VarListSize='3' VarListKey0='a' VarListValue0='1' VarListKey1='b' VarListValue1='2'"
        << QStringList({"", "a", "b"}) << QStringList({"", "1", "2"});
    // Every missing pair has the same empty name, so they fall together into one entry. The result
    // must equal that of size 2 with one pair present.
    QTest::newRow("size 2000000000") << "VarListSize='2000000000' VarListKey0='a' VarListValue0='1'"
                                     << QStringList({"", "a"}) << QStringList({"", "1"});
    QTest::newRow("size below the pairs") << "VarListSize='1' VarListKey0='a' VarListValue0='1' VarListKey1='b'"
                                          << QStringList({"a"}) << QStringList({"1"});
    // The fraction is cut and not rounded: 1.9 gives 1, so key b is left out. Rounding would give
    // 2 and let it in.
    QTest::newRow("fraction cut") << "VarListSize='1.9' VarListKey0='a' VarListValue0='1' VarListKey1='b'"
                                  << QStringList({"a"}) << QStringList({"1"});
    QTest::newRow("no size") << "VarListKey0='a' VarListValue0='1'" << QStringList() << QStringList();
    QTest::newRow("negative size") << "VarListSize='-4' VarListKey0='a'" << QStringList() << QStringList();
    QTest::newRow("name twice keeps the later")
        << "VarListSize='2' VarListKey0='a' VarListValue0='1' VarListKey1='a' VarListValue1='2'"
        << QStringList({"a"}) << QStringList({"2"});
    QTest::newRow("missing value") << "VarListSize='1' VarListKey0='a'" << QStringList({"a"}) << QStringList({""});
}

void TestZuBOptions::variableSizes()
{
    QFETCH(QString, attributes);
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    ZuBTestFolder folder;
    const QString path = folder.workFile(QStringLiteral("a.xml"));
    QVERIFY(ZuBTestFolder::write(path, optionsXml(QStringLiteral("<VarSheet ") + attributes + QStringLiteral("/>")).toUtf8()));
    ZuBOOption options;
    QVERIFY(options.loadFromFile(path));
    QCOMPARE(options.varSheet().keys(), names);
    QStringList read;
    for (const QString &name : names)
        read.append(options.varSheet().value(name));
    QCOMPARE(read, values);
}

// An empty model still writes its elements. The size attribute must be there as 0, and it is the
// only attribute because there are no pairs to number.
void TestZuBOptions::savingWithoutVariables()
{
    ZuBTestFolder folder;
    const QString path = folder.workFile(QStringLiteral("a.xml"));
    ZuBOOption options;
    QVERIFY(options.savePublishedFile(path));
    const QDomElement vars = zubtest::parseFile(path).documentElement().firstChildElement(QStringLiteral("VarSheet"));
    QCOMPARE(vars.attributes().count(), 1);
    QCOMPARE(vars.attribute(QStringLiteral("VarListSize")), QStringLiteral("0"));
    // Empty lists are written too.
    QVERIFY(!zubtest::parseFile(path).documentElement().firstChildElement(QStringLiteral("Sheets")).isNull());
}

namespace {

// Gives the titles in list order, so that one comparison checks both which entries remain and
// where they stand.
QStringList titles(const ZuBOWeb &web)
{
    QStringList result;
    for (const ZuBOWebItem *item : web.items())
        result.append(item->title());
    return result;
}

} // namespace

// Removing an id takes out that entry and all entries that name it as their group, wherever they
// stand in the list. The groups are interleaved here on purpose: a2 comes after B, so removing
// only the run of entries that follows A would miss it.
void TestZuBOptions::removeFolder()
{
    ZuBOWeb web;
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    web.addRoot(new ZuBOWebItem(QStringLiteral("A"), a));
    web.addChild(new ZuBOWebItem(QStringLiteral("a1"), QStringLiteral("http://a1/"), a), a);
    web.addRoot(new ZuBOWebItem(QStringLiteral("B"), b));
    ZuBOWebItem *b1 = web.addChild(new ZuBOWebItem(QStringLiteral("b1"), QStringLiteral("http://b1/"), b), b);
    web.addChild(new ZuBOWebItem(QStringLiteral("a2"), QStringLiteral("http://a2/"), a), a);
    web.addChild(new ZuBOWebItem(QStringLiteral("b2"), QStringLiteral("http://b2/"), b), b);

    // b1 is a site and no entry has it as group, so it goes alone. The pointer must not be used
    // after this call.
    web.removeFolder(b1->id());
    QCOMPARE(titles(web), QStringList({"A", "a1", "B", "a2", "b2"}));
    web.removeFolder(a);
    QCOMPARE(titles(web), QStringList({"B", "b2"}));
    // An id that no entry has must leave the list untouched.
    web.removeFolder(QUuid::createUuid());
    QCOMPARE(titles(web), QStringList({"B", "b2"}));

    // An entry without identity (a file without Id) goes alone: the groups stay.
    auto *nameless = new ZuBOWebItem(QStringLiteral("x"), QUuid());
    web.addRoot(nameless);
    web.removeFolder(QUuid());
    QCOMPARE(titles(web), QStringList({"B", "b2"}));
}

// Root folders with the same title are joined into the first of them. Of the three folders A, a1
// stays; a2 and a3 vanish and their sites x and y move to a1, keeping their places in the list.
// Titles are compared with case, so the folder a survives next to A.
void TestZuBOptions::mergeRootFolders()
{
    ZuBOWeb web;
    const QUuid a1 = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid a2 = QUuid::createUuid();
    const QUuid a3 = QUuid::createUuid();
    web.addRoot(new ZuBOWebItem(QStringLiteral("A"), a1));
    web.addRoot(new ZuBOWebItem(QStringLiteral("B"), b));
    // This site stands before its own folder in the list, so the merge can't rely on meeting a
    // folder before its children.
    web.addChild(new ZuBOWebItem(QStringLiteral("x"), QStringLiteral("http://x/"), a2), a2);
    web.addRoot(new ZuBOWebItem(QStringLiteral("A"), a2));
    web.addRoot(new ZuBOWebItem(QStringLiteral("A"), a3));
    web.addChild(new ZuBOWebItem(QStringLiteral("y"), QStringLiteral("http://y/"), a3), a3);
    web.addChild(new ZuBOWebItem(QStringLiteral("z"), QStringLiteral("http://z/"), b), b);
    web.addRoot(new ZuBOWebItem(QStringLiteral("a"), QUuid::createUuid()));

    web.mergeRootFolders();
    QCOMPARE(titles(web), QStringList({"A", "B", "x", "y", "z", "a"}));
    QList<ZuBOWebItem *> children;
    web.children(a1, children);
    QCOMPARE(children.size(), 2);
    QVERIFY(!web.containsId(a2));
    QVERIFY(!web.containsId(a3));
    // The index counts in the whole list, not within the group: after the merge A is 0, B is 1 and
    // x is 2. An id without children gives -1.
    QCOMPARE(web.indexOfFirstChild(a1), 2);
    QCOMPARE(web.indexOfFirstChild(a2), -1);
}

// The except column is the index of the entry to leave out of the search, with -1 for none. The
// userIndex column is the list index of the first other user-made site with that address, or -1.
// Addresses are compared with case, and the address of a group never counts.
void TestZuBOptions::links_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("except");
    QTest::addColumn<bool>("other");
    QTest::addColumn<int>("userIndex");

    // Items: 0 group, 1 published site u, 2 user site u, 3 user site v.
    QTest::newRow("two others, first user-made") << "http://u/" << -1 << true << 2;
    QTest::newRow("except the user one") << "http://u/" << 2 << true << -1;
    QTest::newRow("except the published one") << "http://u/" << 1 << true << 2;
    QTest::newRow("only itself") << "http://v/" << 3 << false << -1;
    QTest::newRow("case differs") << "http://U/" << -1 << false << -1;
    QTest::newRow("group address is no link") << "http://g/" << -1 << false << -1;
}

void TestZuBOptions::links()
{
    QFETCH(QString, url);
    QFETCH(int, except);
    QFETCH(bool, other);
    QFETCH(int, userIndex);
    ZuBOWeb web;
    // Mind the argument order: this two-string constructor takes the address first and the title
    // second, while the one with a group id takes the title first. The two-string form also makes
    // an entry that is not user-made, which is why item 1 is never reported as a user link.
    ZuBOWebItem *group = web.addRoot(new ZuBOWebItem(QStringLiteral("http://g/"), QStringLiteral("G")));
    web.addChild(new ZuBOWebItem(QStringLiteral("http://u/"), QStringLiteral("u")), group->id());
    web.addChild(new ZuBOWebItem(QStringLiteral("u2"), QStringLiteral("http://u/"), group->id()), group->id());
    web.addChild(new ZuBOWebItem(QStringLiteral("v"), QStringLiteral("http://v/"), group->id()), group->id());
    // A null id leaves nothing out of the search. An index is turned into an id here because the
    // ids are created while the test runs and can't stand in the table.
    const QUuid exceptId = except < 0 ? QUuid() : web.itemAt(except)->id();
    QCOMPARE(web.hasOtherLink(url, exceptId), other);
    QCOMPARE(web.indexOfOtherUserLink(url, exceptId), userIndex);
}

// The list holds five entries. Adding 3 again changes nothing, not even its place. When a sixth
// arrives, the second entry makes room and the first stays: 6 pushes out 2, and the next entry
// pushes out 3, while 1 remains. An empty text is stored like any other.
void TestZuBOptions::recentEntries()
{
    ZuBOOption options;
    for (const char *text : {"1", "2", "3", "4", "5", "3"})
        options.addRecentEntry(QString::fromLatin1(text));
    QCOMPARE(options.recentEntries(), QStringList({"1", "2", "3", "4", "5"}));
    options.addRecentEntry(QStringLiteral("6"));
    QCOMPARE(options.recentEntries(), QStringList({"1", "3", "4", "5", "6"}));
    options.addRecentEntry(QString());
    QCOMPARE(options.recentEntries(), QStringList({"1", "4", "5", "6", ""}));
}

// Runs the tests with a QCoreApplication, so no display is needed. The include below brings in the
// meta-object code, which is required because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TestZuBOptions)
#include "tst_zub_options.moc"
