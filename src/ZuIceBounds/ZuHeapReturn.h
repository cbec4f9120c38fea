#pragma once

#include <IceUtil/Time.h>

#include <cstdint>

namespace zuicebounds {

// Hands back to the system what the server's peers made it allocate beyond what it counts for
// them. The C library keeps what the server frees for its next allocations (each thread's heap
// keeps the largest messages it handled; below the top of a heap nothing is given back), so a
// crowd's messages would stay in the heaps, spread over as many heaps as threads read them, long
// after the crowd. Told now and then (by the sweep) what the server counts for its connections,
// it compares what the process holds beside that with what it held at its quietest, from the
// moment the bounds were made (before the server listened): once that has grown by PressureBytes,
// it trims the heaps (malloc_trim: every whole free page goes back), at most once every TrimMs.
// So the heaps follow what is counted, during a crowd and once it has gone.
// Made, it has the process's threads made from then on share one heap (M_ARENA_MAX 1). With a heap
// for each thread, what one of Ice's threads freed served none of the others: each heap kept the
// most its own thread had held at once, and a crowd whose messages went through every thread in
// turn grew the process by that many times its largest moment, faster than a trim could follow.
// Shared, what one thread frees serves the next: the heap grows only past the most the threads
// held together. The C library fixes its limit the first time more than eight threads want heaps
// of their own; a process that had got there before its bounds were made keeps eight for each
// core, so a server makes its bounds before it starts threads of its own (the suite's servers do).
// Nothing where the C library is not glibc.
class ZuHeapReturn
{
public:
    ZuHeapReturn();

    void consider(std::int64_t counted, const IceUtil::Time &now);

    static constexpr std::int64_t PressureBytes = std::int64_t(24) << 20;
    static constexpr int TrimMs = 500;

private:
    // What the process held beside what was counted, at its quietest; -1 when it cannot tell.
    std::int64_t m_quietest = -1;
    IceUtil::Time m_trimmed;
};

} // namespace zuicebounds
