#pragma once

#include "zubrowserbase_global.h"
#include "TransWordTable.h"
#include "ZuMutex.h"

#include <QStringList>

// The process-wide memory of pieces translated before: exact piece text to its translation.
// Entries are only added or overwritten, never removed, so a piece once translated is never sent
// again while the process lives. Safe to use from any thread; each call takes the lock once, for
// the whole list.
class ZUBROWSERBASE_EXPORT TransWordCache
{
    Q_DISABLE_COPY(TransWordCache)

public:
    static TransWordCache &instance();

    // One translation per text, empty where there is none.
    QStringList lookup(const QStringList &texts) const;
    // Stores each non-empty translation under its text (overwriting); empty ones are skipped.
    void insert(const QStringList &texts, const QStringList &translations);

private:
    TransWordCache();
    ~TransWordCache();

    mutable ZuMutex m_mutex;
    TransWordTable m_words;
};
