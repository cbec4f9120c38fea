#pragma once

#include "ZuOwnSockets.h"

#include <Ice/Connection.h>
#include <Ice/Instrumentation.h>
#include <IceUtil/Time.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace zuicebounds {

class ZuConnectionRegistry;

// One incoming connection of a bounded server, from the moment Ice accepts it (a TCP connection:
// Ice shows it to its observer at once; a TLS one: its handshake begins at once) until it is gone,
// and the observer Ice gives it. It counts what it makes the server hold, each part charged to
// the server's budget (ZuConnectionRegistry::admit) when it is committed:
// - the message under way: from its header on, what the header claims (ZuMessageClaims), since Ice
//   reserves that once it has read the header, whatever follows; the largest message Ice takes
//   (messageBytes) when the header was not seen, or the message is compressed (Ice makes it again,
//   as large as its sender says); the bytes read belong to it until Ice hands the message over;
// - what Ice handed over (a request, read whole), in bytes on the wire with what Ice keeps beside
//   it, until its call has run;
// - answers, each from the moment it is made until its last byte is written, with what Ice keeps
//   beside it. A compressed answer is written in fewer bytes than counted: a heartbeat sent behind
//   the answers (a barrier), once it has left, shows that all of them have.
// Messages are told apart by what Ice hands over: the bytes read up to where they stood when a
// message was handed over (a thread-local mark, taken by the thread that read its last bytes)
// belong to it. Heartbeats are handed over too, once the connection has been served (a heartbeat
// callback, which does nothing): a header alone is then no message under way.
//
// Ice calls the observer under the connection's own lock. This object's mutex is taken inside it,
// and the registry's inside this one (admit); the registry only ever tries this one's.
class ZuBoundedConnection : public Ice::Instrumentation::ConnectionObserver
{
public:
    enum class Verdict {
        Keep,
        // The connection has lived its lifetime.
        LifeOver,
        // A message has been arriving for longer than the idle bound.
        MessageStuck,
        // A TLS handshake has not ended within the idle bound.
        HandshakeStuck,
        // Nothing has moved on it for the idle bound (no byte read or written), none of its calls
        // runs, nothing is under way and no answer waits: the sweep closes it (Ice's own idle
        // close is off, ZuServerBounds::setIdleClose). Bytes of a header not yet whole are not
        // seen (Ice tells of a header once it is whole): a peer that sends a header a byte at a
        // time is as silent as one that sends nothing.
        Silent,
        // Ice has been closing it gracefully for ClosingMs since its last call ended: its peer
        // holds the close up (it takes none of the answers before the close message, or keeps
        // sending).
        ClosingStuck
    };
    // Which of the server's counts what a connection holds is in: the never served's (strangers,
    // until Ice hands over a message of theirs), the served's, or what connections cut for the
    // budget hold until Ice is done with them, strangers and served apart.
    enum class Pool { Stranger, Served, ReleasedStranger, ReleasedServed };
    // What a charge is for: a message on its way in (from its header on), or an answer made.
    enum class Charge { Message, Answer };
    struct Limits
    {
        // What the connection may make the server hold at most, and what a message's header is
        // charged.
        std::int64_t heldBytes = 0;
        std::int64_t messageBytes = 0;
        // What of the messages under way the connection's own cost covers: no charge up to it.
        std::int64_t coveredBytes = 0;
        // How long an answer at work waits for room at most (ZuBoundsSettings::roomWaitMs).
        int roomWaitMs = 0;
    };

    ZuBoundedConnection(const std::weak_ptr<ZuConnectionRegistry> &registry, std::uint64_t id,
                        const ZuOwnSockets::Ends &ends, const std::string &peer, const std::string &address,
                        bool tls, bool datagram, std::int64_t fixedBytes, const Limits &limits);

    void attach() override {}
    // Called once, when Ice is done with the connection (which may be some time after it closed).
    void detach() override;
    void failed(const std::string &) override {}
    // Ice writes and reads under these calls and closes the connection with what they throw.
    void sentBytes(Ice::Int num) override;
    void receivedBytes(Ice::Int num) override;

    // Ice shows the connection to its observer (at once for TCP, once the handshake is done for
    // TLS): it is bounded as one of adapterName's, living lifetimeSeconds at most (0: no
    // lifetime).
    void observed(const std::string &adapterName, int lifetimeSeconds);
    bool isObserved() const;
    // Ice's view of the connection changed: once closing, nothing is judged or cut any more, but
    // for a close that its peer holds up (Verdict::ClosingStuck).
    void stateChanged(Ice::Instrumentation::ConnectionState state);
    // The TLS handshake moved on, or ended.
    void handshakeMoved(bool done);
    // Ice has finished the connection: its message under way and its answers are freed; what was
    // handed over goes as its calls end.
    void finishedByIce();

    std::uint64_t id() const { return m_id; }
    // "address:port" of the peer, its address's key (ZuPeerAddress), and where it connected to
    // (its adapter, or the port while its TLS handshake is under way).
    const std::string &peer() const { return m_peer; }
    const std::string &address() const { return m_address; }
    std::string where() const;
    const ZuOwnSockets::Ends &ends() const { return m_ends; }
    bool tls() const { return m_tls; }
    // What the connection itself costs the server, whatever it sends.
    std::int64_t fixedBytes() const { return m_fixedBytes; }
    // What it makes the server hold now, in bytes.
    std::int64_t held() const { return m_held.load(); }
    // Whether Ice has handed over a message of it.
    bool served() const { return m_served.load(); }
    bool cutting() const { return m_cutting.load(); }
    // Marks it as coming from an address whose connections went for the budget lately.
    void setSuspect() { m_suspect = true; }
    // Marks it as coming from an address one of whose connections went for the budget lately, slow
    // to let go of a message it sent: a message of it under way counts as slow, whatever its pace,
    // until one has been handed over whole.
    void setMessagesUnproven() { m_messagesUnproven = true; }
    // Ice's handle of the connection, once Ice has handed something of it over; else null.
    Ice::ConnectionPtr handle() const;
    // The socket's descriptor when known (a TLS connection's, or one found before), else -1.
    int descriptor() const { return m_descriptor.load(); }
    void setDescriptor(int descriptor) { m_descriptor = descriptor; }

    // How the connection stands when the server needs room:
    // - lettingGo: how long it takes to let go of what it holds, in seconds: for its answers, what
    //   it holds of them at the pace its peer took them lately (when it took none, how long they
    //   have waited); for a message under way, how long its last byte is past, or how long the
    //   rest of it takes at the pace it came so far, if longer (SlowSeconds at least for one
    //   larger than a request while its messages are unproven: setMessagesUnproven, unless the
    //   socket held all the rest of it when its header was read);
    // - owes: whether it holds more answers than its peer has ever taken, and half its bound more
    //   (a peer that asks and does not read; a reader takes its answers as they come, the suite's
    //   file client keeping 4 MiB in flight on a connection at most).
    // A served connection that is neither slow (SlowSeconds) nor owes is working: it never goes
    // for another's room, and may pass the budget by the overdraft while others go.
    // - debt: what it holds of answers beyond what its peer has taken in all: among those at
    //   work, the one that holds much and has been served least.
    // - stalled: whether its answers have waited StallMs or more without a byte taken;
    // - suspect: whether it comes from an address whose connections went for the budget lately
    //   (ZuConnectionRegistry: a peer that opens connections again as fast as they go looks like
    //   a reader on each new one, as its socket's buffers take its first answers);
    // - closing: Ice closes it gracefully (the server stopping): on its way out, it is at work no
    //   more, and makes room for nobody.
    struct Standing
    {
        double lettingGo = 0;
        bool owes = false;
        bool stalled = false;
        bool suspect = false;
        bool closing = false;
        // Whether it holds answers not yet written.
        bool answers = false;
        std::int64_t debt = 0;
        bool working() const { return lettingGo < SlowSeconds && !owes && !stalled && !suspect && !closing; }
    };
    Standing standing(const IceUtil::Time &now) const;
    // The same, unless the connection is busy this moment (false then).
    bool tryStanding(const IceUtil::Time &now, Standing *standing) const;
    // Whether the socket holds all the rest of the message whose header was the last thing read,
    // so that Ice reads it whole as it reads on: a TCP socket counts its bytes, a TLS one its
    // records, less one record that Ice's TLS may hold decrypted already. False when no header
    // was the last thing read. Asks the socket; under the connection's mutex, which
    // ZuConnectionRegistry::admit's caller holds.
    bool restInSocketLocked() const;
    // For choosing whose place a newcomer takes, unless the connection is busy this moment (false
    // then): since when nothing of it moved (no byte read or written, nothing handed over or run,
    // no handshake step), whether nothing of it is held, under way or running (it is between its
    // calls), and how many answer bytes its peer took over the last two seconds or so.
    struct Place
    {
        IceUtil::Time lastActivity;
        bool betweenCalls = false;
        std::int64_t recentlyTaken = 0;
    };
    bool tryPlace(const IceUtil::Time &now, Place *place) const;

    // Marks the connection as being cut, unless it is closing (unless evenClosing: while Ice still
    // has its socket) or cut already; what it holds then counts as released (on its way out) when
    // released is set, unless its counts are being changed this moment (then nothing is marked).
    bool markCutting(bool released, bool evenClosing = false);
    // lettingGo from which a served connection is slow: it would take longer than this to let go
    // of what it holds (the engine's transfers take milliseconds, a reader of 5 MB/s a second).
    static constexpr double SlowSeconds = 2;
    // How long answers may wait without a byte taken before the connection counts as stalled (a
    // reader takes some every round trip).
    static constexpr int StallMs = 500;
    // How long after its header a message's pace is judged by what arrived of it.
    static constexpr int PaceMs = 50;
    // How long Ice may close a connection gracefully: what it waits for its peer's end once its
    // close message has left (Ice.Override.CloseTimeout, a second), and a second for the answers
    // before it to leave.
    static constexpr int ClosingMs = 2000;

    // Where the bytes read stood when this thread last read for this connection, or -1 (see above).
    std::int64_t readMark() const;
    // Ice hands over something of the connection read up to mark (a request, a heartbeat; -1 for
    // what was not read: a callback), on connection; it is not finished before finished(). The
    // bytes read up to mark move from the message under way to what was handed over; how many.
    // *served is set the first time a message is handed over (the connection then hands over its
    // heartbeats too). onIceThread: it runs on the thread that hands it over, or waits for a place
    // to run there (ZuDispatchPlaces), rather than in a server's own dispatcher's queue.
    std::int64_t handedOver(const Ice::ConnectionPtr &connection, std::int64_t mark, bool onIceThread,
                            bool *firstTime);
    // What was handed over has run; handedBytes and onIceThread as handedOver gave and was told:
    // they are no longer held.
    void finished(std::int64_t handedBytes, bool onIceThread);

    // Charges an answer of wireBytes (header included) made for the peer; its number goes to
    // *answer. False when it does not fit what the server may hold, or the connection's own bound
    // (*passed): *why says which, the caller then closes the connection and drops the answer.
    // Answers made while Ice closes the connection gracefully are charged too (Ice still sends
    // them); those made once its socket is closed are not (Ice drops them).
    // A connection at work whose answer finds no room waits for some, ZuBoundsSettings::roomWaitMs
    // at most, on the thread that made the answer (ZuConnectionRegistry::waitForRoom).
    bool answered(std::int64_t wireBytes, std::int64_t *answer, std::string *why, bool *passed);
    static constexpr int RoomRetryMs = 5;
    // Ice dispatches a request of the connection, until its answer is made (later than its call
    // ends when the servant answers it later).
    void dispatchBegun();
    void dispatchEnded();
    // Ice has queued the answer (or written it already).
    void queued(std::int64_t answer);
    // Sends a barrier behind the answers queued so far when more than half the bound is counted
    // for them and no barrier is under way.
    void sendBarrierIfDue();

    // How the connection fares at now, for an idle bound of idleSeconds.
    Verdict verdict(const IceUtil::Time &now, int idleSeconds) const;

    // What Ice keeps for an answer or a request beside its bytes (its message, its stream, its
    // buffer's spare room), counted with each.
    static constexpr int MessageOverheadBytes = 512;

private:
    struct Answer
    {
        std::int64_t number;
        // Bytes not yet written.
        std::int64_t left;
        bool queued;
    };
    class Barrier;

    void failIfTimeIsUp() const;
    std::int64_t underWayLocked() const { return m_read - m_readHandedOver; }
    Standing standingLocked(const IceUtil::Time &now) const;
    // Changes what the connection holds by delta, in the registry's counts too; under m_mutex.
    void tellLocked(std::int64_t delta);
    // Moves what it holds to another of the registry's counts; under m_accountMutex.
    void moveAccountLocked(Pool pool);
    // Ice is done with the connection: it holds nothing any more; under m_mutex.
    void releaseLocked();
    // Charges amount, if the server admits it; under m_mutex (which admit leaves alone).
    // *wayOutFull as ZuConnectionRegistry::admit tells it.
    bool chargeLocked(std::int64_t amount, Charge charge, bool *wayOutFull = nullptr);
    // Whether the connection holds more than its own bound; under m_mutex.
    bool passesLocked() const;
    // One try of answered; *atWork is set when the answer found no room and the connection is at work.
    bool tryAnswer(std::int64_t wireBytes, std::int64_t *answer, std::string *why, bool *passed, bool *atWork);
    // Follows where messages begin and end, from the num bytes Ice told of, the first of them at
    // before; under m_mutex.
    void frameLocked(std::int64_t before, std::int64_t num);
    // What the messages read and not handed over hold, the one under way with all it claims;
    // under m_mutex.
    std::int64_t messageChargeLocked() const;
    // What the messages read and not handed over claim, charged or not; under m_mutex.
    std::int64_t claimedLocked() const;
    // Whether descriptor, which Ice has just read from for this connection, is its socket's.
    bool isOwnDescriptor(int descriptor);
    void sendBarrier(std::int64_t through, const Ice::ConnectionPtr &connection);
    // The number of the last answer such that it and every one before it are queued, or -1;
    // under m_mutex.
    std::int64_t queuedThroughLocked() const;
    void barrierPassed(std::int64_t through);
    void barrierFailed();
    // Counts answer bytes written, for standing; under m_mutex.
    void tookLocked(std::int64_t bytes, const IceUtil::Time &now);
    std::string boundPassed() const;

    const std::weak_ptr<ZuConnectionRegistry> m_registry;
    const std::uint64_t m_id;
    const ZuOwnSockets::Ends m_ends;
    const std::string m_peer;
    const std::string m_address;
    const bool m_tls;
    const std::int64_t m_fixedBytes;
    const Limits m_limits;
    const IceUtil::Time m_opened;

    std::atomic<std::int64_t> m_held{0};
    std::atomic<bool> m_served{false};
    std::atomic<bool> m_cutting{false};
    std::atomic<bool> m_suspect{false};
    std::atomic<bool> m_messagesUnproven{false};
    // Taken for changing what the connection holds together with the registry's count it is in,
    // or the count itself, and for nothing else: the registry takes it from outside too (try),
    // never waiting while it holds it.
    mutable std::mutex m_accountMutex;
    // The count what it holds is in.
    Pool m_pool = Pool::Stranger;
    std::atomic<int> m_descriptor{-1};

    mutable std::mutex m_mutex;
    std::string m_adapterName;
    bool m_observed = false;
    bool m_handshakeDone = false;
    bool m_lives = false;
    IceUtil::Time m_end;
    std::atomic<bool> m_closing{false};
    IceUtil::Time m_closingSince;
    // Ice closed the socket, or is done with the connection: nothing more of it is written.
    std::atomic<bool> m_closed{false};
    // Bytes read (headers too), and how many of them belong to messages handed over.
    std::int64_t m_read = 0;
    std::int64_t m_readHandedOver = 0;
    // The charge of the message under way, since when it has been arriving and when its last
    // byte came.
    std::int64_t m_messageCharge = 0;
    // Whether every header so far was seen (ZuMessageClaims); where, in the bytes read, the
    // message under way ends, by its header; and what it is charged at least (the largest
    // message, for one Ice makes again or refuses).
    bool m_framed = false;
    std::int64_t m_messageEnd = 0;
    // Where, in the bytes read, the last message read whole ends.
    std::int64_t m_readWhole = 0;
    std::int64_t m_messageFloor = 0;
    // Whether the socket held all the rest of the message under way when its header was read.
    bool m_messageHere = false;
    // The socket the last header was read from, while nothing was read since; -1 else.
    int m_headerDescriptor = -1;
    IceUtil::Time m_arrivingSince;
    IceUtil::Time m_lastByte;
    // Bytes handed over and not yet run, with what Ice keeps beside each.
    std::int64_t m_handed = 0;
    // What of it runs on Ice's threads or waits for a place to: the threads and the places' room
    // bound those, not the connection's own cost.
    std::int64_t m_handedOnIceThreads = 0;
    // What was handed over and is not finished, and the requests Ice dispatches.
    int m_calls = 0;
    int m_dispatches = 0;
    // Answers not yet written, oldest first, and what they cost.
    std::deque<Answer> m_answers;
    std::int64_t m_unanswered = 0;
    std::int64_t m_nextAnswer = 0;
    bool m_barrierUnderWay = false;
    // Answer bytes the peer took in the current and the previous window, when the current began,
    // and since when answers have waited without a byte taken.
    std::int64_t m_takenNow = 0;
    std::int64_t m_takenBefore = 0;
    std::int64_t m_takenInAll = 0;
    IceUtil::Time m_takenSince;
    IceUtil::Time m_waitingSince;
    // Last bytes read or written, messages handed over or finished, handshake steps.
    IceUtil::Time m_lastActivity;
    bool m_passed = false;
    Ice::ConnectionPtr m_connection;
};

typedef IceUtil::Handle<ZuBoundedConnection> ZuBoundedConnectionPtr;

} // namespace zuicebounds
