#include "TransWordCache.h"

#include <QVector>

TransWordCache::TransWordCache() = default;
TransWordCache::~TransWordCache() = default;

TransWordCache &TransWordCache::instance()
{
    static TransWordCache cache;
    return cache;
}

QVector<int> TransWordCache::shardsOf(const QStringList &texts)
{
    QVector<int> shards;
    shards.reserve(texts.size());
    for (const QString &text : texts)
        shards.append(int(qHash(text) % ShardCount));
    return shards;
}

QStringList TransWordCache::lookup(const QStringList &texts) const
{
    const QVector<int> shards = shardsOf(texts);
    QStringList translations;
    translations.reserve(texts.size());
    for (int i = 0; i < texts.size(); ++i)
        translations.append(QString());
    for (int s = 0; s < ShardCount; ++s) {
        const Shard &shard = m_shards[s];
        if (!shards.contains(s))
            continue;
        ZuMutexLocker locker(shard.mutex);
        for (int i = 0; i < texts.size(); ++i) {
            if (shards.at(i) == s)
                translations[i] = shard.words.value(texts.at(i));
        }
    }
    return translations;
}

void TransWordCache::insert(const QStringList &texts, const QStringList &translations)
{
    const int count = qMin(texts.size(), translations.size());
    const QVector<int> shards = shardsOf(texts);
    for (int s = 0; s < ShardCount; ++s) {
        Shard &shard = m_shards[s];
        if (!shards.contains(s))
            continue;
        ZuMutexLocker locker(shard.mutex);
        for (int i = 0; i < count; ++i) {
            if (shards.at(i) == s && !translations.at(i).isEmpty())
                shard.words.insert(texts.at(i), translations.at(i));
        }
    }
}
