#pragma once

#include "zuice_global.h"

#include <cstddef>
#include <deque>
#include <string>

// The bounded text of an Ice logger. Entries are kept whole, oldest first. Everything up to and
// including the entry that marks a server's start ("Ready to receive requests.") is kept for the
// logger's lifetime; after it (and before it, for a logger that never sees the mark) only the
// newest entries that fit in the tail limit stay, so a long-running server or a client that keeps
// failing cannot grow the text without bound. Not locked: the owner serialises the calls.
class ZUICE_EXPORT ZuLogText
{
public:
    static const std::size_t DefaultTailLimit = 1024 * 1024;

    explicit ZuLogText(std::size_t tailLimit = DefaultTailLimit);

    // Appends one entry (with its line end). With startMark, the text so far and this entry become
    // the kept head.
    void append(const std::string &entry, bool startMark);
    // The head followed by the entries of the tail.
    std::string text() const;

private:
    void trimTail();

    std::size_t m_tailLimit;
    std::string m_head;
    std::deque<std::string> m_tail;
    std::size_t m_tailSize = 0;
};
