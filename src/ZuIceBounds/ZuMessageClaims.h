#pragma once

#include <cstdint>

namespace zuicebounds {

// What the header of a message the server's Ice has just read claims: its size.
//
// Ice reads a message's 14-byte header into a buffer of exactly that size, and tells its observer
// (ZuBoundedConnection::receivedBytes) on the same thread as soon as the read that completed it
// returns, before it reserves what the header claims. Ice's observer is told byte counts only, so
// this library sees the reads themselves: it defines recv (what Ice's TCP transport reads with)
// and SSL_read (what IceSSL reads the plain text with), which take the place of the C library's
// and OpenSSL's for the whole process and hand every call on to them unchanged. Each notes, for
// its thread, where in the caller's buffer the bytes it returned end; the header completed by that
// read is the 14 bytes before.
//
// A note is taken once, by the first observer call on the thread after the read: a note made by a
// read of anything else is forgotten by the observer call that follows that read, and one left by
// a read Ice tells no observer of is overwritten by the next read. So a header is only ever read
// from the buffer the read that completed it wrote into, while Ice still holds it; the note names
// the descriptor read, which the observer matches against its connection's own.
// Where the definitions do not take the place of the libraries' own (another object in the
// process defines them first), no note is made and Ice's reads are only counted: every header is
// then charged the largest message, as if it claimed that much.
class ZuMessageClaims
{
public:
    // Ice's protocol header: "IceP", protocol 1.0, encoding 1.0, message type, compression, size.
    static constexpr int HeaderBytes = 14;
    enum class Transport { Tcp, Tls };
    struct Header
    {
        // The size the header claims, header included; at least HeaderBytes.
        std::int64_t claim = 0;
        // Whether the message is compressed: Ice then makes the whole message again, as large as
        // its sender says, once it has read it.
        bool compressed = false;
    };

    // Whether the reads of transport are seen in this process.
    static bool watches(Transport transport);
    // The header the latest read of transport on this thread completed, when that read noted it
    // and it is an Ice header, and the descriptor it read from; false otherwise. Forgets the note
    // either way. The caller makes sure the descriptor is its connection's before it trusts the
    // header.
    static bool takeHeader(Transport transport, Header *header, int *descriptor);
    // Forgets this thread's note, whatever read made it.
    static void forget();
    // Reads an Ice header from its 14 bytes; false when they are none.
    static bool parse(const unsigned char *bytes, Header *header);
};

} // namespace zuicebounds
