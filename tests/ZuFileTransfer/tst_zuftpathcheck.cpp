/*
 * Checks which names ZuPathCheck takes as staying below a root folder, first single names, then
 * the key and path of a file together. Both tests are tables of input and verdict, so a new case
 * is a new row.
 */
#include "ZuPathCheck.h"

#include <QtTest>

using zuft::ZuPathCheck;

class TestZuftPathCheck : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void files_data();
    void files();
};

void TestZuftPathCheck::names_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("safe");

    QTest::newRow("plain") << QByteArray("a.txt") << true;
    QTest::newRow("nested") << QByteArray("p/a/b.txt.xml") << true;
    QTest::newRow("braced uuid") << QByteArray("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}.write") << true;
    // The depth after each segment is 1, 0, 1: it never falls below the root.
    QTest::newRow("climbs back down") << QByteArray("a/../b") << true;
    QTest::newRow("dot segments") << QByteArray("./a//b/.") << true;
    // Only a segment that is exactly two dots climbs; dots within a longer name are plain
    // characters.
    QTest::newRow("dots in a name") << QByteArray("..a/b..") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("parent") << QByteArray("../x") << false;
    QTest::newRow("absolute") << QByteArray("/etc/x") << false;
    // The depth runs 1, 0, -1, so the name is refused although it starts below the root.
    QTest::newRow("climbs out later") << QByteArray("a/../../x") << false;
    // This ends at the root itself, which cannot be a file.
    QTest::newRow("only the root") << QByteArray("a/..") << false;
    QTest::newRow("dot") << QByteArray(".") << false;
    QTest::newRow("backslash parent") << QByteArray("..\\x") << false;
    QTest::newRow("backslash absolute") << QByteArray("\\x") << false;
    // The length is given because the constructor would otherwise stop at the NUL and the row
    // would test just "a", a safe name.
    QTest::newRow("nul") << QByteArray("a\0/../../x", 10) << false;
}

void TestZuftPathCheck::names()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, safe);
    QCOMPARE(ZuPathCheck::IsSafeName(name.toStdString()), safe);
}

void TestZuftPathCheck::files_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("safe");

    // The key may be left out, the path may not, as the last row shows.
    QTest::newRow("no key") << QByteArray() << QByteArray("a.txt") << true;
    QTest::newRow("own key") << QByteArray("{k}.write") << QByteArray("a.txt") << true;
    QTest::newRow("key escapes") << QByteArray("../k") << QByteArray("a.txt") << false;
    QTest::newRow("path escapes") << QByteArray("k") << QByteArray("../a.txt") << false;
    QTest::newRow("no path") << QByteArray("k") << QByteArray() << false;
}

void TestZuftPathCheck::files()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, path);
    QFETCH(bool, safe);
    QCOMPARE(ZuPathCheck::IsSafeFile(zuft::File(key.toStdString(), path.toStdString(), 0, "")), safe);
}

QTEST_APPLESS_MAIN(TestZuftPathCheck)
#include "tst_zuftpathcheck.moc"
