/*
 * Keeps log text as a head that is never trimmed and a tail of entries that loses its oldest ones
 * beyond m_tailLimit.
 */
#include "ZuLogText.h"

ZuLogText::ZuLogText(std::size_t tailLimit)
    : m_tailLimit(tailLimit)
{
}

void ZuLogText::append(const std::string &entry, bool startMark)
{
    if (startMark) {
        // text() still needs the old tail, so it runs before the clear.
        m_head = text() + entry;
        m_tail.clear();
        m_tailSize = 0;
        return;
    }
    m_tail.push_back(entry);
    m_tailSize += entry.size();
    trimTail();
}

std::string ZuLogText::text() const
{
    std::string result;
    result.reserve(m_head.size() + m_tailSize);
    result += m_head;
    for (const std::string &entry : m_tail)
        result += entry;
    return result;
}

void ZuLogText::trimTail()
{
    // With a limit of 10, entries of 6, 3 and 4 bytes add up to 13; the 6 goes and 7 remain.
    while (m_tailSize > m_tailLimit && m_tail.size() > 1) {
        m_tailSize -= m_tail.front().size();
        m_tail.pop_front();
    }
    // One entry larger than the whole limit keeps only its newest part.
    if (m_tailSize > m_tailLimit) {
        std::string &only = m_tail.front();
        only.erase(0, only.size() - m_tailLimit);
        m_tailSize = only.size();
    }
}
