#pragma once

#include <QtGlobal>

class QScriptEngine;

namespace zuconfiguration {

// Guards of the String.prototype methods whose native work grows with a text, put in place by
// ZuScriptGuards. Each takes its receiver and arguments as the engine's native takes them (in the
// same order, so their toString and valueOf run as often as there; a call on null sees "null",
// see below), and then either calls the native with what it took, where its work is small (the
// loop or function that calls it checks the limit), or does the work itself with checks of the
// limit as it goes (ZuScriptTextSearch), with the native's result:
//
// - indexOf, lastIndexOf, and replace, match and search with a text: the engine compares the
//   pattern at every position, so above ZuScriptStringGuards::DirectSearchWork compared
//   characters the search is the linear one of ZuScriptTextSearch. indexOf and lastIndexOf
//   search a text of at most ShortLength characters here at once (QString's search, with the
//   native's answer), which costs less than calling the native again. match and search take a text
//   as a regular expression; one without special characters is such a search, and the match
//   found is then matched by the engine at its place, which sets the RegExp statics as the
//   native does. A text whose groups nest deeper than ZuScriptRegExpNesting::MaxDepth is refused
//   with a SyntaxError before the engine compiles it.
// - split with a text: above DirectSplitLength characters, the pieces are searched and made here.
// - The search of one match of a regular expression is the engine's own work, which nothing cuts;
//   a text of at most DirectRegExpLength characters has few matches, whose searches together
//   cost little more than one, and its work with a regular expression goes to the native as
//   described below. Longer texts are worked on one match at a time.
// - split with a regular expression: a short text goes to the native where its pieces, the groups
//   of each match among them, are at most DirectPieces (an expression may have thousands of
//   groups; the native's limit does not bound them, as it may pass the limit within a match's
//   groups and go on); otherwise the matches are found one at a time by a copy of the expression
//   in a scratch engine of the thread (so the RegExp statics of the run stay as the native leaves
//   them), with a check between two.
// - match with a global regular expression: a short text goes to the native; on a longer one the
//   native replace runs the matches and calls a native of ours for each, which checks the limit
//   and keeps the match.
// - replace with a global regular expression: a short text goes to the native where the
//   replacement is a function (a function of the script checks the limit at each call) or a text
//   whose replacements come to at most DirectReplacedLength characters in all ("$`" and "$'"
//   stand for the text before and after each match); otherwise the native replace runs the
//   matches and calls a native of ours for each, which checks the limit and gives the
//   replacement (the text expanded as ZuScriptReplacement does, or the function's answer, the
//   function called as the native calls it), and refuses with a RangeError a replace whose
//   replacements come to more than MaxReplaceGrowth characters beyond their matches in all,
//   whatever they hold (a long literal as much as "$`"): the native joins every replacement made
//   once it has run the matches, even those made before the run was stopped.
//
// QtScript gives a native called on null (a method taken and called as a plain function, or
// call and apply with null) the object that stands for the global object, as it gives it for the
// global object itself; the guards take it for null, the text "null" the engine's natives see
// (the global object as a receiver then reads "null" too, where the engine reads
// "[object global]").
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
    // The longest text whose matches of a regular expression are left to the engine together.
    static constexpr int DirectRegExpLength = 256;
    // The most pieces of a split by a regular expression left to the engine.
    static constexpr double DirectPieces = 64.0 * 1024;
    // The most characters the replacements of a global replace left to the engine come to.
    static constexpr double DirectReplacedLength = 1024.0 * 1024;
    // The most characters the replacements of one global replace may come to beyond their
    // matches where they are made by the guard: how much it may make its text grow.
    static constexpr qint64 MaxReplaceGrowth = 16 * 1024 * 1024;

    static void Install(QScriptEngine &engine);
};

} // namespace zuconfiguration
