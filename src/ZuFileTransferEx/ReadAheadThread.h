#pragma once

#include "IAsyncReader.h"
#include "IIODevice.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zuft {

class DiskFileDevice;

// Lets a disk source keep reads under way while the copy loop writes: one helper thread calls
// the device's Read for each read asked, in the order asked, and hands its answer on. The thread
// is made with the first read and ends with the object, after the reads still asked have been
// answered. Buffers handed back go to the device's own pool.
class ReadAheadThread : public IAsyncReader
{
public:
    // source outlives this object.
    explicit ReadAheadThread(DiskFileDevice &source);
    ~ReadAheadThread() override;
    ReadAheadThread(const ReadAheadThread &) = delete;
    ReadAheadThread &operator=(const ReadAheadThread &) = delete;

    void ReadAsync(std::int64_t offset, std::int64_t length, const std::shared_ptr<File> &file,
                   Done done) override;
    void Recycle(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost) override;

private:
    struct Request
    {
        std::int64_t offset;
        std::int64_t length;
        std::shared_ptr<File> file;
        Done done;
    };

    void run();

    DiskFileDevice &_source;
    std::mutex _mutex;
    std::condition_variable _asked;
    std::deque<Request> _requests;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace zuft
