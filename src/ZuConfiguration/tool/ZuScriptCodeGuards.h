#pragma once

#include <QScriptValue>

class QScriptEngine;

namespace zuconfiguration {

// Code a script makes at run time (eval text, a Function body) runs instrumented
// (ZuScriptInstrumenter), so that it checks the run's limit as the script's own text does. The
// engine's own eval and Function are held where no script reaches them, by any name: whatever a
// script calls, a text never runs as it is.
//
// - The global eval is a getter that answers one of two natives, neither of them the engine's
//   eval. ZuScriptInstrumenter makes a direct eval call eval(x) into
//   ("".$zuArm() && eval("".$zuArgument("".$zuDisarm(), x))): the first read of the global eval
//   after "".$zuArm() in the same frame gets the direct eval, every other read the global eval
//   ("".$zuDisarm() ends the chance before x is evaluated, for a call whose eval is a variable or
//   the member of a with statement's object, which the getter never sees; "".$zuArgument answers
//   x). The direct eval runs the instrumented text in the scope of the code that calls it, with
//   its this: the variables of its function (a declaration made there, as the engine's direct eval
//   makes it: in the innermost catch block's scope when there is one), its with statements'
//   objects, its closure's variables, as the engine's direct eval does. Called by a native (a
//   callback of Array.prototype.map, say) or with new, it runs the text as the global eval does.
//   The global eval runs the instrumented text in the global scope. A script that calls $zuArm
//   itself (by a computed name) only gets the direct eval for its next read, which runs
//   instrumented text like any other.
// - Function (the global name and Function.prototype.constructor) makes its function of the
//   instrumented body, which starts with the entry check. Its parameters must be plain names.
// - Neither eval text nor a Function's parameters and body may name a variable beginning with
//   "$zu" (a for ... in's state is such a variable): a SyntaxError, as in the script's own text.
//   A text the token scan cannot follow is refused unless the engine's parser rejects it.
// - An abort of the run inside eval text (its limit, its thread asked to end) goes on through
//   the code that called the eval: nothing of that code runs after it.
class ZuScriptCodeGuards
{
public:
    // Puts eval and Function into the engine's global object, and $zuArm, $zuDisarm and
    // $zuArgument into String.prototype (read only, like the run's checks).
    static void Install(QScriptEngine &engine, QScriptValue global, QScriptValue stringPrototype);
};

} // namespace zuconfiguration
