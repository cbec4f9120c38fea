#pragma once

#include "Buffer.h"
#include "File.h"
#include "zufiletransfer_global.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace zuft {

// A device that keeps several reads under way at once without a thread for each (the Ice file
// client, by asynchronous invocation). Not an IIODevice operation: the copy loop of a transfer
// finds it on its source; other callers read one block at a time as before.
class ZUFILETRANSFER_EXPORT IAsyncReader
{
public:
    // The answer of one read: the buffer Read would have returned, or what it would have thrown
    // (then buffer is null).
    using Done = std::function<void(std::shared_ptr<Buffer> buffer, std::exception_ptr error)>;

    IAsyncReader() = default;
    IAsyncReader(const IAsyncReader &) = default;
    IAsyncReader &operator=(const IAsyncReader &) = default;
    virtual ~IAsyncReader();

    using Clock = std::chrono::steady_clock;

    // The reads are about to start: a reader may set up what they need (connections) meanwhile.
    // Does nothing by default.
    virtual void Prepare();
    // When the connection that the first read goes over was up, as far as the reader knows
    // (Clock::time_point() when it does not): a first read that had to wait for it took the
    // set-up's round trips (a TLS handshake) besides the link's own.
    virtual Clock::time_point ConnectedAt() const;
    // Starts Read(offset, length, file) and returns at once. done is called exactly once, on a
    // thread of the device, or on the calling thread before ReadAsync returns when the read could
    // not even be sent; it must not block for long. Reads started one after another may be
    // answered in any order.
    virtual void ReadAsync(std::int64_t offset, std::int64_t length,
                           const std::shared_ptr<File> &file, Done done) = 0;
    // Hands back the bytes of a block that was read and written, for later reads to reuse, the
    // reader keeping at most keepAtMost buffers (BlockPool::Give); by default they are let go.
    virtual void Recycle(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost);
};

} // namespace zuft
