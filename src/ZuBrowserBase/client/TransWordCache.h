#pragma once

#include "zubrowserbase_global.h"
#include "ZuMutex.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The process-wide memory of pieces translated before: exact piece text to its translation.
// Entries are only added or overwritten, never removed, so a piece once translated is never sent
// again while the process lives. Safe to use from any thread.
//
// The texts are spread over shards by their hash, each with its own lock, so a shard that grows
// rehashes only its own part while the others stay open.
class ZUBROWSERBASE_EXPORT TransWordCache
{
    Q_DISABLE_COPY(TransWordCache)

public:
    static TransWordCache &instance();

    // One translation per text, empty where there is none. Each shard is locked once per call.
    QStringList lookup(const QStringList &texts) const;
    // Stores each non-empty translation under its text (overwriting); empty ones are skipped.
    void insert(const QStringList &texts, const QStringList &translations);

private:
    static constexpr int ShardCount = 16;

    struct Shard
    {
        mutable ZuMutex mutex;
        QHash<QString, QString> words;
    };

    TransWordCache();
    ~TransWordCache();

    // The shard of each text, in order.
    static QVector<int> shardsOf(const QStringList &texts);

    Shard m_shards[ShardCount];
};
