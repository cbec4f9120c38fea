#pragma once

#include "zuconfiguration_global.h"

#include <QScriptValue>
#include <QString>

class QScriptEngine;

namespace zuconfiguration {

// Every accessor property a script makes has a setter. The engine mishandles a write to an
// accessor that has a getter and no setter: it stores the value in the accessor's place while the
// property still counts as an accessor, and a second write, a redefinition or a read of its
// descriptor then ends the process (on every kind of object, the global object too). So an
// accessor that would have no setter gets AddedSetter, which does what a write to a getter-only
// property does in the language: nothing (the getter keeps answering).
//
// Where accessors are made: an object literal with "get name() {...}" (ZuScriptInstrumenter wraps
// such a literal in "".$zuAccessors(...), which gives its getter-only members the setter),
// Object.defineProperty, Object.defineProperties and Object.create (the descriptors are read
// as the engine reads them, each field once and in its order, inherited fields too, and handed on
// as plain copies, with the setter where the property would otherwise end up with a getter
// alone), and __defineGetter__ (the setter follows the getter when the property has none).
//
// What a script can tell apart: such a property's setter is a function (Object.
// getOwnPropertyDescriptor(o, name).set, o.__lookupSetter__(name)) where the engine has undefined;
// a write to it through an object that inherits it leaves that object without a property of its
// own, where the engine would give it one; and a value written to it is not read back, where the
// engine's own object (until it fails) reads it back.
class ZUCONFIGURATION_EXPORT ZuScriptAccessorGuards
{
public:
    static void Install(QScriptEngine &engine);

    // Whether setter is the one given to accessors made without one (so the accessor has none of
    // the script's own).
    static bool IsAddedSetter(QScriptEngine *engine, const QScriptValue &setter);

    // What ZuScriptInstrumenter puts around an object literal that makes a getter.
    static QString LiteralStart();
    static QString LiteralEnd();
};

} // namespace zuconfiguration
