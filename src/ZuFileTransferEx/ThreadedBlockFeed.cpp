/*
 * Reads a file's blocks through helper threads, so several calls to the source run at once while
 * the caller gets blocks in order. ReadAhead queues slots, helpers fill them, and Read takes the
 * front one, or discards the queue and reads directly when the offset differs. One mutex guards
 * the queue and the slot states, and is released during calls to the source. Measured times go to
 * the window, which bounds the queue.
 */
#include "ThreadedBlockFeed.h"

#include <QElapsedTimer>

#include <algorithm>

namespace zuft {

ThreadedBlockFeed::ThreadedBlockFeed(IIODevice &source, std::shared_ptr<File> file,
                                     long blockSize, int timeoutMs)
    : BlockFeed(source, std::move(file), blockSize), _window(timeoutMs)
{
}

ThreadedBlockFeed::~ThreadedBlockFeed()
{
    {
        std::unique_lock<std::mutex> lock(_mutex);
        discardLocked(lock);
        // Set under the mutex so that a helper between testing the condition and sleeping cannot
        // miss the wake-up. The joins need the mutex released, as helpers take it again to leave.
        _stopping = true;
    }
    _work.notify_all();
    for (std::thread &helper : _helpers)
        helper.join();
}

std::shared_ptr<Buffer> ThreadedBlockFeed::Read(std::int64_t offset)
{
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (!_slots.empty() && _slots.front()->offset == offset) {
            const std::shared_ptr<Slot> slot = _slots.front();
            // The slot stays at the front during the wait, and is popped before an error is
            // rethrown, so a failed read is not delivered twice.
            _done.wait(lock, [&slot] { return slot->state == Slot::Done; });
            _slots.pop_front();
            if (slot->error)
                std::rethrow_exception(slot->error);
            _window.Arrived(slot->elapsedMs);
            return slot->buffer;
        }
        discardLocked(lock);
    }
    return readNow(offset);
}

void ThreadedBlockFeed::ReadAhead(std::int64_t next, std::int64_t stride, std::int64_t total)
{
    if (stride <= 0)
        return;
    std::unique_lock<std::mutex> lock(_mutex);
    if (!_slots.empty() && _slots.front()->offset != next)
        discardLocked(lock);
    // Continues after the last queued block: with blocks at 100 and 200 queued, a stride of 100, a
    // window of 4 and a total of 350, only 300 is added.
    std::int64_t offset = _slots.empty() ? next : _slots.back()->offset + stride;
    while (int(_slots.size()) < _window.Size() && offset < total) {
        _slots.push_back(std::make_shared<Slot>(offset));
        offset += stride;
    }
    // As many helpers as blocks in flight, made as the window grows.
    while (_helpers.size() < _slots.size())
        _helpers.emplace_back([this] { helperLoop(); });
    lock.unlock();
    _work.notify_all();
}

void ThreadedBlockFeed::Discard()
{
    std::unique_lock<std::mutex> lock(_mutex);
    discardLocked(lock);
}

void ThreadedBlockFeed::helperLoop()
{
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        std::shared_ptr<Slot> slot;
        _work.wait(lock, [this, &slot] {
            if (_stopping)
                return true;
            const auto waiting = std::find_if(_slots.cbegin(), _slots.cend(), [](const auto &s) {
                return s->state == Slot::Waiting;
            });
            if (waiting != _slots.cend())
                slot = *waiting;
            return slot != nullptr;
        });
        if (_stopping)
            return;
        // Marked under the mutex, so no other helper picks this slot and discardLocked knows to
        // wait for it.
        slot->state = Slot::Reading;
        lock.unlock();
        QElapsedTimer clock;
        clock.start();
        std::shared_ptr<Buffer> buffer;
        std::exception_ptr error;
        try {
            buffer = _source.Read(slot->offset, _blockSize, _file);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        slot->buffer = std::move(buffer);
        slot->error = error;
        slot->elapsedMs = clock.elapsed();
        slot->state = Slot::Done;
        _done.notify_all();
    }
}

std::shared_ptr<Buffer> ThreadedBlockFeed::readNow(std::int64_t offset)
{
    QElapsedTimer clock;
    clock.start();
    std::shared_ptr<Buffer> buffer = _source.Read(offset, _blockSize, _file);
    _window.Arrived(clock.elapsed());
    return buffer;
}

void ThreadedBlockFeed::discardLocked(std::unique_lock<std::mutex> &lock)
{
    // Reads not begun are dropped; those under way are waited for (each ends within the
    // client's time-out), so no read of this transfer outlives it.
    std::vector<std::shared_ptr<Slot>> reading;
    for (const std::shared_ptr<Slot> &slot : _slots) {
        if (slot->state == Slot::Reading)
            reading.push_back(slot);
    }
    // Cleared before waiting, because the wait releases the mutex and a helper could otherwise
    // start a dropped slot. The copied pointers keep the running ones reachable.
    _slots.clear();
    _done.wait(lock, [&reading] {
        return std::all_of(reading.cbegin(), reading.cend(),
                           [](const auto &slot) { return slot->state == Slot::Done; });
    });
}

} // namespace zuft
