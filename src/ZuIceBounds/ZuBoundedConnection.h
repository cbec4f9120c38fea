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

// The observer of one incoming connection: what the server holds for its peer, and whether its
// peer keeps to time. Every count is of bytes on the wire, whatever Ice does with them between
// (decompressing a request, compressing an answer):
// - requests: the bytes read of the message under way, and of the requests being served (from
//   the moment Ice hands them over until they are answered), found by where the bytes read stood
//   when Ice handed a message over, and what Ice has read of a message that stopped half-way
//   without reporting it (setReadByOwner);
// - answers: each from the moment it is made until its last byte is written, with what Ice keeps
//   beside its bytes while it waits. A compressed answer is written in fewer bytes than counted:
//   a heartbeat sent behind the answers (a barrier), once it has left, shows that all of them have.
//
// Ice calls the observer under the connection's own lock; the registry is never called with this
// object's mutex held.
class ZuBoundedConnection : public Ice::Instrumentation::ConnectionObserver
{
public:
    enum class Verdict {
        Keep,
        // The connection has lived its lifetime.
        LifeOver,
        // A message has been arriving for longer than the idle bound.
        MessageStuck,
        // Nothing has arrived for longer than the idle bound and a half, and nothing is under way.
        Silent
    };

    ZuBoundedConnection(const std::weak_ptr<ZuConnectionRegistry> &registry, const Ice::ConnectionInfoPtr &info,
                        std::int64_t heldBytes, int lifetimeSeconds);

    void attach() override {}
    // Called once, when the connection is gone.
    void detach() override;
    void failed(const std::string &) override {}
    // Ice writes and reads under these calls and closes the connection with what they throw.
    void sentBytes(Ice::Int num) override;
    void receivedBytes(Ice::Int num) override;

    // Ice's view of the connection changed: once closing, nothing is judged or cut any more.
    void stateChanged(Ice::Instrumentation::ConnectionState state);

    std::uint64_t id() const { return m_id; }
    // "address:port" of the peer, its address alone, and the adapter it reached.
    const std::string &peer() const { return m_peer; }
    const std::string &address() const { return m_address; }
    const std::string &adapterName() const { return m_adapterName; }
    IceUtil::Time opened() const { return m_opened; }
    // What the connection makes the server hold, in bytes, as last told to the registry.
    std::int64_t held() const { return m_held.load(); }

    // Where the bytes read stood when this thread last read for this connection, or -1: taken
    // when Ice hands over what it has just read (a request is handed over by the thread that read
    // its last bytes).
    std::int64_t readMark() const;
    // Ice hands over something of the connection (a request, a callback) with readMark, on
    // connection; it is not finished before finished(). Keeps the handle for barriers.
    void handedOver(const Ice::ConnectionPtr &connection);
    // What was handed over with mark is a request being served: the bytes read up to mark move
    // from the message under way to the requests served; how many.
    std::int64_t serving(std::int64_t mark);
    // What was handed over is finished; servedBytes (from serving) are no longer held.
    void finished(std::int64_t servedBytes);

    // Counts an answer of wireBytes (header included), made for the peer; its number goes to
    // *answer. True (once) when the connection now holds more than its bound.
    bool answered(std::int64_t wireBytes, std::int64_t *answer);
    // Ice has queued the answer (or written it already).
    void queued(std::int64_t answer);
    // Sends a barrier behind the answers queued so far when more than half the bound is counted
    // for them and no barrier is under way.
    void sendBarrierIfDue();
    // Why a connection that passed its bound is closed, for the server's log.
    std::string boundPassed() const;

    // Whether Ice may hold bytes of the connection it has not reported: it reports the bytes of a
    // message it reads only once the message is whole or more bytes come, so the last it read of
    // a message that stops half-way stay unseen. True when the last bytes reported came some
    // milliseconds ago and nothing was handed over since, on a plain TCP connection (what a TLS
    // connection's socket carries is not what Ice reports; its peer has shown the suite's
    // certificate to get that far).
    bool mayHoldUnseen(const IceUtil::Time &now) const;
    // What the socket's owner has read from it (ZuOwnSockets::readByOwner): what it has not
    // reported is counted as held until it is.
    void setReadByOwner(std::int64_t read);

    // How the connection fares at now, for an idle bound of idleSeconds.
    Verdict verdict(const IceUtil::Time &now, int idleSeconds) const;
    // Marks the connection as being cut; false when it is closing already or being cut.
    bool beginCut();
    bool cutting() const;
    // The socket's two ends, to cut it by (ZuOwnSockets).
    ZuOwnSockets::Ends ends() const { return m_ends; }
    // A lock that keeps the connection from beginning to close while it is held (Ice tells the
    // connection it closes, through stateChanged, before it closes its socket), or no lock when it
    // has begun to close already. For cutting its socket.
    std::unique_lock<std::mutex> holdOpen();
    // What Ice keeps for an answer or a request beside its bytes (its message, its stream, its
    // buffer's spare room), counted with each.
    static const int MessageOverheadBytes = 512;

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
    // Whether the connection holds more than the bound for the first time; under m_mutex.
    bool passes();
    std::int64_t heldLocked() const;
    // Tells the registry that what the connection holds changed by delta; without m_mutex.
    void tell(std::int64_t delta);
    void sendBarrier(std::int64_t through, const Ice::ConnectionPtr &connection);
    // The number of the last answer such that it and every one before it are queued, or -1;
    // under m_mutex.
    std::int64_t queuedThrough() const;
    void barrierPassed(std::int64_t through);
    void barrierFailed();

    const std::weak_ptr<ZuConnectionRegistry> m_registry;
    const std::uint64_t m_id;
    const std::string m_peer;
    const std::string m_address;
    const std::string m_adapterName;
    const ZuOwnSockets::Ends m_ends;
    const std::int64_t m_bound;
    const bool m_plain;
    const IceUtil::Time m_opened;
    const bool m_lives;
    const IceUtil::Time m_end;

    std::atomic<std::int64_t> m_held{0};
    mutable std::mutex m_mutex;
    // Bytes read (a message's header alone left out, as a heartbeat is nothing the server keeps),
    // and how many of them belong to messages Ice has handed over.
    std::int64_t m_read = 0;
    std::int64_t m_readHandedOver = 0;
    // Since when the bytes read and not handed over (seen or not) have been arriving: the first
    // bytes reported while nothing was under way, a header's included.
    IceUtil::Time m_arrivingSince;
    // Every byte reported (headers too), when the last came, whether anything was handed over
    // since, and what Ice has read and not reported.
    std::int64_t m_reported = 0;
    IceUtil::Time m_lastReport;
    bool m_handedOverSinceReport = true;
    std::int64_t m_unseen = 0;
    // Bytes of requests being served, with what Ice keeps beside each.
    std::int64_t m_serving = 0;
    // What was handed over and is not finished.
    int m_calls = 0;
    // Answers not yet written, oldest first, and what they cost.
    std::deque<Answer> m_answers;
    std::int64_t m_unanswered = 0;
    std::int64_t m_nextAnswer = 0;
    bool m_barrierUnderWay = false;
    std::int64_t m_barrierThrough = -1;
    // Last bytes read or written, or requests handed over or finished.
    IceUtil::Time m_lastActivity;
    bool m_passed = false;
    bool m_closing = false;
    bool m_cutting = false;
    Ice::ConnectionPtr m_connection;
};

typedef IceUtil::Handle<ZuBoundedConnection> ZuBoundedConnectionPtr;

} // namespace zuicebounds
