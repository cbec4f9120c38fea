#pragma once

#include "zuconfiguration_global.h"

#include <QString>

#include <functional>

namespace zuconfiguration {

// Puts the time limit's checks into a script text, so that a run is checked wherever it can
// spend time without end: at the start of every function body and every catch and finally block
// (a recursion passes no loop; one that catches the engine's stack-overflow error is checked where
// it catches, the only place with room for a call), before every loop condition (while,
// do ... while, and the condition of for, an empty one included), and every so many keys of a
// for ... in: the loop becomes a for (;;) that takes its keys one by one from a state made for
// the object (ZuScriptKeyWalk, see ForIn), since the engine would list all keys of a huge array
// or String object before its loop starts; where a script could reach that state (eval code, a
// text with a with statement) every key is checked. A "for (left in object)" whose left side is
// an expression but no name or member throws the engine's ReferenceError where it is reached
// (for (;"".$zuNotReference();) body); one the engine's grammar does not take (no expression
// there, "var a, b") leaves the text to the engine's judgement (Result::unsure).
// A direct eval call gets its text checked the same way when it runs, and stays direct:
// eval(x) becomes ("".$zuArm() && eval("".$zuArgument("".$zuDisarm(), x))) (see
// ZuScriptCodeGuards for what the three do). The checks call functions of String.prototype that
// ZuScriptGuards puts there, read only, so no name a script declares can hide them; a script may
// call them by a computed name, which gains it nothing. An object literal that makes a
// getter is wrapped in ("".$zuAccessors(...)) (ZuScriptAccessorGuards), and a text with a
// regular-expression literal nested deeper than ZuScriptRegExpNesting::MaxDepth is refused.
//
// The text is read as ECMAScript tokens (ZuScriptTokenizer): a word inside a string, a comment or
// a regular-expression literal, or a property name after ".", is left alone. Each check goes
// right behind the token it follows, on the same line, so line numbers stay (the rewriting of a
// for ... in head moves no text either). The names of the checks and walks begin with "$zu",
// which the run refuses in every text of a script (ZuScriptRewriter, and ZuScriptCodeGuards for
// eval and Function).
class ZUCONFIGURATION_EXPORT ZuScriptInstrumenter
{
public:
    struct Result
    {
        QString text;
        // The token scan could not follow the text (ZuScriptTokenizer::Unsure), or a for ... in
        // head is none the engine's grammar takes, or the text is refused: its checks are not to
        // be relied on.
        bool unsure = false;
        // Why the text may not run whatever the engine would make of it (a regular expression
        // nested too deeply).
        QString refusal;
        // The text is to run only when the engine's own parser takes the source (a for ... in
        // that only throws no longer holds the left side the parser would have judged).
        bool checkWithEngine = false;
        // The text names the state of a for ... in (a name of its own, NewKeysName): instrumented
        // again, the same source gets other names.
        bool namesLoopState = false;
    };

    // What a text is: a function's body (the run's own, or one Function makes), or code eval runs
    // (whose variables may be properties of an object).
    enum class Code { Function, Eval };

    static Result Instrument(const QString &source, Code code = Code::Function);

    // What of source is to run. Instrumented: text is the engine's text of source (EngineText)
    // with its checks. Where the scan cannot follow source: AsIs (text is the engine's text of
    // source) when the engine's own parser rejects the code source would be compiled in
    // (prefix + source + suffix), which then runs nothing and reports its own error; Refused
    // otherwise, since such a text could end the code around it and its checks could not be
    // relied on. (QScriptEngine::checkSyntax is no judge of this: its grammar is not the one
    // evaluate uses.) A text with Result::checkWithEngine is Instrumented only when the parser
    // takes it, else AsIs. A Result::refusal is Refused without asking the parser, and so is a
    // text the scan cannot follow with more "(" than ZuScriptRegExpNesting::MaxDepth (it could
    // hold a regular expression nested that deeply, which the parser would compile).
    enum class Use { Instrumented, AsIs, Refused };
    struct Prepared
    {
        QString text;
        Use use = Use::Refused;
        // Refused: why, when that is known (Result::refusal); empty when the scan could not
        // follow the text.
        QString refusal;
        // text names the state of a for ... in (Result::namesLoopState).
        bool namesLoopState = false;
    };
    static Prepared Prepare(const QString &source, Code code, const QString &prefix = QString(),
                            const QString &suffix = QString());
    // The same for the body of a function Function makes of parameters (plain names) and body,
    // which the caller starts with EntryCheck either way: AsIs when the engine's Function rejects
    // the body or makes a function of it that runs none of it, or when the body holds no loop,
    // function or catch block (no such word, nor a backslash, anywhere in it): the engine takes
    // no body that would end the function, so such a body runs to its end or recurses through
    // checked calls.
    static Prepared PrepareFunctionBody(const QString &parameters, const QString &body);

    // The text the engine reads of source: the engine drops every U+FEFF wherever it stands (in
    // a name, a keyword, a string or a comment), so "whi\uFEFFle" is a while loop to it; no other
    // format character is taken (the others are errors). Scans read this text.
    static QString EngineText(const QString &source);

    // Names kept for the run itself.
    static bool IsReserved(const QString &name);
    // The first name in text that the run keeps for itself, its escapes decoded, or nothing; with
    // variablesOnly, only names not after "." (property names such as those of the checks are
    // harmless in code made at run time, where a script's own eval may hand on an instrumented
    // text; a variable such as a loop's state is not).
    static QString ReservedNameIn(const QString &text, bool variablesOnly = false);

    // What goes into a text: the statement at the start of a body, the part before a loop
    // condition, the condition of a for without one, and around a direct eval call: before it,
    // before its arguments (those of a call without arguments) and after them (once after its
    // text, once after the call).
    static QString EntryCheck();
    static QString LoopCheck();
    static QString EmptyLoopCondition();

    // The rewriting of "for (left in object) body" with the state named keys (a name of its own
    // for each loop, NewKeysName); declared is the name of a "var name" left side, else empty:
    // start goes before the left side (when it is no declaration), in in place of the "in",
    // close before the ")" of the head, body after it (the body then stands in the else of an
    // if, which no else after the loop can take).
    struct ForInParts
    {
        QString start;
        QString in;
        QString close;
        QString body;
    };
    static ForInParts ForIn(const QString &keys, const QString &declared, bool checkEveryKey);
    static QString NewKeysName();
    static QString EvalCallStart();
    static QString EvalArgumentsStart();
    static QString EvalNoArguments();
    static QString EvalEnd();

private:
    // See Prepare; engineRuns tells whether the engine's parser takes text.
    static Prepared Decide(const QString &text, Code code, const std::function<bool(const QString &)> &engineRuns);
};

} // namespace zuconfiguration
