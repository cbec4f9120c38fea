#pragma once

#include "zuconfiguration_global.h"

#include <QString>

namespace zuconfiguration {

// Puts a statement at the start of every function body and every catch and finally block of a
// script, so that a run can be checked on each call and after each caught exception (the engine
// checks its loops itself, but a recursion passes no loop; one that catches the engine's
// stack-overflow error is checked where it catches, the only place with room for a call). The
// text is read as ECMAScript tokens: a word inside a string, a comment or a regular-expression
// literal, or a property name after ".", is left alone. A body is the "{" after "function" (an
// optional name and the parameter list between), after "catch (e)", after "finally", or after
// the name and parameters of a "get" or "set" accessor in an object literal. The statement goes
// right behind the "{", on the same line, so line numbers stay. Code made at run time from text
// (eval, Function) is not reached.
class ZUCONFIGURATION_EXPORT ZuScriptEntryCheck
{
public:
    static QString Insert(const QString &source, const QString &statement);
};

} // namespace zuconfiguration
