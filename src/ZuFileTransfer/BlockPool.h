#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zuft {

// Byte buffers of blocks already written, kept for the next blocks read: a transfer then neither
// allocates nor clears nor faults in a fresh buffer of 100 KiB for every block. A buffer comes
// back with its old size and bytes, so sizing it again within that size costs nothing.
//
// A transfer lets the pool keep as many buffers as its window may hold: buffers are only made
// when the pool is empty, so the buffers of one transfer, in flight, being written or kept, never
// outnumber its window by more than the two it reads and writes itself. Once it is over, what it
// left beyond Idle buffers is let go. Thread-safe.
class BlockPool
{
public:
    static constexpr std::size_t Idle = 16;

    // A kept buffer, or an empty one.
    std::vector<std::uint8_t> Take()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_kept.empty())
            return {};
        std::vector<std::uint8_t> bytes = std::move(_kept.back());
        _kept.pop_back();
        return bytes;
    }

    // Keeps bytes for a later Take while fewer than keepAtMost are kept, lets it go otherwise;
    // and lets go of what is kept beyond keepAtMost (empty bytes only do that).
    void Give(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost)
    {
        std::vector<std::vector<std::uint8_t>> dropped;
        std::lock_guard<std::mutex> lock(_mutex);
        while (_kept.size() > keepAtMost) {
            dropped.push_back(std::move(_kept.back()));
            _kept.pop_back();
        }
        if (bytes.capacity() > 0 && _kept.size() < keepAtMost)
            _kept.push_back(std::move(bytes));
    }

private:
    std::mutex _mutex;
    std::vector<std::vector<std::uint8_t>> _kept;
};

} // namespace zuft
