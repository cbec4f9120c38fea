#pragma once

#include "IAsyncReader.h"
#include "IIODevice.h"
#include "ZuCallThread.h"

namespace zuft {

class DiskFileDevice;

// Lets a disk source keep reads under way while the copy loop writes: one helper thread
// (ZuCallThread) calls the device's Read for each read asked, in the order asked, and hands its
// answer on. The thread is made with the first read and ends with the object; a read still asked
// then is answered with a failure (the copy loop waits for its reads before it lets the source
// go). Buffers handed back go to the device's own pool.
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
    DiskFileDevice &_source;
    ZuCallThread _reads;
};

} // namespace zuft
