#pragma once

#include <QMetaType>

namespace zuboundstest {

// The servers the bounds tests run, each in a child process of its own.
enum class Kind {
    // The farm server: its echo port (the router apart on the SSL port).
    Farm,
    // The server base with nothing added.
    Base,
    // The Ice file server over a disk device.
    File,
    // The translation server, translating every text into itself.
    Translation
};

// The idle bound of the farm server and of the server base, in seconds: the time-out of their
// endpoints too.
const int IdleBound = 2;
// The idle bound of the file and translation servers.
const int ServerIdleBound = 10;
const int PoolMax = 8;
// The file every read asks for, on the file server's device, and the most one read answers.
const char *const BigFile = "big.bin";
const int ReadAnswer = 512 * 1024;
// A header that claims a message of 1,000,000 bytes, the most Ice takes being 1 MiB.
const int HalfSentClaim = 1000000;
// What a server may come to hold above its idle level, whatever a crowd does, and what it must be
// back within once the crowd is gone.
const qint64 CrowdWithin = qint64(128) << 20;
const qint64 BackWithin = qint64(32) << 20;
// How long after a crowd leaves the server must be back within that.
const int BackWithinMs = 30000;

} // namespace zuboundstest

Q_DECLARE_METATYPE(zuboundstest::Kind)
