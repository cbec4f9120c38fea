#include "BlockFeed.h"

#include "AsyncBlockFeed.h"
#include "BlockPool.h"
#include "DiskFileDevice.h"
#include "IReadAheadSource.h"
#include "ReadAheadThread.h"
#include "ReadWindow.h"
#include "ThreadData.h"

#include <algorithm>

namespace zuft {

BlockFeed::BlockFeed(IIODevice &source, std::shared_ptr<File> file, long blockSize, int maxBlocks)
    : _source(source), _file(std::move(file)), _blockSize(blockSize),
      _maxBlocks(std::max(1, maxBlocks)), _ahead(dynamic_cast<IReadAheadSource *>(&source))
{
}

BlockFeed::~BlockFeed()
{
    if (_ahead)
        _ahead->EndReadAhead();
    // The source keeps no more than an idle number of this transfer's buffers.
    recycle({}, BlockPool::Idle);
}

std::unique_ptr<BlockFeed> BlockFeed::For(IIODevice &source, std::shared_ptr<File> file,
                                          long blockSize, std::int64_t boundBytes)
{
    // A read ahead holds one block, and an HTTP block one byte more (its range includes both
    // ends).
    const int maxBlocks = ReadWindow::BlocksWithin(boundBytes, std::int64_t(blockSize) + 1);
    if (auto *reader = dynamic_cast<IAsyncReader *>(&source))
        return std::make_unique<AsyncBlockFeed>(source, *reader, std::move(file), blockSize,
                                                ThreadData::ClientTimeoutMs, maxBlocks);
    // The disk is read by a thread of its own while the copy loop writes.
    if (auto *disk = dynamic_cast<DiskFileDevice *>(&source))
        return std::make_unique<AsyncBlockFeed>(source, std::make_unique<ReadAheadThread>(*disk),
                                                std::move(file), blockSize, 0, maxBlocks);
    return std::make_unique<BlockFeed>(source, std::move(file), blockSize, maxBlocks);
}

std::shared_ptr<Buffer> BlockFeed::Read(std::int64_t offset)
{
    return _source.Read(offset, _blockSize, _file);
}

void BlockFeed::ReadAhead(std::int64_t next, std::int64_t, std::int64_t total)
{
    if (_ahead && next < total)
        _ahead->ReadAhead(next, _blockSize, _file, _maxBlocks);
}

void BlockFeed::Recycle(std::vector<std::uint8_t> &&bytes)
{
    recycle(std::move(bytes), std::size_t(_maxBlocks));
}

void BlockFeed::recycle(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost)
{
    if (_ahead)
        _ahead->Recycle(std::move(bytes), keepAtMost);
    else if (auto *disk = dynamic_cast<DiskFileDevice *>(&_source))
        disk->Recycle(std::move(bytes), keepAtMost);
}

void BlockFeed::Discard()
{
    if (_ahead)
        _ahead->EndReadAhead();
}

} // namespace zuft
