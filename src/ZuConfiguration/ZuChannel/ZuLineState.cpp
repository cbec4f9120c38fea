/*
 * Works out how long the next request waits and whether the next reply is doubted. Failed reads,
 * stray bytes and second replies set flags and counters; requests sent and replies that stood wear
 * them down. Current folds them into one state, from which both decisions start. SetUp comes
 * first, as a character counts as taking no time until then.
 */
#include "ZuLineState.h"

#include "ComBridgeLoader.h"

#include <cmath>

namespace zuconfiguration {

namespace {

// Milliseconds one character takes on the line: start bit, data, parity and stop bits.
double characterMsAt(const ComBridgeArguments &line)
{
    const int bits = 1 + line.dataBits + (line.parity == 'N' ? 0 : 1) + line.stopBits;
    return bits * 1000.0 / qMax(line.baudRate, 1);
}

} // namespace

void ZuLineState::SetUp(const ComBridgeArguments &line)
{
    m_characterMs = characterMsAt(line);
    // At 2400 baud and 10 bits a character this is 12.5 ms, rounded up to 13: the reply gap rises
    // from 5 to 13 while the quiet stays at 20.
    const auto threeCharacters = qint64(std::ceil(3 * m_characterMs));
    m_quietMs = qMax<qint64>(QuietMs, threeCharacters);
    m_replyGapMs = qMax<qint64>(ReplyGapMs, threeCharacters);
    m_outOfStep = false;
    m_doubtUntil = 0;
    m_owesReply = false;
    m_settleMs = 0;
    m_talkingRequestsLeft = RequestsAfterSetUp;
    m_secondReplyRequestsLeft = 0;
    m_strays = 0;
}

ZuLineState::State ZuLineState::Current() const
{
    if (m_outOfStep)
        return OutOfStep;
    return m_talkingRequestsLeft > 0 || m_strays > 0 ? Talking : InStep;
}

void ZuLineState::Stray(int bytes)
{
    m_talkingRequestsLeft = RequestsAfterStray;
    // The sum is taken in 64 bits and capped at 65536, so a flood cannot overflow the counter.
    m_strays = int(qMin<qint64>(qint64(m_strays) + qMax(bytes, 1), 64 * 1024));
}

void ZuLineState::SecondReply()
{
    m_secondReplyRequestsLeft = RequestsAfterStray;
    m_owesReply = false;
}

void ZuLineState::ReadFailed(qint64 at, qint64 usualAnswerMs, long timeoutMs, bool heardNothing)
{
    // A device that sent nothing has not begun its reply: it may come any time up to its
    // time-out, and later.
    const qint64 settle = usualAnswerMs >= 0 && !heardNothing ? qMin<qint64>(usualAnswerMs + QuietMs, timeoutMs)
                                                               : qint64(timeoutMs);
    m_outOfStep = true;
    if (heardNothing) {
        m_owesReply = true;
        // A failure at 5000 with a time-out of 1000 keeps the doubt until 9000; qMax keeps a later
        // end that an earlier failure set.
        m_doubtUntil = qMax(m_doubtUntil, at + LateTimeouts * qint64(qMax(timeoutMs, 0L)));
    }
    m_settleFrom = at;
    m_settleMs = qMax(settle, m_quietMs);
}

void ZuLineState::ReplyStood(qint64 at)
{
    // The reply that stood may itself be the late one, so the debt and the state outlast it until
    // the deadline.
    if (m_owesReply && at < m_doubtUntil)
        return;
    m_outOfStep = false;
    m_owesReply = false;
}

void ZuLineState::DroppedBeforeRequest()
{
    m_owesReply = false;
}

void ZuLineState::RequestSent()
{
    // The first request after a stray only clears the stray count; the 16 requests after it, if no
    // more strays come, run the countdown to zero.
    if (m_strays == 0 && m_talkingRequestsLeft > 0)
        --m_talkingRequestsLeft;
    if (m_secondReplyRequestsLeft > 0)
        --m_secondReplyRequestsLeft;
    m_strays = 0;
    m_settleMs = 0;
}

bool ZuLineState::TalksOn() const
{
    return m_strays * m_characterMs > m_quietMs || (m_strays > 0 && m_secondReplyRequestsLeft > 0);
}

qint64 ZuLineState::QuietBeforeRequestMs(bool pastLimit) const
{
    if (Current() == InStep)
        return 0;
    if (pastLimit)
        return m_quietMs;
    const qint64 quiet = TalksOn() ? qMax<qint64>(m_quietMs, QuietAfterTalkMs) : m_quietMs;
    return qMax(quiet, m_settleMs);
}

qint64 ZuLineState::QuietSince(qint64 lastByteAt) const
{
    // Silence from before the failure must not count towards the settle time, as the late reply
    // may still be coming.
    return m_settleMs > 0 ? qMax(lastByteAt, m_settleFrom) : lastByteAt;
}

qint64 ZuLineState::SettleMs() const
{
    return m_settleMs;
}

bool ZuLineState::MuchSooner(const Arrival &reply)
{
    // With a usual time of 10, a reply after 4 is much sooner (8 < 10, 6 > 2); with a usual time
    // of 3, one after 1 is not, being just 2 less.
    return reply.usualAnswerMs >= 0 && reply.earliestAnswerMs * 2 < reply.usualAnswerMs
        && reply.usualAnswerMs - reply.earliestAnswerMs > SoonerMarginMs;
}

bool ZuLineState::InDoubt(const Arrival &reply) const
{
    if (Current() != InStep)
        return true;
    if (reply.inPieces && !(reply.atLineSpeed && reply.usuallyInPieces))
        return true;
    return MuchSooner(reply);
}

bool ZuLineState::TakeOwedReply(const Arrival &reply)
{
    if (!m_owesReply || !MuchSooner(reply))
        return false;
    m_owesReply = false;
    return true;
}

bool ZuLineState::AtLineSpeed(qint64 gapMs, int bytes) const
{
    return gapMs <= bytes * m_characterMs + m_replyGapMs;
}

qint64 ZuLineState::WatchUntilMs(qint64 answerMs, qint64 usualAnswerMs, long timeoutMs) const
{
    return qMin<qint64>(answerMs + qMax<qint64>(usualAnswerMs, 0) + QuietMs, timeoutMs);
}

qint64 ZuLineState::ReplyGap() const
{
    return m_replyGapMs;
}

} // namespace zuconfiguration
