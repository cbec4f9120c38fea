/*
 * Measures how deeply groups nest in one loop over the pattern, without recursion, so its own
 * stack use does not grow with the depth.
 */
#include "ZuScriptRegExpNesting.h"

namespace zuconfiguration {

int ZuScriptRegExpNesting::DepthOf(const QString &pattern)
{
    int depth = 0;
    int deepest = 0;
    bool inClass = false;
    const int size = pattern.size();
    for (int i = 0; i < size && deepest <= MaxDepth; ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (inClass) {
            inClass = c != QLatin1Char(']');
        } else if (c == QLatin1Char('[')) {
            inClass = true;
        } else if (c == QLatin1Char('(')) {
            // "(a)(b)" gives 1 and "(a(b))" gives 2, as closing a group lowers depth but not
            // deepest.
            deepest = qMax(deepest, ++depth);
        } else if (c == QLatin1Char(')') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

QString ZuScriptRegExpNesting::Refusal()
{
    return QStringLiteral("正则表达式的分组嵌套超过%1层").arg(MaxDepth);
}

} // namespace zuconfiguration
