#pragma once

#include <QList>
#include <QStringList>
#include <QUuid>

// One request of the translation client: the caller's tags, handed back unchanged, and the pieces
// of each sentence in order. Translated pieces replace their source pieces here.
struct TransJob
{
    long sentencesID = 0;
    QUuid transID;
    QList<QStringList> pieces;
};
