#include "ReadAheadThread.h"

#include "DiskFileDevice.h"

namespace zuft {

ReadAheadThread::ReadAheadThread(DiskFileDevice &source) : _source(source)
{
}

void ReadAheadThread::Recycle(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost)
{
    _source.Recycle(std::move(bytes), keepAtMost);
}

ReadAheadThread::~ReadAheadThread()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _asked.notify_all();
    if (_thread.joinable())
        _thread.join();
}

void ReadAheadThread::ReadAsync(std::int64_t offset, std::int64_t length,
                                const std::shared_ptr<File> &file, Done done)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_thread.joinable()) {
            try {
                _thread = std::thread([this] { run(); });
            } catch (...) {
                // No thread: the read is answered here, with what it would have thrown.
                done(nullptr, std::current_exception());
                return;
            }
        }
        _requests.push_back(Request{offset, length, file, std::move(done)});
    }
    _asked.notify_one();
}

void ReadAheadThread::run()
{
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _asked.wait(lock, [this] { return _stopping || !_requests.empty(); });
        if (_requests.empty())
            return;
        Request request = std::move(_requests.front());
        _requests.pop_front();
        lock.unlock();
        std::shared_ptr<Buffer> buffer;
        std::exception_ptr error;
        try {
            buffer = _source.Read(request.offset, request.length, request.file);
        } catch (...) {
            error = std::current_exception();
        }
        request.done(std::move(buffer), error);
        lock.lock();
    }
}

} // namespace zuft
