/*
 * Checks how ZuBHistoryRestore keeps tab addresses in "history.txt", one line per tab in the form
 * key, comma, address. Most cases come from a table: a starting file, a script of inserts and
 * erases, then the exact bytes and the addresses that must result. The other tests cover text
 * outside ASCII, a file that is missing or cannot be opened, and clearing. Each test makes its
 * ZuBTestFolder before touching the history, because the history's path has to lie in that folder.
 */
#include "ZuBHistoryRestore.h"
#include "ZuBTestFolder.h"

#include <QTextCodec>
#include <QtTest>

// The tab history file. The test runs under LANG=C (see CMakeLists.txt), so a locale-dependent
// encoding would mangle non-ASCII addresses.
class TestZuBHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void operations_data();
    void operations();
    void nonAsciiAddressUnderCLocale();
    void readsWhatOthersWrote();
    void clearAll();
};

namespace {

// Runs one step of a script: "i:<key>:<url>" inserts, "e:<key>" erases.
void runStep(const QString &step)
{
    const QStringList parts = step.split(QLatin1Char(':'));
    if (parts.at(0) == QLatin1String("i"))
        ZuBHistoryRestore::insertHistoryUrl(parts.at(1).toLongLong(), step.section(QLatin1Char(':'), 2));
    else
        ZuBHistoryRestore::erasureHistoryUrl(parts.at(1).toLongLong());
}

} // namespace

void TestZuBHistory::initTestCase()
{
    // Whatever the environment gave, the locale's codec must not be UTF-8 here.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
}

void TestZuBHistory::operations_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("addresses");

    // An insert first drops the line with the same key and then appends. Key 5 moves behind key 7,
    // and the second insert replaces c with d.
    QTest::newRow("insert key twice keeps one line at the end")
        << QByteArray("5,http://a/\n7,http://b/\n") << QStringList({"i:5:http://c/", "i:5:http://d/"})
        << QByteArray("7,http://b/\n5,http://d/\n") << QStringList({"http://b/", "http://d/"});
    // Erasing an unknown key leaves the content as it was, the blank line included, which is read
    // as an empty address.
    QTest::newRow("erase a key that is not there")
        << QByteArray("5,http://a/\n\n7,x\n") << QStringList({"e:6"}) << QByteArray("5,http://a/\n\n7,x\n")
        << QStringList({"http://a/", "", "x"});
    // The first comma ends the key; later ones belong to the address.
    QTest::newRow("address with commas read whole")
        << QByteArray() << QStringList({"i:9:http://a/?q=1,2,3"}) << QByteArray("9,http://a/?q=1,2,3\n")
        << QStringList({"http://a/?q=1,2,3"});
    // Without a comma the whole line serves both as the key and as the address, so "5" is read
    // back as "5" and goes when key 5 is erased.
    QTest::newRow("line without comma survives other keys")
        << QByteArray("5\n") << QStringList({"e:6"}) << QByteArray("5\n") << QStringList({"5"});
    QTest::newRow("line without comma goes with its key")
        << QByteArray("5\n6,x\n") << QStringList({"e:5"}) << QByteArray("6,x\n") << QStringList({"x"});
    // The rewrite ends lines with LF alone, and the CR must not stay on the end of an address.
    QTest::newRow("CR LF lines") << QByteArray("1,http://a/\r\n2,http://b/\r\n") << QStringList({"e:1"})
                                 << QByteArray("2,http://b/\n") << QStringList({"http://b/"});
    // The unfinished line gets its line break before the new one is added; otherwise "2,b" and
    // "3,c" would run together.
    QTest::newRow("last line without line break") << QByteArray("1,a\n2,b") << QStringList({"i:3:c"})
                                                  << QByteArray("1,a\n2,b\n3,c\n") << QStringList({"a", "b", "c"});
    // An erase creates the file even when there is nothing to erase. Reading and clearing do not,
    // as the later tests show.
    QTest::newRow("missing file made by erase") << QByteArray() << QStringList({"e:1"}) << QByteArray()
                                                << QStringList();
    // Key 1 must not match the beginning of "15", so keys are compared whole.
    QTest::newRow("key is whole first piece") << QByteArray("15,a\n1,b\n") << QStringList({"e:1"})
                                              << QByteArray("15,a\n") << QStringList({"a"});
    // The large key does not fit into 32 bits; cutting it down would make the erase miss its line.
    QTest::newRow("64-bit and negative keys")
        << QByteArray() << QStringList({"i:140737488355328:http://a/", "i:-3:http://b/", "e:140737488355328"})
        << QByteArray("-3,http://b/\n") << QStringList({"http://b/"});
    // A line break kept in the address would split it into two lines, and the rest would be read
    // as a tab of its own.
    QTest::newRow("line breaks in an address are left out")
        << QByteArray() << QStringList({"i:4:http://a/\r\nb"}) << QByteArray("4,http://a/b\n")
        << QStringList({"http://a/b"});
}

void TestZuBHistory::operations()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, addresses);
    ZuBTestFolder folder;
    const QString path = folder.workFile(QStringLiteral("history.txt"));
    // Makes sure that the steps below work on the file in the test folder and not on another
    // history.
    QCOMPARE(ZuBHistoryRestore::filePath(), path);
    // An empty starting content means no file at all, so those rows also test that the first step
    // creates it.
    if (!before.isEmpty())
        QVERIFY(ZuBTestFolder::write(path, before));
    for (const QString &step : steps)
        runStep(step);
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(ZuBTestFolder::read(path), after);
    QCOMPARE(ZuBHistoryRestore::readAllUrl(), addresses);
    // The rewrite leaves no temporary file behind.
    QCOMPARE(QDir(folder.work()).entryList(QDir::Files | QDir::Hidden), QStringList({"history.txt"}));
}

void TestZuBHistory::nonAsciiAddressUnderCLocale()
{
    ZuBTestFolder folder;
    const QString address = QStringLiteral("https://例え.jp/商品?名前=山田&q=ü€");
    ZuBHistoryRestore::insertHistoryUrl(12, address);
    ZuBHistoryRestore::insertHistoryUrl(13, QStringLiteral("http://a/"));
    QCOMPARE(ZuBHistoryRestore::readAllUrl(), QStringList({address, "http://a/"}));
    // Compares the raw bytes as well: reading back alone would also pass if writing and reading
    // shared the same wrong encoding.
    QCOMPARE(ZuBTestFolder::read(folder.workFile(QStringLiteral("history.txt"))),
             "12," + address.toUtf8() + "\n13,http://a/\n");
    // Erasing the other key rewrites the file, so the address has to survive being read and
    // written once more.
    ZuBHistoryRestore::erasureHistoryUrl(13);
    QCOMPARE(ZuBHistoryRestore::readAllUrl(), QStringList({address}));
}

void TestZuBHistory::readsWhatOthersWrote()
{
    ZuBTestFolder folder;
    // Reading without a file gives an empty list and must not create the file.
    QCOMPARE(ZuBHistoryRestore::readAllUrl(), QStringList());
    QVERIFY(!QFileInfo::exists(folder.workFile(QStringLiteral("history.txt"))));

    // A folder in the way: the file cannot be opened, which is reported and changes nothing.
    QVERIFY(QDir(folder.work()).mkdir(QStringLiteral("history.txt")));
    // Has to stand before the call. It also makes the message required: the test fails if it does
    // not come.
    QTest::ignoreMessage(QtDebugMsg, "Can't open the file!");
    QCOMPARE(ZuBHistoryRestore::readAllUrl(), QStringList());
    QVERIFY(QFileInfo(folder.workFile(QStringLiteral("history.txt"))).isDir());
}

void TestZuBHistory::clearAll()
{
    ZuBTestFolder folder;
    const QString path = folder.workFile(QStringLiteral("history.txt"));
    // Clearing without a file does not create one, whereas clearing an existing file empties it to
    // 0 bytes and leaves it in place.
    ZuBHistoryRestore::clearAllUrl();
    QVERIFY(!QFileInfo::exists(path));
    ZuBHistoryRestore::insertHistoryUrl(1, QStringLiteral("http://a/"));
    ZuBHistoryRestore::clearAllUrl();
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(ZuBHistoryRestore::readAllUrl(), QStringList());
}

QTEST_GUILESS_MAIN(TestZuBHistory)
#include "tst_zub_history.moc"
