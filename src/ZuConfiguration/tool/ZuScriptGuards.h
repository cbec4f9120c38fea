#pragma once

#include <QScriptEngine>
#include <QScriptValue>
#include <QString>

namespace zuconfiguration {

// The natives that keep a run of an engine within its time limit, put into a new engine before
// anything else sees its built-ins (so that they are part of what every run shares):
//
// - String.prototype.$zuCheck: the check that ZuScriptInstrumenter puts at function entries and
//   loop conditions (ZuScriptTimeLimit::CheckCurrent); $zuCode: the check of a direct eval's
//   text, which it answers instrumented; $zuArm and $zuDisarm around a direct eval call (below).
//   All read only.
// - The global eval is a getter. It answers the engine's own eval only to the read that
//   resolves a direct eval call: the one right after "".$zuArm() in the same frame (the call's
//   "".$zuDisarm() ends the chance before anything of the script runs again), so that the call
//   stays direct (it sees the caller's variables) and runs the text "".$zuCode made. Every
//   other read (this.eval, a value taken, a getter of the script's running meanwhile) gets an
//   eval that runs the instrumented text in the global scope. (A script that calls these natives
//   itself, by a computed name, can defeat the check of its eval text; none does so by accident.)
// - Function (the global name and Function.prototype.constructor) makes its function of the
//   instrumented body, which starts with the entry check. Its parameters must be plain names.
//   Neither eval text nor a Function's parameters and body may name a variable beginning with
//   "$zu" (a for ... in's state is such a variable): a SyntaxError, as in the script's own text.
// - String.prototype.$zuNotReference throws the engine's ReferenceError for a for ... in whose
//   left side is no reference (ZuScriptInstrumenter).
// - The accessor guards (ZuScriptAccessorGuards) and the RegExp guards (ZuScriptRegExpGuards)
//   keep the engine from the paths that end the process.
// - The Array.prototype methods that walk their receiver's length, Function.prototype.apply
//   (its argument list) and JSON.stringify (every array it meets) refuse lengths above
//   ZuScript::MaxArrayLength, and sort on an object that is no array above
//   ZuScript::MaxSortedObjectLength (it takes the square of the length there), with a
//   RangeError, before the native walks them: a native does not stop at the limit. A length
//   given by a getter or by an object (whose valueOf could answer the native otherwise) is
//   refused as well, and JSON.stringify with a list of names as its replacer.
// - The String.prototype methods whose work grows with a text (ZuScriptStringGuards) and
//   JSON.parse (ZuScriptJsonParse) do that work in steps between checks, with the native's result.
// - String.prototype.$zuKeys and $zuMoreKeys: the state a for ... in takes its keys from, and
//   the check of the limit every so many keys (ZuScriptKeyWalk). Read only.
//
// No guard can be deleted (a deleted Array method or JSON.stringify would come back as the
// engine's own native). Each guard of a length checks the run's limit first (the String guards
// check it where their work is long). The guards keep the length, and
// so the arity, and the name of the function they stand for (their text form names it as the
// native's does). Unlike the engine's natives, a guard has a "prototype" property (the engine's
// natives made from C++ keep one, undeletable) and can be called with new (it then does what a
// call does, where the engine's native throws a TypeError).
class ZuScriptGuards
{
public:
    static void Install(QScriptEngine &engine);

    // Puts guard, a native of the same length as object[name] (so of the same arity), with data,
    // in place of object[name], undeletable and skipped in enumeration.
    static void Put(QScriptEngine &engine, QScriptValue object, const QString &name,
                    QScriptEngine::FunctionSignature guard, const QScriptValue &data);
};

} // namespace zuconfiguration
