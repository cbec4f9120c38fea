#pragma once

class QScriptEngine;

namespace zuconfiguration {

// Guards of the String.prototype methods whose native work grows with a text, put in place by
// ZuScriptGuards. Each checks the run's limit first, takes its receiver and arguments as the
// engine's native takes them (in the same order, so their toString and valueOf run as often as
// there), and then either calls the native with what it took, where its work is small, or does
// the work itself with checks of the limit as it goes (ZuScriptTextSearch), with the native's
// result:
//
// - indexOf, lastIndexOf, and replace, match and search with a text: the engine compares the
//   pattern at every position, so above ZuScriptStringGuards::DirectSearchWork compared
//   characters the search is the linear one of ZuScriptTextSearch. match and search take a text
//   as a regular expression; one without special characters is such a search, and the match
//   found is then matched by the engine at its place, which sets the RegExp statics as the
//   native does.
// - split with a text: above DirectSplitLength characters, the pieces are searched and made here.
// - split with a regular expression: the matches are found one at a time by a copy of the
//   expression in a scratch engine of the thread (so the RegExp statics of the run stay as the
//   native leaves them), with a check between two.
// - replace and match with a global regular expression: the native replace runs the matches and
//   calls a native of ours for each, which checks the limit and gives the replacement (the text
//   expanded as ZuScriptReplacement does, or what a native given as the replacement answers); a
//   function of the script is called by the native replace itself, as it checks the limit.
//
// One match of a regular expression is the engine's own work, which nothing cuts: a run can
// still pass its limit inside one (it is then reported as timed out when it ends).
class ZuScriptStringGuards
{
public:
    // The most character comparisons a search is left to the engine for.
    static constexpr double DirectSearchWork = 16.0 * 1024 * 1024;
    // A text this short is searched no longer than that whatever the pattern, so its length
    // alone decides.
    static constexpr int ShortLength = 8 * 1024;
    // The longest text split leaves to the engine.
    static constexpr int DirectSplitLength = 64 * 1024;

    static void Install(QScriptEngine &engine);
};

} // namespace zuconfiguration
