#pragma once

#include "zufiletransferex_global.h"

#include <chrono>
#include <cstdint>

namespace zuft {

// How many blocks a transfer keeps held or in flight, sized by the link as TCP sizes its window:
// as much as the link (and the source's own pace) carries, found by measuring, never more than
// the bound of bytes in flight allows (maxBlocks).
//
// The rate is measured per round: a round lasts until as many blocks have arrived as the window
// held when it began (one round trip once the window is full), and its rate is the bytes that
// arrived in it over its length.
// - Growing: the window starts at one block. The first block's time sets it to MinHeldBlocks,
//   or to fewer where that many blocks, arriving one after another at the first block's pace,
//   would not each be within a tenth of the time-out (a long slow link keeps one block). It grows
//   by GrowthPerBlock blocks with every block that arrives within a tenth of its time-out, so it
//   triples every round trip (TCP's slow start doubles), as long as the rate keeps rising (before
//   the first round has measured it, as long as blocks wait at most twice as long as the first):
//   after a round whose rate is not a quarter above the best rate seen it waits, and three such
//   rounds in a row end the growth. A round measures the blocks the window held a round before,
//   so by then the window has overshot: it holds twice the window that round measured, but at
//   least MinHeldBlocks, and never more than it had grown to. Where the link holds less than a
//   block (loopback, a local network) rounds last too little to tell a rise from the noise of the
//   machine's scheduling, and a source that serves reads in parallel (an Ice file server's
//   threads) or a disk read ahead still needs a pipeline that deep.
// - Holding: every ProbeRounds rounds the window doubles once for a round; it keeps the larger
//   size (and grows again) only when that round's rate rose by a quarter, else it goes back.
// - Shrinking: a block that took more than a fifth of the time-out of its request halves the
//   window, once for the blocks asked for before (as TCP halves once per loss, not per packet
//   lost), and a request that failed or ran out of time brings it back to one block and to
//   growing. A window of one is the one-block copy, so a link on which every block takes long is
//   served exactly as before, and no block comes near its time-out because of the window.
class ZUFILETRANSFEREX_EXPORT ReadWindow
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int ProbeRounds = 8;
    static constexpr int MinHeldBlocks = 16;
    static constexpr int GrowthPerBlock = 2;

    // limitMs: the time-out of one request (0 or less: none); maxBlocks: the most blocks the
    // bound of bytes in flight allows (at least one).
    ReadWindow(int limitMs, int maxBlocks);

    int Size() const { return _size; }
    int Max() const { return _maxBlocks; }
    bool Growing() const { return _phase == Phase::Growing; }

    // A new bound of blocks (at least one); a larger window shrinks to it.
    void SetMax(int maxBlocks);

    // The largest window a bound of boundBytes allows for blocks of blockBytes: at least one.
    static int BlocksWithin(std::int64_t boundBytes, std::int64_t blockBytes);

    // One block of bytes asked for at sent arrived at arrived.
    void Arrived(std::int64_t bytes, Clock::time_point sent, Clock::time_point arrived);
    // A request failed or ran out of time.
    void Failed();

private:
    enum class Phase { Growing, Holding, Probing };

    void endRound(double rate);
    void startRound(Clock::time_point now);
    void resize(int blocks);

    const int _limitMs;
    int _maxBlocks;
    int _size = 1;
    // The first block's time, which starts the window.
    bool _firstMeasured = false;
    Clock::duration _firstTook{};
    Phase _phase = Phase::Growing;
    // The best rate seen while growing, in bytes per second; the rate before a probe.
    double _best = 0;
    double _beforeProbe = 0;
    int _sizeBeforeProbe = 1;
    // The window whose blocks the round that set the best rate measured: the round before it.
    int _sizeAtBest = 1;
    // When the window was last halved for a slow block: only blocks asked for since count.
    bool _shrunk = false;
    Clock::time_point _shrunkAt;
    int _flatRounds = 0;
    int _heldRounds = 0;
    // The round under way: its start (none until the first block arrives), blocks and bytes.
    bool _started = false;
    Clock::time_point _roundStart;
    int _roundBlocks = 0;
    int _roundLength = 1;
    int _previousRoundLength = 1;
    std::int64_t _roundBytes = 0;
};

} // namespace zuft
