#pragma once

#include "zubrowserbase_global.h"
#include "TransWordItem.h"

#include <QString>
#include <QStringList>

// Cuts sentences into pieces wherever the kind of character changes, and decides which pieces go
// to the translation server. The kinds:
//   0  digits and numbers, upper- and lower-case letters (ASCII, or Lu / Ll above U+007F) and
//      white space: a Latin-script phrase with its digits and spaces stays one piece;
//   1  every other letter (kana, kanji, hangul, the prolonged sound mark);
//   2  everything else (punctuation, symbols, marks, controls, surrogate halves).
// Joining the pieces of a sentence without separator gives the sentence back exactly.
class ZUBROWSERBASE_EXPORT ZuSentenceSplitter
{
public:
    // Longest piece, in UTF-16 code units, that is sent to the server.
    static constexpr int MaxPieceLength = 100;

    static int characterClass(QChar c);

    static QStringList splitSentence(const QString &sentence);

    // True for a piece of 1 to MaxPieceLength characters that holds at least one letter.
    static bool isTranslatablePiece(const QString &piece);

    // The items of one sentence: one per translatable piece, numbered by its index among all the
    // sentence's pieces.
    static TransWordItemList makeItems(int sentenceIndex, const QStringList &pieces);
    // The same items, appended to items.
    static void appendItems(int sentenceIndex, const QStringList &pieces, TransWordItemList &items);

    static QString joinPieces(const QStringList &pieces);
};
