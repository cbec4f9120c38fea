#pragma once

#include "zubrowserbase_global.h"
#include "ZuMutex.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The process-wide memory of pieces translated before: exact piece text to its translation.
// Entries are only added or overwritten, never removed, so a piece once translated is never sent
// again while the process lives. Safe to use from any thread.
class ZUBROWSERBASE_EXPORT TransWordCache
{
    Q_DISABLE_COPY(TransWordCache)

public:
    static TransWordCache &instance();

    // One translation per text, empty where there is none. One lock for the whole list.
    QStringList lookup(const QStringList &texts) const;
    // Stores each non-empty translation under its text (overwriting); empty ones are skipped.
    void insert(const QStringList &texts, const QStringList &translations);

private:
    TransWordCache();
    ~TransWordCache();

    mutable ZuMutex m_mutex;
    QHash<QString, QString> m_words;
};
