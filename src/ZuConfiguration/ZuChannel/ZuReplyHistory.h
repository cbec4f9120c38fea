#pragma once

#include "ZuIdentify.h"

#include <QHash>

#include <array>

namespace zuconfiguration {

// How the replies on a line have come, over the line's last Kept exchanges that stood and over
// each IO's: how long they took, from the request leaving to the reply being complete, how long
// they were, and whether they came in pieces. A second reply to one request comes about as late
// as replies usually come: this bounds how long a reply in doubt is watched. Bytes no longer than
// the shortest reply an IO has given hold nothing beyond its reply. Channel thread only.
class ZuReplyHistory
{
public:
    static constexpr int Kept = 16;

    void Note(const ZuIdentify &io, qint64 answerMs, int length, bool inPieces);
    // The usual answer time of io (the median of its last ones), or of the line's last exchanges
    // while io has none; -1 when none is noted.
    qint64 UsualAnswerMs(const ZuIdentify &io) const;
    // The length of the shortest reply io has given; -1 when it has given none.
    int ShortestLength(const ZuIdentify &io) const;
    // Whether more than half of io's replies came in pieces.
    bool UsuallyInPieces(const ZuIdentify &io) const;

private:
    struct AnswerTimes
    {
        std::array<qint64, Kept> ms{};
        int count = 0;
        int next = 0;

        void Note(qint64 value);
        qint64 Median() const;
    };
    struct Replies
    {
        AnswerTimes times;
        // Beside times: whether each came in pieces.
        std::array<bool, Kept> inPieces{};
        int shortest = -1;
    };

    AnswerTimes m_line;
    QHash<ZuIdentify, Replies> m_ios;
};

} // namespace zuconfiguration
