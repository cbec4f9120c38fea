#pragma once

#include <cstdint>
#include <string>

namespace zuicebounds {

// What one server lets its peers make it hold, and for how long.
//
// The whole a crowd can make the server hold is bounded by construction: each connection's own
// cost (tableBytes for all of them together, and the caps on their number), what they make the
// server hold in messages, requests and answers (serverBytes, each connection heldBytes at most,
// overdraftBytes more for those letting go fast), and what the connections being cut for it still
// hold until Ice is done with them (cuttingBytes).
struct ZuBoundsSettings
{
    // What one connection may make the server hold: the message it is receiving, the requests
    // read and not yet answered, the answers made and not yet written. Twice what the suite's own
    // file client keeps in flight on one connection at most (16 MiB in all, spread over four
    // connections), so that its full read-ahead never comes near it.
    static constexpr std::int64_t DefaultHeldBytes = std::int64_t(8) << 20;
    // What all connections together may make it hold of that: twice the file client's full
    // read-ahead (16 MiB for one transfer, whatever its speed).
    static constexpr std::int64_t DefaultServerBytes = std::int64_t(32) << 20;
    // What, of that, connections never served may hold (their messages under way): strangers
    // never keep the other half from those being served.
    static constexpr std::int64_t DefaultStrangerBytes = std::int64_t(16) << 20;
    // What the served always leave of the budget for the strangers' first messages, however much
    // they hold: a newcomer never needs room from those being served.
    static constexpr std::int64_t DefaultStrangerRoomBytes = std::int64_t(4) << 20;
    // What the connections being cut for the budget may still hold together, until Ice has
    // closed them; once that much is on its way out, a connection that needs room loses its own.
    // Strangers cut for a stranger's room take half of it at most, so that the other half is
    // always there for the served. Twice what one connection may hold.
    static constexpr std::int64_t DefaultCuttingBytes = std::int64_t(32) << 20;
    // How far past serverBytes a served connection that lets go of what it holds fast (in less
    // than ZuBoundedConnection::SlowSeconds) may go while those cut for room are on their way out,
    // so that one in the middle of its work never goes for their sake; its messages half as far,
    // so that the other half is always there for answers.
    static constexpr std::int64_t DefaultOverdraftBytes = std::int64_t(8) << 20;
    // What the served not at work (slow, owing, stalled or suspect: ZuBoundedConnection::Standing)
    // leave of the budget for those at work.
    static constexpr std::int64_t DefaultWorkRoomBytes = std::int64_t(16) << 20;
    // What the requests of connections at work waiting for a place to run (ZuDispatchPlaces) may
    // hold together, with what Ice keeps beside each: thousands of requests, each a few hundred
    // bytes with Ice's own.
    static constexpr std::int64_t DefaultWaitingCallBytes = std::int64_t(4) << 20;
    // How long an answer of a connection at work that finds no room waits for some at most, on the
    // thread that made it (ZuBoundedConnection::answered): those cut for room let go of what they
    // hold as Ice finishes them, within a moment.
    static constexpr int DefaultRoomWaitMs = 2000;
    // How long the oldest of them may have waited for a later one to wait too: a quarter of how
    // long an answer waits for room at most (DefaultRoomWaitMs), so that a request
    // that waits for both is answered well within the suite's clients' time-out of 5 s.
    static constexpr int DefaultWaitingCallMs = 500;
    // What the connections themselves may cost together, whatever they send: Ice's and OpenSSL's
    // state of each, its buffers; counted from accept.
    static constexpr std::int64_t DefaultTableBytes = std::int64_t(32) << 20;
    // What one connection costs before it sends anything (measured: about 3 KiB for a TCP
    // connection, 49 KiB for a TLS one, its handshake begun).
    static constexpr std::int64_t TcpConnectionBytes = std::int64_t(8) << 10;
    static constexpr std::int64_t TlsConnectionBytes = std::int64_t(64) << 10;
    // What of a message under way on a connection its own cost covers besides (TcpConnectionBytes
    // and TlsConnectionBytes leave that much, and what Ice keeps beside it, over what was
    // measured), while nothing it handed over is running: a request of a few hundred bytes, a
    // heartbeat, needs no room in the budget, even from a stranger, however many other strangers
    // hold their share of it.
    static constexpr std::int64_t CoveredMessageBytes = std::int64_t(4) << 10;
    // The connections one address may keep open at most (fewer when the descriptor limit leaves
    // less): 64 of the engine's transfers at once (four connections each), or 25 browsers (ten
    // each) behind one address.
    static constexpr int DefaultConnectionsPerAddress = 256;

    std::int64_t heldBytes = DefaultHeldBytes;
    std::int64_t serverBytes = DefaultServerBytes;
    std::int64_t strangerBytes = DefaultStrangerBytes;
    std::int64_t strangerRoomBytes = DefaultStrangerRoomBytes;
    std::int64_t cuttingBytes = DefaultCuttingBytes;
    std::int64_t overdraftBytes = DefaultOverdraftBytes;
    std::int64_t workRoomBytes = DefaultWorkRoomBytes;
    std::int64_t tableBytes = DefaultTableBytes;
    std::int64_t waitingCallBytes = DefaultWaitingCallBytes;
    int waitingCallMs = DefaultWaitingCallMs;
    int roomWaitMs = DefaultRoomWaitMs;
    // The largest message the server's Ice takes (Ice.MessageSizeMax): what a message's header
    // may make Ice reserve, charged from the header on.
    std::int64_t messageBytes = std::int64_t(1) << 20;
    // The idle bound in seconds: how long a message may take to arrive, header included, and a
    // TLS handshake to end, and how long a connection may stay idle (nothing read or written,
    // nothing of it running, under way or waiting) before it is closed.
    int idleSeconds = 10;
    // The adapter whose connections are bounded; empty: every adapter. TLS handshakes are counted
    // on every adapter of the server, since whoever makes them is a stranger until they end.
    std::string adapterName;
    // Above 0: the connections to adapterName live no longer than this, whatever their peers do.
    int lifetimeSeconds = 0;
    // The threads that dispatch the server's calls at most (Ice.ThreadPool.Server.SizeMax): each
    // call may open a descriptor of its own (a file it reads or writes), kept aside from those of
    // the connections.
    int dispatchThreads = 1;
    // The connections kept open at most, from one address and in all; 0: from the process's
    // descriptor limit when the bounds are made (ZuConnectionCaps).
    int connectionsPerAddress = 0;
    int connections = 0;
    // The accept queue of each listening socket (Ice.TCP.Backlog); 0: ZuConnectionCaps::acceptQueue.
    int acceptQueue = 0;
};

} // namespace zuicebounds
