#pragma once

#include "BlockFeed.h"
#include "ReadWindow.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zuft {

// The blocks of a source that serves several threads at once (an Ice file client): helper
// threads, as many as the window, each call the source's synchronous Read for one block ahead,
// and the copy loop takes their answers in order. The window follows how long each read takes
// against the client's time-out (ReadWindow). A read that failed or threw is reported only when
// its block's turn comes, as if it had been read then.
class ThreadedBlockFeed : public BlockFeed
{
public:
    ThreadedBlockFeed(IIODevice &source, std::shared_ptr<File> file, long blockSize, int timeoutMs);
    ~ThreadedBlockFeed() override;

    std::shared_ptr<Buffer> Read(std::int64_t offset) override;
    void ReadAhead(std::int64_t next, std::int64_t stride, std::int64_t total) override;
    void Discard() override;

private:
    struct Slot
    {
        enum State { Waiting, Reading, Done };

        explicit Slot(std::int64_t at) : offset(at) {}

        const std::int64_t offset;
        State state = Waiting;
        std::shared_ptr<Buffer> buffer;
        std::exception_ptr error;
        long long elapsedMs = 0;
    };

    void helperLoop();
    // Reads on the calling thread, timing the read for the window.
    std::shared_ptr<Buffer> readNow(std::int64_t offset);
    void discardLocked(std::unique_lock<std::mutex> &lock);

    std::mutex _mutex;
    std::condition_variable _work;
    std::condition_variable _done;
    // The reads ahead, in the order of their offsets.
    std::deque<std::shared_ptr<Slot>> _slots;
    std::vector<std::thread> _helpers;
    bool _stopping = false;
    ReadWindow _window;
};

} // namespace zuft
