/*
 * Table-driven checks of how page text is cut into pieces, which pieces go out for translation and
 * how the sentence is put together again. One data table serves both directions: a sentence must
 * cut into the listed pieces, and those pieces must join back into it, so nothing may be dropped
 * even when it isn't sent. A seeded random run repeats the round trip on arbitrary UTF-16 text,
 * testing properties of the cut where no expected pieces can be listed. A last table covers the
 * text that needs no translation.
 */
#include "ZuBrowserBase.h"
#include "ZuSentenceSplitter.h"

#include <QRandomGenerator>
#include <QtTest>

class TestTranslationSplit : public QObject
{
    Q_OBJECT

private slots:
    void splitAndFilter_data();
    void splitAndFilter();
    void joinGivesTheSentenceBack();
    void isNeedTranslate_data();
    void isNeedTranslate();
};

void TestTranslationSplit::splitAndFilter_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QStringList>("sent");

    // Both texts form a single piece, so length alone decides: 100 characters go out, 5 + 145 =
    // 150 do not. Where the limit lies between the two is left open.
    const QString latin100(100, QLatin1Char('a'));
    const QString latin150 = QStringLiteral("Size ") + QString(145, QLatin1Char('x'));

    QTest::newRow("latin then katakana")
        << QStringLiteral("iPhone8ケース") << QStringList{"iPhone8", "ケース"}
        << QStringList{"iPhone8", "ケース"};
    QTest::newRow("kanji and full-width mark")
        << QStringLiteral("送料無料！") << QStringList{"送料無料", "！"} << QStringList{"送料無料"};
    QTest::newRow("space stays with the word")
        << QStringLiteral("Hello, World") << QStringList{"Hello", ",", " World"}
        << QStringList{"Hello", " World"};
    QTest::newRow("price keeps digits and comma")
        << QStringLiteral("2,980円") << QStringList{"2", ",", "980", "円"} << QStringList{"円"};
    QTest::newRow("apostrophe cuts the word")
        << QStringLiteral("don't") << QStringList{"don", "'", "t"} << QStringList{"don", "t"};
    QTest::newRow("phrase with digits and spaces")
        << QStringLiteral("Size 10 cm") << QStringList{"Size 10 cm"} << QStringList{"Size 10 cm"};
    QTest::newRow("full-width latin joins ascii")
        << QStringLiteral("ＡＢＣ abc・カメラ") << QStringList{"ＡＢＣ abc", "・", "カメラ"}
        << QStringList{"ＡＢＣ abc", "カメラ"};
    // A space has the class of Latin letters and digits, so it joins a word beside it (" World")
    // but stands alone between Japanese runs. A piece without a letter, such as this space, is
    // kept for joining and not sent.
    QTest::newRow("space between japanese runs")
        << QStringLiteral("新品 未使用") << QStringList{"新品", " ", "未使用"}
        << QStringList{"新品", "未使用"};
    QTest::newRow("prolonged sound mark and chinese")
        << QStringLiteral("コーヒー咖啡") << QStringList{"コーヒー咖啡"} << QStringList{"コーヒー咖啡"};
    QTest::newRow("hangul") << QStringLiteral("한국어 OK") << QStringList{"한국어", " OK"}
                            << QStringList{"한국어", " OK"};
    QTest::newRow("100 characters are sent") << latin100 << QStringList{latin100} << QStringList{latin100};
    QTest::newRow("150 characters are not") << latin150 << QStringList{latin150} << QStringList{};
    QTest::newRow("digits and spaces only") << QStringLiteral("12 345 6") << QStringList{"12 345 6"}
                                            << QStringList{};
    // The four different marks share one class, so no cut falls inside the mask.
    QTest::newRow("mask of the page stays whole")
        << QStringLiteral("Hello #&!*!&#!") << QStringList{"Hello ", "#&!*!&#!"}
        << QStringList{"Hello "};
    QTest::newRow("empty") << QString() << QStringList{} << QStringList{};
}

void TestTranslationSplit::splitAndFilter()
{
    QFETCH(QString, sentence);
    QFETCH(QStringList, pieces);
    QFETCH(QStringList, sent);

    QCOMPARE(ZuSentenceSplitter::splitSentence(sentence), pieces);
    QCOMPARE(ZuSentenceSplitter::joinPieces(pieces), sentence);

    // pieceIndex counts the unsent pieces too: for "2,980円" the single item is 円 with index 3, not
    // 0.
    const TransWordItemList items = ZuSentenceSplitter::makeItems(7, pieces);
    QStringList texts;
    for (const TransWordItem &item : items) {
        QCOMPARE(item.sentenceIndex, 7);
        QCOMPARE(pieces.at(item.pieceIndex), item.text); // numbered among all pieces
        texts.append(item.text);
    }
    QCOMPARE(texts, sent);
}

void TestTranslationSplit::joinGivesTheSentenceBack()
{
    // Any UTF-16 text, surrogate halves and controls included, is cut without losing a unit.
    QRandomGenerator random(4711);
    // Both ends of a range are included, hence the + 1 below, as bounded() leaves out its upper
    // end. Surrogate halves are drawn one at a time, so unpaired ones occur.
    const QVector<QPair<ushort, ushort>> ranges = {
        {0x0000, 0x007F}, {0x00A0, 0x00FF}, {0x3000, 0x30FF}, {0x4E00, 0x4EFF},
        {0xD800, 0xDFFF}, {0xFF00, 0xFF5F}, {0xAC00, 0xAC20}};
    for (int round = 0; round < 2000; ++round) {
        QString sentence;
        const int length = random.bounded(0, 40);
        for (int i = 0; i < length; ++i) {
            const auto &range = ranges.at(random.bounded(ranges.size()));
            sentence.append(QChar(ushort(random.bounded(range.first, range.second + 1))));
        }
        const QStringList pieces = ZuSentenceSplitter::splitSentence(sentence);
        QCOMPARE(ZuSentenceSplitter::joinPieces(pieces), sentence);
        // Neighbours of one class would mean a cut too many. The emptiness check comes before
        // front(), which needs a character.
        for (int i = 1; i < pieces.size(); ++i) {
            QVERIFY(!pieces.at(i).isEmpty());
            QVERIFY(ZuSentenceSplitter::characterClass(pieces.at(i - 1).back())
                    != ZuSentenceSplitter::characterClass(pieces.at(i).front()));
        }
    }
}

// The match is exact: upper case, a space in front or the entity's & and ; make it a different
// text, and an empty text answers true as well.
void TestTranslationSplit::isNeedTranslate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("need");
    QTest::newRow("nbsp") << QStringLiteral("nbsp") << false;
    QTest::newRow("upper case") << QStringLiteral("NBSP") << true;
    QTest::newRow("leading space") << QStringLiteral(" nbsp") << true;
    QTest::newRow("entity") << QStringLiteral("&nbsp;") << true;
    QTest::newRow("empty") << QString() << true;
}

void TestTranslationSplit::isNeedTranslate()
{
    QFETCH(QString, text);
    QFETCH(bool, need);
    QCOMPARE(ZuBrowserBase::isNeedTranslate(text), need);
}

QTEST_GUILESS_MAIN(TestTranslationSplit)
#include "tst_translation_split.moc"
