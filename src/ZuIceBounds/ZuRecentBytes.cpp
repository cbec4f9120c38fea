/*
 * Keeps two byte counts that only add rolls forward; recent merely reads them.
 */
#include "ZuRecentBytes.h"

namespace zuicebounds {

void ZuRecentBytes::add(std::int64_t bytes, const IceUtil::Time &now)
{
    // With a 1000 ms window, 1500 ms after m_since the count moves to m_before; from 2000 ms both
    // are dropped.
    if (m_since == IceUtil::Time() || now - m_since >= m_window + m_window) {
        m_before = 0;
        m_now = 0;
        m_since = now;
    } else if (now - m_since >= m_window) {
        m_before = m_now;
        m_now = 0;
        m_since = now;
    }
    if (bytes > 0)
        m_now += bytes;
}

std::int64_t ZuRecentBytes::recent(const IceUtil::Time &now) const
{
    return now - m_since < m_window + m_window ? m_now + m_before : 0;
}

} // namespace zuicebounds
