#pragma once

#include "zuconfiguration_global.h"

#include <QString>

namespace zuconfiguration {

// How deeply the groups of a regular expression nest. The engine compiles a pattern by recursion,
// one level for each group inside another, and a deep enough pattern overflows the thread's stack
// and ends the process (about 18,000 levels on a stack of 8 MiB, 1,000 on one of 256 KiB). No
// pattern nested deeper than MaxDepth reaches the engine: ZuScriptInstrumenter refuses a text with
// such a literal, and the RegExp constructor, RegExp.prototype.compile and the String methods that
// make an expression of a text refuse such a text (ZuScriptRegExpGuards, ZuScriptStringGuards)
// with a SyntaxError, as the engine refuses a pattern it cannot compile.
//
// The count never comes out lower than the engine's: every "(" outside a character class opens a
// level, "\" hides the next character, a class ends at its first "]" (an empty class "[]" is one,
// as in the engine), a ")" of more than were opened closes nothing.
class ZUCONFIGURATION_EXPORT ZuScriptRegExpNesting
{
public:
    // Room for any honest pattern, and many times what the engine needs on the smallest stack a
    // script runs on.
    static constexpr int MaxDepth = 256;

    // The deepest nesting of groups in pattern, counting at most up to MaxDepth + 1.
    static int DepthOf(const QString &pattern);
    static bool TooDeep(const QString &pattern) { return DepthOf(pattern) > MaxDepth; }
    // The message of a refusal.
    static QString Refusal();
};

} // namespace zuconfiguration
