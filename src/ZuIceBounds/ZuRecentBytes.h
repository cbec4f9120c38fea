#pragma once

#include <IceUtil/Time.h>

#include <cstdint>

namespace zuicebounds {

// Bytes counted over the current window and the one before it: what a peer did lately, whatever
// it did long ago. Not locked: its owner's lock guards it.
class ZuRecentBytes
{
public:
    explicit ZuRecentBytes(int windowMs)
        : m_window(IceUtil::Time::milliSeconds(windowMs))
    {
    }

    // Moves the windows on to now, and counts bytes (when positive) in the current one.
    void add(std::int64_t bytes, const IceUtil::Time &now);
    // What was counted over the current window and the one before, as of now.
    std::int64_t recent(const IceUtil::Time &now) const;
    // When the current window began (zero before anything was added).
    IceUtil::Time since() const { return m_since; }
    IceUtil::Time window() const { return m_window; }

private:
    const IceUtil::Time m_window;
    std::int64_t m_now = 0;
    std::int64_t m_before = 0;
    IceUtil::Time m_since;
};

} // namespace zuicebounds
