#pragma once

#include "TransJob.h"
#include "TransWordItem.h"

#include <QStringList>
#include <QVector>

// The client's work on one job, in steps small enough to run between the calls in flight: cutting
// the sentences into pieces a slice at a time, handing out the translatable pieces in batches in
// their order, putting each batch's answers back as it comes and joining every sentence whose
// pieces have all come back. When the last batch is back, only its sentences are left to join.
class TransJobAssembly
{
public:
    TransJobAssembly(TransJob &job, int batchSize);

    // Cuts up to count more sentences; false when every sentence was cut before.
    bool cutSentences(int count);
    bool allCut() const { return m_cut == m_job.sentences.size(); }

    // Whether a batch can go: a full one, or the last, shorter one once every sentence is cut.
    bool hasBatch() const;
    // Pieces cut and not handed out yet.
    int pendingItems() const { return m_pending.size() - m_head; }
    // The next batch of pieces, in the order of the job.
    TransWordItemList takeBatch();

    // Puts the items of a batch that came back into their sentences.
    void merge(const TransWordItemList &items);

    // One text per sentence, in order: translated pieces in place, untranslated ones as they were
    // (a sentence not cut yet stands as given).
    QStringList sentences() const;

private:
    TransJob &m_job;
    const int m_batchSize;
    int m_cut = 0;
    TransWordItemList m_pending;
    int m_head = 0;
    QVector<int> m_outstanding; // per sentence cut: its pieces still out (or not yet sent)
    QStringList m_joined;       // per sentence: its text when done, else as given
};
