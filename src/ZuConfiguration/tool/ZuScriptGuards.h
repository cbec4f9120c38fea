#pragma once

#include <QScriptEngine>
#include <QScriptValue>
#include <QString>

namespace zuconfiguration {

// The natives that keep a run of an engine within its time limit, put into a new engine before
// anything else sees its built-ins (so that they are part of what every run shares):
//
// - String.prototype.$zuCheck: the check that ZuScriptInstrumenter puts at function entries and
//   loop conditions (ZuScriptTimeLimit::CheckCurrent). Read only.
// - eval and Function, and the natives around a direct eval call (ZuScriptCodeGuards): code a
//   script makes at run time runs instrumented, whatever it calls; the engine's own eval and
//   Function are held where no script reaches them.
// - String.prototype.$zuNotReference throws the engine's ReferenceError for a for ... in whose
//   left side is no reference (ZuScriptInstrumenter).
// - The accessor guards (ZuScriptAccessorGuards) and the RegExp guards (ZuScriptRegExpGuards)
//   keep the engine from the paths that end the process.
// - The Array.prototype methods that walk their receiver's length (join, toString and
//   toLocaleString through ZuScriptJoinGuards), Function.prototype.apply (its argument list)
//   and JSON.stringify (every array it meets, ZuScriptJsonStringify) refuse lengths above
//   ZuScript::MaxArrayLength, and sort on an object that is no array above
//   ZuScript::MaxSortedObjectLength (it takes the square of the length there), with a
//   RangeError, before the native walks them: a native does not stop at the limit. A length
//   given by a getter or by an object (whose valueOf could answer the native otherwise) is
//   refused as well, and JSON.stringify with a list of names as its replacer.
// - The natives that make one text of many (join, toString and toLocaleString of an array,
//   JSON.stringify, a global replace) refuse a text that would pass 16 Mi characters (a replace:
//   that would grow by more) with a RangeError before it is made.
// - The String.prototype methods whose work grows with a text (ZuScriptStringGuards) and
//   JSON.parse (ZuScriptJsonParse) do that work in steps between checks, with the native's result.
// - Object.keys, getOwnPropertyNames, defineProperties and create (ZuScriptObjectGuards), like
//   for ... in and a reviver's walk, refuse a list of keys the engine could not make in the time
//   the run has left (ZuScriptKeyListing).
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

    // Why the length of value (an array or array-like object) may not be walked by a native, or
    // nothing: above limit (with what total holds already), given by a getter or by an object.
    // Adds the length to total. arrayPrototype: the engine's own Array.prototype (an array its
    // methods walk as any object).
    static QString LengthRefusal(const QScriptValue &value, const QScriptValue &arrayPrototype, quint32 limit,
                                 quint64 &total);
};

} // namespace zuconfiguration
