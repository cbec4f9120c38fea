#pragma once

#include <QString>
#include <QVector>

// One piece of a translation job on its way to the server: where it sits in the job and its
// text, which the answer replaces.
struct TransWordItem
{
    int sentenceIndex = 0;
    int pieceIndex = 0;
    QString text;
};
Q_DECLARE_TYPEINFO(TransWordItem, Q_MOVABLE_TYPE);

using TransWordItemList = QVector<TransWordItem>;
