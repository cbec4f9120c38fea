#pragma once

#include <QObject>
#include <QScriptString>
#include <QScriptValue>

class QScriptEngine;

namespace zuconfiguration {

// What the guards use of an engine as it was made (a run may replace the globals and change the
// built-ins): the engine's String, Number, Object, Object.keys, Object.prototype.hasOwnProperty
// and toString, Function.prototype.apply and toString, RegExp and RegExp.prototype.exec, the
// String.prototype natives the guards stand for, a call as the engine's natives call a function
// (callAsPlainFunction), and the names "length" and "source". Made once per engine by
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

    mutable QScriptValue string;
    mutable QScriptValue number;
    mutable QScriptValue object;
    mutable QScriptValue objectKeys;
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
    // (function, list): function called with the values of the array list as the engine's own
    // natives call a function they are given (a replacement function of replace, a reviver):
    // with the global object itself as this, which a call from C++ cannot give (it gives the
    // object that stands for it in a run).
    mutable QScriptValue callAsPlainFunction;
    QScriptString length;
    QScriptString source;
};

} // namespace zuconfiguration
