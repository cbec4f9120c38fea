#include "TransJobAssembly.h"
#include "ZuSentenceSplitter.h"

TransJobAssembly::TransJobAssembly(TransJob &job, int batchSize)
    : m_job(job)
    , m_batchSize(batchSize)
    , m_joined(job.sentences)
{
    m_job.pieces.clear();
    m_job.pieces.reserve(job.sentences.size());
    m_outstanding.reserve(job.sentences.size());
}

bool TransJobAssembly::cutSentences(int count)
{
    if (allCut())
        return false;
    const int end = qMin(m_cut + count, m_job.sentences.size());
    for (; m_cut < end; ++m_cut) {
        m_job.pieces.append(ZuSentenceSplitter::splitSentence(m_job.sentences.at(m_cut)));
        const int before = m_pending.size();
        ZuSentenceSplitter::appendItems(m_cut, m_job.pieces.last(), m_pending);
        // A sentence without a piece to send stays as given.
        m_outstanding.append(m_pending.size() - before);
    }
    return true;
}

bool TransJobAssembly::hasBatch() const
{
    const int pending = m_pending.size() - m_head;
    return pending >= m_batchSize || (pending > 0 && allCut());
}

TransWordItemList TransJobAssembly::takeBatch()
{
    const int size = qMin(m_batchSize, m_pending.size() - m_head);
    const TransWordItemList batch = m_pending.mid(m_head, size);
    m_head += size;
    // Drop what went out once it is the larger part, so the list holds only what is to go.
    if (m_head * 2 > m_pending.size()) {
        m_pending.erase(m_pending.begin(), m_pending.begin() + m_head);
        m_head = 0;
    }
    return batch;
}

void TransJobAssembly::merge(const TransWordItemList &items)
{
    for (const TransWordItem &item : items) {
        QStringList &pieces = m_job.pieces[item.sentenceIndex];
        pieces[item.pieceIndex] = item.text;
        if (--m_outstanding[item.sentenceIndex] == 0)
            m_joined[item.sentenceIndex] = ZuSentenceSplitter::joinPieces(pieces);
    }
}

QStringList TransJobAssembly::sentences() const
{
    QStringList sentences = m_joined;
    // Sentences with pieces still out (the client was ended): what came back, in place.
    for (int i = 0; i < m_cut; ++i) {
        if (m_outstanding.at(i) > 0)
            sentences[i] = ZuSentenceSplitter::joinPieces(m_job.pieces.at(i));
    }
    return sentences;
}
