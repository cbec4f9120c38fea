#include "ReadWindow.h"

#include <algorithm>

namespace zuft {

namespace {

// A rate counts as risen when it is this much above the one it is compared with.
constexpr double Rise = 1.25;
constexpr int FlatRoundsToHold = 3;

} // namespace

ReadWindow::ReadWindow(int limitMs, int maxBlocks)
    : _limitMs(limitMs), _maxBlocks(std::max(1, maxBlocks))
{
}

void ReadWindow::SetMax(int maxBlocks)
{
    _maxBlocks = std::max(1, maxBlocks);
    resize(_size);
}

int ReadWindow::BlocksWithin(std::int64_t boundBytes, std::int64_t blockBytes)
{
    if (blockBytes <= 0)
        return 1;
    return int(std::clamp<std::int64_t>(boundBytes / blockBytes, 1, 1 << 20));
}

void ReadWindow::Arrived(std::int64_t bytes, Clock::time_point sent, Clock::time_point now)
{
    const Clock::duration took = now - sent;
    if (_limitMs > 0 && took * 5 > std::chrono::milliseconds(_limitMs)) {
        // Blocks asked for before the last halving were held back by the window it halved.
        if (_shrunk && sent < _shrunkAt)
            return;
        // The link holds blocks back: give it fewer, and measure again from here.
        _shrunk = true;
        _shrunkAt = now;
        resize(_size / 2);
        _phase = Phase::Holding;
        _heldRounds = 0;
        _flatRounds = 0;
        startRound(now);
        return;
    }
    if (!_firstMeasured) {
        // The first block of the transfer shows the round trip: start from the window the rule
        // holds at least once grown (MinHeldBlocks), or from fewer blocks when that many could
        // not arrive one after another at the first block's pace each within a tenth of its
        // time-out.
        _firstMeasured = true;
        _firstTook = took;
        if (_limitMs > 0 && _phase == Phase::Growing) {
            const double tookMs =
                std::max(1e-3, std::chrono::duration<double, std::milli>(took).count());
            const double fit = _limitMs / 10.0 / tookMs - 1;
            resize(int(std::min<double>(fit, MinHeldBlocks)));
        }
    }
    // Grows while the last round showed the rate rising, and while blocks arrive well inside
    // their time-out, so that no growth can keep a block waiting near it. Until a round has
    // measured the rate, only blocks that waited no longer than twice the first block did count:
    // a link that already queues the first window's blocks is not given more.
    if (_phase == Phase::Growing && _flatRounds == 0
        && (_limitMs <= 0 || took * 10 < std::chrono::milliseconds(_limitMs))
        && (_best > 0 || took <= 2 * _firstTook))
        resize(_size + GrowthPerBlock);
    if (!_started) {
        startRound(now);
        return;
    }
    _roundBytes += bytes;
    if (++_roundBlocks < _roundLength)
        return;
    const double seconds =
        std::max(1e-6, std::chrono::duration<double>(now - _roundStart).count());
    endRound(double(_roundBytes) / seconds);
    startRound(now);
}

void ReadWindow::Failed()
{
    resize(1);
    _phase = Phase::Growing;
    _best = 0;
    _flatRounds = 0;
    _started = false;
}

void ReadWindow::endRound(double rate)
{
    switch (_phase) {
    case Phase::Growing:
        if (rate >= _best * Rise) {
            _best = rate;
            _sizeAtBest = _previousRoundLength;
            _flatRounds = 0;
        } else if (++_flatRounds >= FlatRoundsToHold) {
            _phase = Phase::Holding;
            _heldRounds = 0;
            // A round measures what the window held a round before, and the window grew through
            // the rounds without a rise: it has overshot what the best round needed.
            resize(std::min(_size, std::max(MinHeldBlocks, 2 * _sizeAtBest)));
        }
        break;
    case Phase::Holding:
        if (++_heldRounds >= ProbeRounds && _size < _maxBlocks) {
            _phase = Phase::Probing;
            _beforeProbe = rate;
            _sizeBeforeProbe = _size;
            resize(_size * 2);
        }
        break;
    case Phase::Probing:
        if (rate >= _beforeProbe * Rise) {
            _phase = Phase::Growing;
            _best = rate;
            _sizeAtBest = _previousRoundLength;
            _flatRounds = 0;
        } else {
            _phase = Phase::Holding;
            _heldRounds = 0;
            resize(_sizeBeforeProbe);
        }
        break;
    }
}

void ReadWindow::startRound(Clock::time_point now)
{
    _started = true;
    _roundStart = now;
    _roundBlocks = 0;
    _roundBytes = 0;
    _previousRoundLength = _roundLength;
    _roundLength = _size;
}

void ReadWindow::resize(int blocks)
{
    _size = std::clamp(blocks, 1, _maxBlocks);
}

} // namespace zuft
