/*
 * Runs Knuth-Morris-Pratt with a border table built by the first search in a direction and kept
 * for later texts. The scan goes through the text one way only: after a mismatch just the matched
 * length j shrinks, to the border the table gives. Building and scanning count their steps in
 * Due(), with one counter and one lasting stop flag for both directions. A table left half built
 * by a stop is not relied on, as the flag ends the next search after its first character.
 */
#include "ZuScriptTextSearch.h"

#include "ZuScriptTimeLimit.h"

#include <algorithm>

namespace zuconfiguration {

namespace {

// Steps between two checks of the limit: far below a millisecond of work.
constexpr int kStepsPerCheck = 64 * 1024;

} // namespace

ZuScriptTextSearch::ZuScriptTextSearch(const QString &pattern)
    : m_pattern(pattern)
{
}

bool ZuScriptTextSearch::Due()
{
    // The counter runs on from one search to the next, so many short searches reach the check too.
    if (++m_steps < kStepsPerCheck)
        return m_stopped;
    m_steps = 0;
    m_stopped = m_stopped || ZuScriptTimeLimit::CheckCurrent();
    return m_stopped;
}

int ZuScriptTextSearch::IndexOf(const QString &text, int from)
{
    const int m = m_pattern.size();
    const int n = text.size();
    if (m == 0)
        return from;
    if (m > n - from)
        return NotFound;
    const QChar *p = m_pattern.constData();
    if (m_forward.isEmpty()) {
        m_forward.resize(m);
        m_forward[0] = 0;
        for (int i = 1, k = 0; i < m; ++i) {
            while (k > 0 && p[i] != p[k]) {
                k = m_forward[k - 1];
                if (Due())
                    return NotFound;
            }
            if (p[i] == p[k])
                ++k;
            m_forward[i] = k;
            if (Due())
                return NotFound;
        }
    }
    const QChar *t = text.constData();
    for (int i = from, j = 0; i < n; ++i) {
        // For "aab" in "aaab" the table is 0, 1, 0: at i = 2 with j = 2 the "a" is not "b", so j
        // falls to 1, "a" matches again, and i = 3 gives 3 - 3 + 1 = 1.
        while (j > 0 && t[i] != p[j]) {
            j = m_forward[j - 1];
            if (Due())
                return NotFound;
        }
        if (t[i] == p[j] && ++j == m)
            return i - m + 1;
        if (Due())
            return NotFound;
    }
    return NotFound;
}

int ZuScriptTextSearch::LastIndexOf(const QString &text, int from)
{
    // The same search over both texts read backwards: the k-th character of the reversed pattern
    // is p[m - 1 - k].
    const int m = m_pattern.size();
    const int n = text.size();
    if (m > n)
        return NotFound;
    const int start = std::min(from, n - m);
    if (m == 0)
        return start;
    const QChar *p = m_pattern.constData();
    const auto reversed = [p, m](int k) { return p[m - 1 - k]; };
    if (m_backward.isEmpty()) {
        m_backward.resize(m);
        m_backward[0] = 0;
        for (int i = 1, k = 0; i < m; ++i) {
            while (k > 0 && reversed(i) != reversed(k)) {
                k = m_backward[k - 1];
                if (Due())
                    return NotFound;
            }
            if (reversed(i) == reversed(k))
                ++k;
            m_backward[i] = k;
            if (Due())
                return NotFound;
        }
    }
    const QChar *t = text.constData();
    // Starts at the last character of the latest match allowed, so a match completes at its first
    // character and i is the answer: for "ab" in "abab" with from = 1, i runs 2, 1, 0.
    for (int i = start + m - 1, j = 0; i >= 0; --i) {
        while (j > 0 && t[i] != reversed(j)) {
            j = m_backward[j - 1];
            if (Due())
                return NotFound;
        }
        if (t[i] == reversed(j) && ++j == m)
            return i;
        if (Due())
            return NotFound;
    }
    return NotFound;
}

} // namespace zuconfiguration
