#pragma once

#include "Buffer.h"
#include "File.h"
#include "IIODevice.h"

#include <cstdint>
#include <memory>

namespace zuft {

class IReadAheadSource;

// Where the copy loop of a transfer takes the blocks of its source from, strictly in order. This
// base reads a block when it is asked for, on the calling thread; a source that fetches ahead by
// itself (IReadAheadSource, the HTTP device) is asked to do so. A source that keeps reads under
// way by itself (IAsyncReader, the Ice file client) and a disk source (through a ReadAheadThread)
// get an AsyncBlockFeed instead.
//
// The reads ahead follow the link (ReadWindow) and never hold more than the bound of bytes in
// flight. Discarding (and destroying the feed) waits for the reads in flight, each at most one
// time-out, and forgets what they bring.
class BlockFeed
{
public:
    // The transfer's own copy of the file record; its size is known before reads go ahead.
    // maxBlocks: the most blocks the bound of bytes in flight allows.
    BlockFeed(IIODevice &source, std::shared_ptr<File> file, long blockSize, int maxBlocks = 1);
    virtual ~BlockFeed();
    BlockFeed(const BlockFeed &) = delete;
    BlockFeed &operator=(const BlockFeed &) = delete;

    // The feed that suits source, holding at most boundBytes of blocks read ahead.
    static std::unique_ptr<BlockFeed> For(IIODevice &source, std::shared_ptr<File> file,
                                          long blockSize, std::int64_t boundBytes);

    // The block at offset: the answer of a read ahead when offset is the next one, else read
    // now (after discarding the reads ahead). Throws what the source throws.
    virtual std::shared_ptr<Buffer> Read(std::int64_t offset);
    // The block before next was written and was a full one of stride bytes: keeps reads of
    // next, next + stride, ... (below total) in flight, as the window allows.
    virtual void ReadAhead(std::int64_t next, std::int64_t stride, std::int64_t total);
    // Waits for the reads in flight and forgets every block read ahead.
    virtual void Discard();
    // Hands back the bytes of a block written, for the next reads to reuse: the source keeps as
    // many as the window may hold, while the feed lives.
    virtual void Recycle(std::vector<std::uint8_t> &&bytes);

protected:
    // Hands bytes to the source, which keeps at most keepAtMost buffers.
    virtual void recycle(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost);

    IIODevice &_source;
    const std::shared_ptr<File> _file;
    const long _blockSize;

    const int _maxBlocks;

private:
    IReadAheadSource *const _ahead;
};

} // namespace zuft
