/*
 * Looks up and stores whole lists by position: entry i of one list belongs to entry i of the
 * other.
 */
#include "TransWordCache.h"

TransWordCache::TransWordCache() = default;
TransWordCache::~TransWordCache() = default;

TransWordCache &TransWordCache::instance()
{
    static TransWordCache cache;
    return cache;
}

QStringList TransWordCache::lookup(const QStringList &texts) const
{
    QStringList translations;
    translations.reserve(texts.size());
    ZuMutexLocker locker(m_mutex);
    for (const QString &text : texts)
        translations.append(m_words.value(text));
    return translations;
}

void TransWordCache::insert(const QStringList &texts, const QStringList &translations)
{
    // Lists of unequal length are cut to the shorter: 3 texts with 2 translations store 2 entries.
    const int count = qMin(texts.size(), translations.size());
    ZuMutexLocker locker(m_mutex);
    for (int i = 0; i < count; ++i) {
        if (!translations.at(i).isEmpty())
            m_words.insert(texts.at(i), translations.at(i));
    }
}
