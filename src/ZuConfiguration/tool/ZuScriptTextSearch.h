#pragma once

#include "zuconfiguration_global.h"

#include <QString>
#include <QVector>

namespace zuconfiguration {

// Finds a pattern in a text in time linear in their lengths (Knuth-Morris-Pratt over UTF-16 code
// units), where the engine's own search compares the pattern at every position of the text and
// so takes their product. A search checks the time limit of the run on its thread as it goes
// (ZuScriptTimeLimit::CheckCurrent) and gives up, answering NotFound, once the run is stopped;
// Stopped() then tells.
//
// One object is made for one pattern and may search several texts, or one text several times
// (the pieces of a split).
class ZUCONFIGURATION_EXPORT ZuScriptTextSearch
{
public:
    static constexpr int NotFound = -1;

    explicit ZuScriptTextSearch(const QString &pattern);

    // The first occurrence in text at or after from, as String.prototype.indexOf finds it (an
    // empty pattern is found at from); from is within 0..text.size().
    int IndexOf(const QString &text, int from);
    // The last occurrence in text that starts at or before from, as
    // String.prototype.lastIndexOf finds it; from is within 0..text.size().
    int LastIndexOf(const QString &text, int from);

    bool Stopped() const { return m_stopped; }

private:
    // Checks the limit every so many steps; true once the run is stopped.
    bool Due();

    const QString m_pattern;
    // For each prefix of the pattern (forwards) or suffix (backwards): the length of its longest
    // proper border. Built on first use.
    QVector<int> m_forward;
    QVector<int> m_backward;
    int m_steps = 0;
    bool m_stopped = false;
};

} // namespace zuconfiguration
