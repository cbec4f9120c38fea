#pragma once

#include <QObject>
#include <QScriptString>
#include <QScriptValue>

class QScriptEngine;

namespace zuconfiguration {

// What the guards use of an engine as it was made (a run may replace the globals and change the
// built-ins): the engine's String, Number, Object, Object.keys and getOwnPropertyDescriptor,
// Object.prototype.hasOwnProperty
// and toString, Function.prototype.apply and toString, RegExp and RegExp.prototype.exec, the
// String.prototype natives the guards stand for, the global object as the engine's natives give it
// to a function they call, and the names "length", "source" and "global". Made once per engine by
// ZuScriptGuards::Install before any guard takes its place, as a child of the engine, and found
// again from each guard's call without a lookup in the script's world (the last engine of a
// thread is kept).
class ZuScriptGuardKit : public QObject
{
    Q_OBJECT

public:
    explicit ZuScriptGuardKit(QScriptEngine &engine);
    ~ZuScriptGuardKit() override;

    // The kit of engine (one made by ZuScriptGuards::Install).
    static const ZuScriptGuardKit &Of(QScriptEngine *engine);

    // A function of the script's text (no native, whose text form the engine's
    // Function.prototype.toString writes with "[native code]" whatever the function's own
    // toString says).
    bool IsScriptFunction(const QScriptValue &value) const;
    // function called with arguments as the engine's own natives call a function they are given:
    // as a plain function, whose this is the global object. A function of the script then sees
    // the global object as its own plain calls see it; a native, which takes this as it comes,
    // gets global.
    QScriptValue CallAsTheEngineCalls(const QScriptValue &function, bool scriptFunction,
                                      const QScriptValueList &arguments) const;

    mutable QScriptValue string;
    mutable QScriptValue number;
    mutable QScriptValue object;
    mutable QScriptValue objectKeys;
    mutable QScriptValue describeOwn; // Object.getOwnPropertyDescriptor
    mutable QScriptValue hasOwn;
    mutable QScriptValue classOf;
    mutable QScriptValue apply;
    mutable QScriptValue functionText;
    mutable QScriptValue regExp;
    mutable QScriptValue exec;
    mutable QScriptValue indexOf;
    mutable QScriptValue lastIndexOf;
    mutable QScriptValue split;
    mutable QScriptValue replace;
    mutable QScriptValue match;
    mutable QScriptValue search;
    // The engine's own global object, as the engine's natives give it to a native they call:
    // a call from C++ without this gives a native the object that stands for it in a run.
    mutable QScriptValue global;
    // The setter of accessors made without one (ZuScriptAccessorGuards).
    mutable QScriptValue addedSetter;
    QScriptString length;
    QScriptString source;
    QScriptString globalFlag; // "global"
};

} // namespace zuconfiguration
