#pragma once

#include "File.h"
#include "zufiletransferex_global.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zuft {

// A source device that can fetch the following blocks of a file ahead of the Reads that will ask
// for them (the HTTP device: several ranged GETs at once). Not an IIODevice operation: the copy
// loop of a transfer finds it on its source; other callers read one block at a time as before.
// Both operations act on the calling thread's reads.
class ZUFILETRANSFEREX_EXPORT IReadAheadSource
{
public:
    IReadAheadSource() = default;
    IReadAheadSource(const IReadAheadSource &) = default;
    IReadAheadSource &operator=(const IReadAheadSource &) = default;
    virtual ~IReadAheadSource();

    // Starts fetching the blocks from offset on, each as a Read(offset, length, file) would ask
    // for it and at the offset a compliant source answers next, never past the file's end: as
    // many as the window allows (ReadWindow, at most maxBlocks). A Read of the first of them
    // takes its answer; a Read of any other offset first discards them all.
    virtual void ReadAhead(std::int64_t offset, std::int64_t length,
                           const std::shared_ptr<File> &file, int maxBlocks) = 0;
    // Waits for the blocks still in flight (each at most its time-out) and forgets them.
    virtual void EndReadAhead() = 0;
    // Hands back the bytes of a block that was read and written, for later reads to reuse, the
    // source keeping at most keepAtMost buffers (BlockPool::Give); by default they are let go.
    virtual void Recycle(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost);
};

} // namespace zuft
