#pragma once

#include <QObject>
#include <QScriptString>
#include <QScriptValue>

class QScriptEngine;

namespace zuconfiguration {

// What the guards of the String.prototype methods use of an engine as it was made (a run may
// replace the globals): the engine's String, Number, Function.prototype.apply and toString,
// RegExp and RegExp.prototype.exec, the natives the guards stand for, and the name "length".
// Made once per engine by ZuScriptStringGuards::Install as a child of the engine, and found again
// from each guard's call without a lookup in the script's world (the last engine of a thread is
// kept).
class ZuScriptGuardKit : public QObject
{
    Q_OBJECT

public:
    explicit ZuScriptGuardKit(QScriptEngine &engine);
    ~ZuScriptGuardKit() override;

    // The kit of engine (one made by ZuScriptStringGuards::Install).
    static const ZuScriptGuardKit &Of(QScriptEngine *engine);

    mutable QScriptValue string;
    mutable QScriptValue number;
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
    QScriptString length;
};

} // namespace zuconfiguration
