#pragma once

#include <QString>
#include <QVector>

// One piece of a translation job on its way to the server: where it sits in the job and its
// text, which the answer replaces. A piece answered from the word cache before its batch went out
// carries its translation already and is not sent.
struct TransWordItem
{
    int sentenceIndex = 0;
    int pieceIndex = 0;
    QString text;
    bool fromCache = false;
};
Q_DECLARE_TYPEINFO(TransWordItem, Q_MOVABLE_TYPE);

using TransWordItemList = QVector<TransWordItem>;
