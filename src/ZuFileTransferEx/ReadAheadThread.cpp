/*
 * Queues each read on a helper thread and passes the outcome to its callback, either a buffer or
 * an exception.
 */
#include "ReadAheadThread.h"

#include "DiskFileDevice.h"

#include <stdexcept>

namespace zuft {

ReadAheadThread::ReadAheadThread(DiskFileDevice &source) : _source(source)
{
}

void ReadAheadThread::Recycle(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost)
{
    _source.Recycle(std::move(bytes), keepAtMost);
}

ReadAheadThread::~ReadAheadThread() = default;

void ReadAheadThread::ReadAsync(std::int64_t offset, std::int64_t length,
                                const std::shared_ptr<File> &file, Done done)
{
    _reads.Post([this, offset, length, file, done = std::move(done)](bool run) {
        // A read dropped without running still calls done, so whoever waits for it gets an answer.
        if (!run)
            return done(nullptr, std::make_exception_ptr(std::runtime_error("the read was given up")));
        std::shared_ptr<Buffer> buffer;
        std::exception_ptr error;
        try {
            buffer = _source.Read(offset, length, file);
        } catch (...) {
            error = std::current_exception();
        }
        // Called outside the try block, so an exception thrown by done cannot make it run twice.
        done(std::move(buffer), error);
    });
}

} // namespace zuft
