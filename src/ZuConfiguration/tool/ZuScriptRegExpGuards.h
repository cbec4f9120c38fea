#pragma once

class QScriptEngine;

namespace zuconfiguration {

// The ways a script makes a regular expression of a text at run time, guarded so that no pattern
// nested deeper than ZuScriptRegExpNesting::MaxDepth reaches the engine's compiler (a SyntaxError
// instead): the global RegExp, called or constructed, and RegExp.prototype.compile. A text is
// taken as the engine takes it (its toString runs once) and handed on as a text; a regular
// expression is handed on as it is (its pattern was compiled once already).
//
// The RegExp that scripts see stands for the engine's: its prototype property is the engine's
// RegExp.prototype (whose constructor it becomes, so instanceof and constructor hold), and it
// inherits the engine's RegExp, so RegExp.$1, RegExp.lastMatch and the other statics read as
// they do there; input, $_, multiline and $* are written through to the engine's as well.
class ZuScriptRegExpGuards
{
public:
    static void Install(QScriptEngine &engine);
};

} // namespace zuconfiguration
