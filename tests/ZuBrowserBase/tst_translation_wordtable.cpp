/*
 * Fills a TransWordTable and reads it back, with the size checked beside the values so that a
 * replacement counted as a new entry shows up. Words that were not inserted must give a null
 * string. Each test function makes a table of its own, so no state passes between rows.
 */
#include "TransWordTable.h"

#include <QtTest>

// The word cache's table: what goes in comes back exactly, through index growth, block changes,
// replacements and texts of any length.
class TestTranslationWordTable : public QObject
{
    Q_OBJECT

private slots:
    void manyEntries_data();
    void manyEntries();
    void replacing();
    void unusualTexts_data();
    void unusualTexts();
};

void TestTranslationWordTable::manyEntries_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("a few") << 5;
    QTest::newRow("index grown several times") << 5000;
    // About 40 units an entry: several blocks of a million units.
    QTest::newRow("several blocks") << 120000;
}

void TestTranslationWordTable::manyEntries()
{
    QFETCH(int, count);
    TransWordTable table;
    for (int i = 0; i < count; ++i)
        table.insert(QStringLiteral("word %1").arg(i), QStringLiteral("translation of word %1").arg(i));
    QCOMPARE(table.size(), count);
    for (int i = 0; i < count; ++i) {
        const QString value = table.value(QStringLiteral("word %1").arg(i));
        // A plain comparison with QFAIL names the word that went wrong, which helps among 120000.
        if (value != QStringLiteral("translation of word %1").arg(i))
            QFAIL(qPrintable(QStringLiteral("word %1 gave \"%2\"").arg(i).arg(value)));
    }
    // Three misses close to real entries: the next number, the common start of the keys and the
    // empty text.
    QVERIFY(table.value(QStringLiteral("word %1").arg(count)).isNull());
    QVERIFY(table.value(QStringLiteral("word")).isNull());
    QVERIFY(table.value(QString()).isNull());
}

void TestTranslationWordTable::replacing()
{
    TransWordTable table;
    table.insert(QStringLiteral("猫"), QStringLiteral("cat"));
    table.insert(QStringLiteral("犬"), QStringLiteral("dog"));
    // The same pair again must not add an entry: three inserts, two words, size 2.
    table.insert(QStringLiteral("猫"), QStringLiteral("cat"));
    QCOMPARE(table.size(), 2);
    // Longer, shorter and empty replacements, each read back whole.
    for (const QString &translation : {QStringLiteral("kitten cat"), QStringLiteral("c"), QString()}) {
        // QCOMPARE takes a null and an empty QString as equal, so the last round asks for an empty
        // value, null or not.
        table.insert(QStringLiteral("猫"), translation);
        QCOMPARE(table.value(QStringLiteral("猫")), translation);
    }
    QCOMPARE(table.value(QStringLiteral("犬")), QStringLiteral("dog"));
    QCOMPARE(table.size(), 2);
}

void TestTranslationWordTable::unusualTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("translation");
    QTest::newRow("empty text") << QString() << QStringLiteral("nothing");
    // The key is five units, a, two surrogates, NUL and b, so treating NUL as an end would lose
    // the b.
    QTest::newRow("surrogate pair and nul") << QStringLiteral("a\U0001F600") + QChar(0) + QStringLiteral("b")
                                            << QStringLiteral("x") + QChar(0);
    // Longer than a block: an entry gets a block of its own size.
    QTest::newRow("longer than a block") << QString(1 << 20, QLatin1Char('k')) << QString(3, QLatin1Char('v'));
    QTest::newRow("translation longer than a block") << QStringLiteral("k") << QString((1 << 20) + 7, QLatin1Char('v'));
}

void TestTranslationWordTable::unusualTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, translation);
    TransWordTable table;
    // Entries on both sides of the unusual one show whether storing it damaged a neighbour or the
    // place where the next entry goes.
    table.insert(QStringLiteral("before"), QStringLiteral("1"));
    table.insert(text, translation);
    table.insert(QStringLiteral("after"), QStringLiteral("2"));
    QCOMPARE(table.value(text), translation);
    QCOMPARE(table.value(QStringLiteral("before")), QStringLiteral("1"));
    QCOMPARE(table.value(QStringLiteral("after")), QStringLiteral("2"));
    QVERIFY(table.value(text + QLatin1Char('!')).isNull());
}

QTEST_GUILESS_MAIN(TestTranslationWordTable)
#include "tst_translation_wordtable.moc"
