#pragma once

#include <QtGlobal>

class QScriptEngine;

namespace zuconfiguration {

// The guard of JSON.stringify, put in place by ZuScriptGuards. The native makes its text in one
// call, however long, and nothing stops it; it calls its replacer for every value it writes,
// before it writes it. The guard gives it a replacer of its own (a native), which for each value
// checks the run's limit, calls the script's replacer (when it gave a function), refuses an array
// longer than ZuScript::MaxArrayLength (ZuScriptGuards::LengthRefusal), and counts what the value
// adds to the text at least: its name in an object, its indentation (each level of nesting
// indents its members by the gap once more: 3000 nested arrays indented by ten make 45 Mi
// characters of indentation, though they are only 3000 values), a text's characters. A text that
// would be longer than MaxStringifiedLength is refused with a RangeError before it is made.
//
// As the native does, a String object written as its text is made a text by the guard's
// replacer (its toString runs once), and a Number or String object given as the gap is made a
// number or a text before the native reads it. A list of names as the replacer is refused
// (TypeError).
class ZuScriptJsonStringify
{
public:
    // The longest text JSON.stringify may make.
    static constexpr qint64 MaxStringifiedLength = 16 * 1024 * 1024;

    static void Install(QScriptEngine &engine);
};

} // namespace zuconfiguration
