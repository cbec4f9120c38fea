/*
 * Keeps answer times in rings of 16, one for the line and one for each IO, where a new value
 * overwrites the oldest. An IO's shortest length is never reset, so it also covers replies its
 * ring has lost.
 */
#include "ZuReplyHistory.h"

#include <algorithm>

namespace zuconfiguration {

void ZuReplyHistory::AnswerTimes::Note(qint64 value)
{
    ms[next] = value;
    next = (next + 1) % Kept;
    count = qMin(count + 1, Kept);
}

qint64 ZuReplyHistory::AnswerTimes::Median() const
{
    if (count == 0)
        return -1;
    std::array<qint64, Kept> sorted = ms;
    // An even count takes the lower middle: 4, 6, 9 and 20 give index 1, the 6. Sorting a copy
    // leaves the ring's order alone.
    const auto middle = sorted.begin() + (count - 1) / 2;
    std::nth_element(sorted.begin(), middle, sorted.begin() + count);
    return *middle;
}

void ZuReplyHistory::Note(const ZuIdentify &io, qint64 answerMs, int length, bool inPieces)
{
    m_line.Note(answerMs);
    Replies &replies = m_ios[io];
    // Must precede times.Note, which moves next on; otherwise the flag would land beside another
    // reply's time.
    replies.inPieces[replies.times.next] = inPieces;
    replies.times.Note(answerMs);
    replies.shortest = replies.shortest < 0 ? length : qMin(replies.shortest, length);
}

qint64 ZuReplyHistory::UsualAnswerMs(const ZuIdentify &io) const
{
    const auto found = m_ios.constFind(io);
    return found != m_ios.constEnd() ? found->times.Median() : m_line.Median();
}

int ZuReplyHistory::ShortestLength(const ZuIdentify &io) const
{
    const auto found = m_ios.constFind(io);
    return found != m_ios.constEnd() ? found->shortest : -1;
}

bool ZuReplyHistory::UsuallyInPieces(const ZuIdentify &io) const
{
    const auto found = m_ios.constFind(io);
    if (found == m_ios.constEnd())
        return false;
    const int count = found->times.count;
    const int inPieces = int(std::count(found->inPieces.begin(), found->inPieces.begin() + count, true));
    return inPieces * 2 > count;
}

} // namespace zuconfiguration
