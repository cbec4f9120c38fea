/*
 * Cuts a sentence into runs of one character class, then picks the runs worth sending. Items keep
 * the index of their piece, so answers can be put back among the unsent pieces before joining.
 * "OK、東京" gives "OK", "、" and "東京", with items for pieces 0 and 2.
 */
#include "ZuSentenceSplitter.h"

int ZuSentenceSplitter::characterClass(QChar c)
{
    // QChar's own tests match the classes exactly: for ASCII they test the ASCII ranges, above
    // U+007F the Unicode categories.
    if (c.isDigit() || c.isNumber() || c.isUpper() || c.isLower() || c.isSpace())
        return 0;
    // Must follow the test above, since isLetter() is also true for upper- and lower-case letters.
    if (c.isLetter())
        return 1;
    return 2;
}

QStringList ZuSentenceSplitter::splitSentence(const QString &sentence)
{
    QStringList pieces;
    int start = 0;
    int previousClass = 0;
    for (int i = 0; i < sentence.size(); ++i) {
        const int cls = characterClass(sentence.at(i));
        // The i > start test prevents an empty first piece when the sentence opens with a class
        // other than 0.
        if (cls != previousClass && i > start) {
            pieces.append(sentence.mid(start, i - start));
            start = i;
        }
        previousClass = cls;
    }
    if (start < sentence.size())
        pieces.append(sentence.mid(start));
    return pieces;
}

bool ZuSentenceSplitter::isTranslatablePiece(const QString &piece)
{
    // A piece of 101 units is left untranslated as a whole, not shortened.
    if (piece.isEmpty() || piece.size() > MaxPieceLength)
        return false;
    for (const QChar c : piece) {
        if (c.isLetter())
            return true;
    }
    return false;
}

TransWordItemList ZuSentenceSplitter::makeItems(int sentenceIndex, const QStringList &pieces)
{
    TransWordItemList items;
    appendItems(sentenceIndex, pieces, items);
    return items;
}

void ZuSentenceSplitter::appendItems(int sentenceIndex, const QStringList &pieces, TransWordItemList &items)
{
    for (int j = 0; j < pieces.size(); ++j) {
        if (isTranslatablePiece(pieces.at(j)))
            items.append({sentenceIndex, j, pieces.at(j)});
    }
}

QString ZuSentenceSplitter::joinPieces(const QStringList &pieces)
{
    // One piece is the sentence itself: shared, not copied.
    return pieces.size() == 1 ? pieces.first() : pieces.join(QString());
}
