#pragma once

#include "BlockFeed.h"
#include "IAsyncReader.h"
#include "ReadWindow.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace zuft {

// The blocks of a source that keeps several reads under way at once (IAsyncReader: the Ice file
// client by asynchronous invocation, or a disk source through its ReadAheadThread). The reads
// ahead are sent as the window allows (ReadWindow, against the time-out of one read and the
// bound of bytes in flight) and the copy loop takes their answers in order, waiting only when the
// next one has not arrived yet. A read that failed is reported only when its block's turn comes,
// as if it had been read then. A first read that waited for its connection is timed from when
// the connection was up (IAsyncReader::ConnectedAt). Discarding (and destroying the feed) waits
// for every read under way, each at most its time-out, and forgets their answers.
class AsyncBlockFeed : public BlockFeed
{
public:
    // reader is source's asynchronous side; both outlive the feed.
    AsyncBlockFeed(IIODevice &source, IAsyncReader &reader, std::shared_ptr<File> file,
                   long blockSize, int timeoutMs, int maxBlocks);
    // The same with a reader of the feed's own (a ReadAheadThread over source).
    AsyncBlockFeed(IIODevice &source, std::unique_ptr<IAsyncReader> reader,
                   std::shared_ptr<File> file, long blockSize, int timeoutMs, int maxBlocks);
    ~AsyncBlockFeed() override;

    std::shared_ptr<Buffer> Read(std::int64_t offset) override;
    void ReadAhead(std::int64_t next, std::int64_t stride, std::int64_t total) override;
    void Discard() override;

    int WindowSize() const { return _window.Size(); }

protected:
    void recycle(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost) override;

private:
    using Clock = ReadWindow::Clock;

    struct Slot
    {
        explicit Slot(std::int64_t at) : offset(at) {}

        const std::int64_t offset;
        Clock::time_point sent;
        // Set under the state's mutex when the answer arrives.
        bool done = false;
        Clock::time_point arrived;
        std::shared_ptr<Buffer> buffer;
        std::exception_ptr error;
    };
    // What the answers reach, on the reader's threads; they hold it, so it outlives the feed.
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        int underWay = 0;
    };

    // Reads on the calling thread, timing the read for the window.
    std::shared_ptr<Buffer> readNow(std::int64_t offset);
    void discardLocked(std::unique_lock<std::mutex> &lock);

    // Goes after every read under way has been answered (the destructor waits for them).
    const std::unique_ptr<IAsyncReader> _ownReader;
    IAsyncReader &_reader;
    const std::shared_ptr<State> _state;
    // The reads ahead, in the order of their offsets; touched by the copy loop's thread only.
    std::deque<std::shared_ptr<Slot>> _slots;
    ReadWindow _window;
};

} // namespace zuft
