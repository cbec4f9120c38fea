#include "BlockFeed.h"

#include "IFileClient.h"
#include "IReadAheadSource.h"
#include "ReadWindow.h"
#include "ThreadData.h"
#include "ThreadedBlockFeed.h"

namespace zuft {

BlockFeed::BlockFeed(IIODevice &source, std::shared_ptr<File> file, long blockSize)
    : _source(source), _file(std::move(file)), _blockSize(blockSize),
      _ahead(dynamic_cast<IReadAheadSource *>(&source))
{
}

BlockFeed::~BlockFeed()
{
    if (_ahead)
        _ahead->EndReadAhead();
}

std::unique_ptr<BlockFeed> BlockFeed::For(IIODevice &source, std::shared_ptr<File> file,
                                          long blockSize)
{
    // One Ice client serves several threads at once: each helper makes its own call.
    if (dynamic_cast<IFileClient *>(&source))
        return std::make_unique<ThreadedBlockFeed>(source, std::move(file), blockSize,
                                                   ThreadData::ClientTimeoutMs);
    return std::make_unique<BlockFeed>(source, std::move(file), blockSize);
}

std::shared_ptr<Buffer> BlockFeed::Read(std::int64_t offset)
{
    return _source.Read(offset, _blockSize, _file);
}

void BlockFeed::ReadAhead(std::int64_t next, std::int64_t, std::int64_t total)
{
    if (_ahead && next < total)
        _ahead->ReadAhead(next, _blockSize, _file, ReadWindow::MaxBlocks);
}

void BlockFeed::Discard()
{
    if (_ahead)
        _ahead->EndReadAhead();
}

} // namespace zuft
