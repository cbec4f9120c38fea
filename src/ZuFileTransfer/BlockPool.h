#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zuft {

// A few byte buffers of blocks already written, kept for the next blocks read: a transfer then
// neither allocates nor clears nor faults in a fresh buffer of 100 KiB for every block. A buffer
// comes back with its old size and bytes, so sizing it again within that size costs nothing.
// Thread-safe.
class BlockPool
{
public:
    static constexpr std::size_t MaxKept = 16;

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

    // Keeps bytes for a later Take when there is room; lets it go otherwise.
    void Give(std::vector<std::uint8_t> &&bytes)
    {
        if (bytes.capacity() == 0)
            return;
        std::vector<std::uint8_t> dropped;
        std::lock_guard<std::mutex> lock(_mutex);
        if (_kept.size() < MaxKept)
            _kept.push_back(std::move(bytes));
        else
            dropped = std::move(bytes);
    }

private:
    std::mutex _mutex;
    std::vector<std::vector<std::uint8_t>> _kept;
};

} // namespace zuft
