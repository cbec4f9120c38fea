/*
 * Feeds a copy loop with blocks that are read ahead of it. ReadAhead queues slots and sends their
 * reads up to the window's size, each answer fills its slot under the state's mutex, and Read
 * takes the front slot, waits for it and tells the window how the read went. An offset that is not
 * at the front empties the queue and is read directly. Read and ReadAhead belong on one thread,
 * because they touch _slots partly without the lock.
 */
#include "AsyncBlockFeed.h"

#include "BlockPool.h"

#include <vector>

namespace zuft {

AsyncBlockFeed::AsyncBlockFeed(IIODevice &source, IAsyncReader &reader, std::shared_ptr<File> file,
                               long blockSize, int timeoutMs, int maxBlocks)
    : BlockFeed(source, std::move(file), blockSize, maxBlocks), _reader(reader),
      _state(std::make_shared<State>()), _window(timeoutMs, maxBlocks)
{
    _reader.Prepare();
}

// _ownReader is declared before _reader and so is set first; _reader has to be bound through it,
// as the parameter is already empty by then.
AsyncBlockFeed::AsyncBlockFeed(IIODevice &source, std::unique_ptr<IAsyncReader> reader,
                               std::shared_ptr<File> file, long blockSize, int timeoutMs,
                               int maxBlocks)
    : BlockFeed(source, std::move(file), blockSize, maxBlocks), _ownReader(std::move(reader)),
      _reader(*_ownReader), _state(std::make_shared<State>()), _window(timeoutMs, maxBlocks)
{
}

AsyncBlockFeed::~AsyncBlockFeed()
{
    {
        // The inner scope gives the mutex back before Recycle, so the reader is not called with it
        // held.
        std::unique_lock<std::mutex> lock(_state->mutex);
        discardLocked(lock);
    }
    // The reader keeps no more than an idle number of this transfer's buffers.
    _reader.Recycle({}, BlockPool::Idle);
}

std::shared_ptr<Buffer> AsyncBlockFeed::Read(std::int64_t offset)
{
    std::unique_lock<std::mutex> lock(_state->mutex);
    // Only the front is compared: with 0, 100 and 200 queued, Read(100) drops all three and reads
    // 100 directly.
    if (_slots.empty() || _slots.front()->offset != offset) {
        discardLocked(lock);
        lock.unlock();
        return readNow(offset);
    }
    const std::shared_ptr<Slot> slot = std::move(_slots.front());
    _slots.pop_front();
    // All answers notify the same condition, and later blocks may arrive first, so the predicate
    // looks at this slot alone.
    _state->changed.wait(lock, [&slot] { return slot->done; });
    // The answer fills the slot before it sets done, under this lock, so the fields can be read
    // without it from here on.
    lock.unlock();
    if (slot->error) {
        _window.Failed();
        std::rethrow_exception(slot->error);
    }
    const std::int64_t bytes = slot->buffer ? std::int64_t(slot->buffer->data.size()) : 0;
    _window.Arrived(bytes, slot->sent, slot->arrived);
    return slot->buffer;
}

void AsyncBlockFeed::ReadAhead(std::int64_t next, std::int64_t stride, std::int64_t total)
{
    // With a stride of 0 the loop below would queue the same block until the window is full.
    if (stride <= 0)
        return;
    if (!_slots.empty() && _slots.front()->offset != next) {
        std::unique_lock<std::mutex> lock(_state->mutex);
        discardLocked(lock);
    }
    std::vector<std::shared_ptr<Slot>> sending;
    // Carries on behind the last queued block. With stride 100, a window of 4 and total 1000, a
    // call at 0 queues 0 to 300; after Read(0), a call at 100 finds three slots left and adds only
    // 400.
    std::int64_t offset = _slots.empty() ? next : _slots.back()->offset + stride;
    while (int(_slots.size()) < _window.Size() && offset < total) {
        sending.push_back(std::make_shared<Slot>(offset));
        _slots.push_back(sending.back());
        offset += stride;
    }
    if (sending.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        // Counted before the first send, because an answer that comes at once already takes its
        // read off the count.
        _state->underWay += int(sending.size());
    }
    // Sent without the lock: an answer may come on this very thread before ReadAsync returns.
    for (const std::shared_ptr<Slot> &slot : sending) {
        slot->sent = Clock::now();
        // The callback holds the state and the slot themselves, not the feed's queue, so an answer
        // to a discarded read still has a valid slot to write to.
        _reader.ReadAsync(slot->offset, _blockSize, _file,
                          [state = _state, slot](std::shared_ptr<Buffer> buffer, std::exception_ptr error) {
                              // Taken before the lock, so that waiting for the mutex does not
                              // count as transfer time.
                              const Clock::time_point now = Clock::now();
                              std::lock_guard<std::mutex> lock(state->mutex);
                              slot->buffer = std::move(buffer);
                              slot->error = error;
                              slot->arrived = now;
                              slot->done = true;
                              --state->underWay;
                              state->changed.notify_all();
                          });
    }
}

void AsyncBlockFeed::Discard()
{
    std::unique_lock<std::mutex> lock(_state->mutex);
    discardLocked(lock);
}

void AsyncBlockFeed::recycle(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost)
{
    _reader.Recycle(std::move(bytes), keepAtMost);
}

std::shared_ptr<Buffer> AsyncBlockFeed::readNow(std::int64_t offset)
{
    Clock::time_point sent = Clock::now();
    std::shared_ptr<Buffer> buffer;
    try {
        buffer = _source.Read(offset, _blockSize, _file);
    } catch (...) {
        // A failed direct read is reported to the window just like a failed read ahead, then
        // passed on to the caller.
        _window.Failed();
        throw;
    }
    const Clock::time_point arrived = Clock::now();
    // A read that waited for its connection went out when the connection was up: the window
    // measures the link, not the set-up.
    const Clock::time_point connected = _reader.ConnectedAt();
    // If the read was sent at 0 ms, the connection came up at 300 and the answer arrived at 350,
    // the window is told 50 ms, not 350. A connection that was up before the read leaves sent as
    // it is.
    if (connected > sent && connected < arrived)
        sent = connected;
    _window.Arrived(buffer ? std::int64_t(buffer->data.size()) : 0, sent, arrived);
    return buffer;
}

void AsyncBlockFeed::discardLocked(std::unique_lock<std::mutex> &lock)
{
    // No read of this transfer outlives it: those under way are waited for (each ends within
    // the source's time-out) and their answers dropped.
    _slots.clear();
    // The wait gives up the mutex, which lets the callbacks in to lower underWay. The slots
    // cleared above live on in those callbacks until they have run.
    _state->changed.wait(lock, [this] { return _state->underWay == 0; });
}

} // namespace zuft
