#pragma once

#include <algorithm>

namespace zuft {

// How many blocks a transfer keeps in flight, following the link: the window starts at one block,
// doubles (up to MaxBlocks) each time a block arrives well inside the time-out of its request
// (under a tenth of it), and falls back to one block when a block takes more than a fifth of it.
// A window of one is the one-block copy, so a link on which every block takes long is served
// exactly as before, and on a fast link no block comes near its time-out.
class ReadWindow
{
public:
    static constexpr int MaxBlocks = 8;

    // limitMs: the time-out of one request (0 or less: none, the window only grows).
    explicit ReadWindow(int limitMs, int maxBlocks = MaxBlocks)
        : _limitMs(limitMs), _maxBlocks(std::max(1, std::min(maxBlocks, MaxBlocks)))
    {
    }

    int Size() const { return _size; }
    int Max() const { return _maxBlocks; }

    // One block arrived elapsedMs after its request was sent.
    void Arrived(long long elapsedMs)
    {
        if (_limitMs > 0 && elapsedMs * 5 > _limitMs)
            _size = 1;
        else if (_limitMs <= 0 || elapsedMs * 10 < _limitMs)
            _size = std::min(_size * 2, _maxBlocks);
    }

private:
    const int _limitMs;
    const int _maxBlocks;
    int _size = 1;
};

} // namespace zuft
