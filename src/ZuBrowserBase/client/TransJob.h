#pragma once

#include <QList>
#include <QStringList>
#include <QUuid>

// One request of the translation client: the caller's tags, handed back unchanged, the sentences
// as given, and the pieces of each sentence cut so far, in order (the client's thread cuts them
// while the first batches are out). Translated pieces replace their source pieces here.
struct TransJob
{
    long sentencesID = 0;
    QUuid transID;
    QStringList sentences;
    QList<QStringList> pieces;
};
