#pragma once

#include "IFileTransListener.h"
#include "IIODevice.h"
#include "ZuIAutoReleaseThread.h"
#include "zufiletransferex_global.h"

#include <QString>

#include <functional>
#include <memory>

namespace zuft {

// A thread that copies one file from a source device to a destination device, block by block,
// resuming a write that an earlier run left half done, and reports to its listener (see
// IFileTransListener), which it owns. It deletes itself when finished (ZuIAutoReleaseThread).
//
// The copy (Transfer) works on its own copy of the file record: the caller's record is shared and
// may be run again (the task manager does), so the size and verify text learned here never go
// into it. Reports carry the caller's record.
// - The first block is read before anything is begun at the destination, from the destination's
//   stored size when it holds a begun write, else from 0.
// - The verify text is the caller's, or else the source's own check text from that first read
//   (the MD5 of a disk or Ice source, the validator of an HTTP one). A begun write is resumed only
//   under a verify text; with none at all the copy starts again from scratch. A resumed write
//   whose verify text no longer matches is refused by the destination: the write is removed and
//   the transfer fails, so the next run starts from scratch. No resume ever joins two versions.
// - A record size that differs from the source's total, a source whose total or check text
//   changes during the copy (the write is removed), an answer for another offset or past the
//   total, a failed read, or a refused write ends the copy with a failure report.
// - A source that answers empty blocks before the end, or a destination that keeps asking to
//   resynchronise without storing anything, fails after a bounded number of passes. In the
//   updater build an empty block before the end fails at once.
// - The copy stops at the next block boundary once the thread is asked to end (its own flag or
//   the shared force-end flag), without a final report; the partial data stays for a resume.
// - Blocks in flight (BlockFeed): after the first block, read alone, the source is read ahead at
//   the offsets full blocks lead to, never past the total, as many as the link carries
//   (ReadWindow) and never more bytes than the in-flight bound; the blocks are written strictly
//   in order. Any answer other than the expected full block (short, empty, failed, for another
//   offset) or a write's offset mismatch first discards every block read after it, then is dealt
//   with as above. Before the thread ends (run mutex still held) the reads in flight are waited
//   for, each at most one time-out, and their blocks forgotten: a resume starts at the last block
//   written.
// No exception leaves the thread: each one ends the copy with a failure report.
class ZUFILETRANSFEREX_EXPORT FileTransferThreadBase : public ZuIAutoReleaseThread
{
    Q_OBJECT

public:
    static constexpr int DefaultStallPasses = 20;
    static constexpr int DefaultStallPauseMs = 100;
    // The bytes of blocks read ahead that one transfer may hold or have asked for.
    static constexpr std::int64_t DefaultInFlightBound = 16 * 1024 * 1024;

    // file is shared with the caller; listener (may be null) is owned from here on.
    FileTransferThreadBase(std::shared_ptr<File> file, IFileTransListener *listener,
                           long blockSize);
    ~FileTransferThreadBase() override;

    // Passes without progress before the copy fails, and the pause after each empty block.
    // Set before the thread starts.
    void SetStallLimit(int passes, int pauseMs);
    // The bound of bytes in flight (at least one block is always read). Set before the thread
    // starts.
    void SetInFlightBound(std::int64_t bytes);
    std::int64_t InFlightBound() const;

    // Starts the thread. When the system cannot make it, the transfer fails at once (one
    // failure report) and the answer is false: the object never ran and will not delete
    // itself, so its caller deletes it.
    bool StartTransfer(Priority priority = InheritPriority);

protected:
    // The copy loop. Ends the thread on every path.
    void Transfer(IIODevice &source, IIODevice &destination);
    // Runs body; any exception it throws ends the thread with a failure report. The thread is
    // ended afterwards in any case.
    void runGuarded(const std::function<void()> &body);
    // Ends the thread and reports failure, unless it was ended from outside (then nothing).
    void fail(const char *reason);
    // Hears the text of an exception of the ZuException family before its failure report.
    virtual void onException(const QString &text);

private:
    void report(std::int64_t total, std::int64_t done, bool finished, bool failed);

    std::unique_ptr<IFileTransListener> _listener;
    const std::shared_ptr<File> _file;
    const long _blockSize;
    int _stallPasses = DefaultStallPasses;
    int _stallPauseMs = DefaultStallPauseMs;
    std::int64_t _inFlightBound = DefaultInFlightBound;
};

} // namespace zuft
