/*
 * Copies one file block by block and turns every way out, exceptions included, into an ended
 * thread. The offset done is at once the number of bytes the destination holds and the place of
 * the next read, so both sides stay in step after short blocks and resynchronisation. The last
 * block and fail both end the thread before they report, and fail is silent on an ended thread, so
 * a transfer gives at most one final report.
 */
#include "FileTransferThreadBase.h"

#include "BlockFeed.h"

#include "ZuException.h"
#include "ZuLog.h"

namespace zuft {

namespace {

bool Readable(const std::shared_ptr<Buffer> &buffer)
{
    return buffer && buffer->result == ResultOk;
}

} // namespace

FileTransferThreadBase::FileTransferThreadBase(std::shared_ptr<File> file,
                                               IFileTransListener *listener, long blockSize)
    : _listener(listener), _file(std::move(file)), _blockSize(blockSize)
{
}

FileTransferThreadBase::~FileTransferThreadBase() = default;

void FileTransferThreadBase::SetStallLimit(int passes, int pauseMs)
{
    _stallPasses = passes;
    _stallPauseMs = pauseMs;
}

void FileTransferThreadBase::SetInFlightBound(std::int64_t bytes)
{
    _inFlightBound = bytes;
}

std::int64_t FileTransferThreadBase::InFlightBound() const
{
    return _inFlightBound;
}

bool FileTransferThreadBase::StartTransfer(Priority priority)
{
    start(priority);
    // A short copy may be over before this check, so a finished thread counts as started too.
    if (isRunning() || isFinished())
        return true;
    fail("the transfer's thread could not be started");
    return false;
}

void FileTransferThreadBase::Transfer(IIODevice &source, IIODevice &destination)
{
    const auto work = std::make_shared<File>(*_file);
    const bool begun = destination.IsBeginWrite(work);
    std::int64_t done = begun ? destination.GetWritedSize(work) : 0;
    if (_IsEnd())
        return;
    // Destroyed on every way out: no read of the source outlives the copy.
    const std::unique_ptr<BlockFeed> feed = BlockFeed::For(source, work, _blockSize, _inFlightBound);
    std::shared_ptr<Buffer> buffer = feed->Read(done);
    if (!Readable(buffer))
        return fail("the source cannot be read");
    if (work->verify.empty())
        work->verify = buffer->text;
    // Without any verify text a begun write cannot be matched to the source. With 300 bytes stored
    // and no text, the block read at 300 is dropped and the copy reads again from 0.
    const bool resume = begun && !work->verify.empty();
    if (!resume && done != 0) {
        done = 0;
        buffer = feed->Read(done);
        if (!Readable(buffer))
            return fail("the source cannot be read");
    }
    const std::string sourceText = buffer->text;
    // A size of 0 in the record means not known yet, and the source's total is taken instead.
    if (work->size == 0)
        work->size = buffer->total;
    else if (work->size != buffer->total)
        return fail("the file's size differs from the source's");
    if (resume && done > work->size) {
        destination.RemoveWrite(work);
        return fail("the destination holds more than the source");
    }
    if (!resume && !destination.BeginWrite(work))
        return fail("the destination does not begin the write");

    int idlePasses = 0;
    // The length of a full block, learned from the first block that does not end the file: the
    // reads ahead go to the offsets such blocks lead to, and only such a block (or the last one)
    // lets them stand.
    std::int64_t stride = 0;
    for (;;) {
        const std::int64_t length = std::int64_t(buffer->data.size());
        if (buffer->total != work->size || buffer->text != sourceText) {
            destination.RemoveWrite(work);
            return fail("the source changed during the transfer");
        }
        if (buffer->offset != done || done + length > buffer->total)
            return fail("the source answered another range");
        // Also true for an empty block at the end: an empty file (0 + 0 == 0), or a resumed one
        // already stored in full, still gets one empty write and then its finished report.
        const bool last = done + length == buffer->total;
        if (stride == 0 && !last && length > 0)
            stride = length;
        // With a total of 250 and blocks of 100, the first block sets the stride to 100, the
        // second is full, and the 50 bytes at 200 are the last. A short block of 60 at offset 100
        // moves the next read to 160, so the one asked for at 200 no longer fits.
        const bool fullBlock = !last && length == stride;
        if (!fullBlock)
            feed->Discard();
        if (length == 0 && !last) {
#if defined(ZU_UPDATER_BUILD)
            return fail("the source answered an empty block before the end");
#else
            // With the default limit 20 idle passes in a row are borne and the 21st fails. Offset
            // mismatches count here too, and only a stored block sets the count back to 0.
            if (++idlePasses > _stallPasses)
                return fail("the source keeps answering empty blocks before the end");
            _Sleep(_stallPauseMs, [] { return false; });
#endif
        } else {
            const auto package = std::make_shared<Package>(*work, done, std::move(buffer->data));
            const Result result = destination.Write(package);
            // Unless the destination kept the block, its buffer serves a later read.
            if (package.use_count() == 1)
                feed->Recycle(std::move(package->data));
            if (result == ResultOk) {
                done += length;
                idlePasses = 0;
                report(buffer->total, done, false, false);
                if (last) {
                    _End();
                    report(done, done, true, false);
                    return;
                }
                // No new read once the copy is to stop.
                if (fullBlock && !_IsEnd())
                    feed->ReadAhead(done, stride, buffer->total);
            } else if (result == ResultOffsetMismatch) {
                feed->Discard();
                // The destination's own count decides where to go on: if it holds 200 when 300 was
                // offered, the next read is at 200.
                done = destination.GetWritedSize(work);
                if (++idlePasses > _stallPasses)
                    return fail("the destination stores nothing");
            } else {
                // Unlike a failed read or a stall, a refusal removes the partial data, so the next
                // run cannot resume it.
                destination.RemoveWrite(work);
                return fail("the destination refused a block");
            }
        }
        if (_IsEnd())
            return;
        buffer = feed->Read(done);
        if (!Readable(buffer))
            return fail("the source cannot be read");
    }
}

void FileTransferThreadBase::runGuarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (const ZuException &e) {
        // The text goes out while the thread is not yet ended by this failure; fail then ends it
        // and reports.
        onException(e.message());
        fail(e.message().isEmpty() ? "input or output failed" : e.what());
    } catch (const std::exception &e) {
        fail(e.what());
    } catch (...) {
        fail("unknown exception");
    }
    if (!_IsEnd())
        _End();
}

void FileTransferThreadBase::fail(const char *reason)
{
    if (_IsEnd())
        return;
    ZU_LOG(zulog::KindError, "transfer of %s failed: %s", _file->path.c_str(), reason);
    // Ended before the report, so a later call of fail returns at its first check.
    _End();
    report(0, 0, false, true);
}

void FileTransferThreadBase::onException(const QString &)
{
}

void FileTransferThreadBase::report(std::int64_t total, std::int64_t done, bool finished,
                                     bool failed)
{
    if (!_listener)
        return;
    // An exception from the listener costs only that report: the copy goes on, and a finished
    // transfer does not turn into a failed one.
    try {
        _listener->OnFileTransferDummy(_file, total, done, finished, failed);
    } catch (...) {
        ZU_LOG(zulog::KindError, "the listener of %s threw", _file->path.c_str());
    }
}

} // namespace zuft
