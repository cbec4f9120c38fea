#pragma once

#include "zuconfiguration_global.h"

#include <QtGlobal>

namespace zuconfiguration {

struct ComBridgeArguments;

// What a serial line has shown of the bytes that came on it outside its replies, and what that
// asks of the next request and of the next reply. It is in one of three states:
// - InStep: the line has kept quiet outside its replies. A request goes at once; a reply stands
//   at once unless it shows doubt itself (InDoubt).
// - OutOfStep: a read failed, timed out or was refused, so a reply may still be on its way. The
//   next request waits until the line has been quiet for the settle time (the whole time-out
//   after a read that heard nothing; else the failed IO's usual answer time and the quiet, up to
//   its time-out), what came meanwhile dropped, and the reply to it is in doubt. The line is back
//   in step once a reply stands, unless it still owes one: a read that heard nothing leaves its
//   reply owed, and that reply may reach the read of any IO after a reply of its own has stood.
//   While it is owed, up to LateTimeouts time-outs after the failure, every reply is in doubt,
//   and the first one much sooner than its IO's usual answer time is taken for it and dropped
//   (the read waits on for its own). Bytes dropped before a request, a second reply or a reply so
//   dropped pay what is owed.
// - Talking: the line has shown bytes outside a reply within its last RequestsAfterStray
//   requests (waiting before a request, coming while it waits or after a reply, or in a read that
//   made no reply of them), or is in its first RequestsAfterSetUp after set-up. Each request
//   waits until the line has been quiet, and each reply is in doubt.
//
// A reply in doubt stands only when no second reply follows it within WatchUntilMs. Times are
// milliseconds on one clock of the caller's. Channel thread only.
class ZUCONFIGURATION_EXPORT ZuLineState
{
public:
    enum State {
        InStep,
        OutOfStep,
        Talking
    };

    // How long a line must have been silent before a request on a line that is not in step,
    // counted from the last byte that came; never less than three characters at the line's speed.
    // It is one USB adapter interval and some: an adapter hands bytes on in pieces up to 16 ms
    // apart, so the rest of a frame a device sends unasked, or a byte it sends after its reply,
    // comes within it.
    static constexpr int QuietMs = 20;
    // The quiet while the device talks on: more came since the last request than takes QuietMs on
    // the line, or any came within RequestsAfterStray requests of a second reply (the rest of a
    // frame sent unasked came after the quiet). Asked only up to the write's time-out.
    static constexpr int QuietAfterTalkMs = 50;
    // A reply, or a second one, that is still coming in is whole when the line has been quiet this
    // long (three characters on slower lines). Pieces of one reply come closer than this besides
    // the time their bytes take on the line.
    static constexpr int ReplyGapMs = 5;
    // A reply is much sooner than its IO's usual answer time when it took less than half of it,
    // and more than this less (times are whole milliseconds). So on a device that answers in a
    // few milliseconds too, a reply held over from the request before comes too soon.
    static constexpr int SoonerMarginMs = 2;
    // How many time-outs after a read failed a reply to it may still come, on the devices the line
    // can tell apart: a reply later than that is taken for the reply to whichever request it
    // reaches, when it comes as that one's reply would.
    static constexpr int LateTimeouts = 4;
    static constexpr int RequestsAfterSetUp = 4;
    static constexpr int RequestsAfterStray = 16;

    // The line is set up (again) at its speed: talking for its first requests, as what the
    // device sent before may still be on its way.
    void SetUp(const ComBridgeArguments &line);

    State Current() const;

    // bytes (0 counts as one) came outside a reply.
    void Stray(int bytes);
    // A second reply followed one: the device talks on.
    void SecondReply();
    // A read failed at, timed out or was refused. usualAnswerMs is its IO's usual answer time (-1:
    // none known), timeoutMs its time-out; heardNothing when no byte came in it (or only the
    // reply owed before it, dropped).
    void ReadFailed(qint64 at, qint64 usualAnswerMs, long timeoutMs, bool heardNothing);
    // A reply stood at.
    void ReplyStood(qint64 at);
    // A request left: it ends the settle and, when no byte came outside a reply since the last
    // one, counts towards being in step again.
    void RequestSent();

    // The quiet the line must keep before the next request: none in step; the settle time still
    // owed when out of step; the longer quiet while the device talks on. Past the write's limit
    // only the short quiet is asked.
    qint64 QuietBeforeRequestMs(bool pastLimit) const;
    // Since when the line counts as quiet: its last byte, or when it fell out of step, whichever
    // is later.
    qint64 QuietSince(qint64 lastByteAt) const;
    // How long the settle time still owed adds to the write's limit.
    qint64 SettleMs() const;
    // Bytes came before a request: a reply the line owed has come.
    void DroppedBeforeRequest();

    // How a reply came.
    struct Arrival
    {
        // The least time since the request it may have taken (it may be picked up late), and its
        // IO's usual answer time (-1: none known yet).
        qint64 earliestAnswerMs = 0;
        qint64 usualAnswerMs = -1;
        // It came in more than one piece, each after the first one as the line's speed hands
        // them on (AtLineSpeed); its IO's replies usually come in pieces.
        bool inPieces = false;
        bool atLineSpeed = true;
        bool usuallyInPieces = false;
    };

    // Whether a reply is in doubt: the line is not in step; it came in pieces, unless they came
    // at the line's speed from an IO whose replies usually come so (an adapter at a low speed
    // hands each byte on); or it came much sooner than its IO's usual answer time
    // (SoonerMarginMs).
    bool InDoubt(const Arrival &reply) const;
    // Whether a reply is the one the line owes, to be dropped: it is the first to come much sooner
    // than its IO's usual answer time since a read heard nothing. Answering true pays the debt.
    bool TakeOwedReply(const Arrival &reply);
    // Whether a piece of a reply of bytes bytes, gapMs after the piece before it, came as the
    // line's speed hands them on.
    bool AtLineSpeed(qint64 gapMs, int bytes) const;
    // Until when, since the request, a reply in doubt that came answerMs after it is watched for
    // a second one: a device that sent the first before it took the request up sends its own its
    // usual answer time after that at the latest, handed on up to the quiet late; never past the
    // IO's time-out.
    qint64 WatchUntilMs(qint64 answerMs, qint64 usualAnswerMs, long timeoutMs) const;
    // The quiet that ends a reply still coming in.
    qint64 ReplyGap() const;

private:
    bool TalksOn() const;
    static bool MuchSooner(const Arrival &reply);

    double m_characterMs = 0;
    qint64 m_quietMs = QuietMs;
    qint64 m_replyGapMs = ReplyGapMs;

    bool m_outOfStep = false;
    // Until when a reply to a failed read may still come; whether the line owes one.
    qint64 m_doubtUntil = 0;
    bool m_owesReply = false;
    qint64 m_settleFrom = 0;
    qint64 m_settleMs = 0;
    // Requests left before a talking line is in step again, and within which a byte outside a
    // reply means the device talks on.
    int m_talkingRequestsLeft = 0;
    int m_secondReplyRequestsLeft = 0;
    // Bytes outside a reply since the last request.
    int m_strays = 0;
};

} // namespace zuconfiguration
