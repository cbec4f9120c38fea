#include "ZuScriptGuards.h"

#include "ZuScript.h"
#include "ZuScriptAccessorGuards.h"
#include "ZuScriptGuardKit.h"
#include "ZuScriptInstrumenter.h"
#include "ZuScriptJsonParse.h"
#include "ZuScriptKeyWalk.h"
#include "ZuScriptRegExpGuards.h"
#include "ZuScriptStringGuards.h"
#include "ZuScriptTimeLimit.h"
#include "ZuScriptTokenizer.h"

#include <QScriptContext>
#include <QScriptEngine>

namespace zuconfiguration {

namespace {

enum Walk { Receiver, SortedReceiver, ReceiverAndArguments, ArgumentList };

// The original of a guard, what it walks and the engine's own Array.prototype (a run may shadow
// the global Array), kept in the guard's data.
QScriptValue guardData(QScriptEngine &engine, const QScriptValue &original, int kind, const QScriptValue &arrayPrototype)
{
    QScriptValue data = engine.newArray(3);
    data.setProperty(0, original);
    data.setProperty(1, kind);
    data.setProperty(2, arrayPrototype);
    return data;
}

// An array whose length the engine keeps itself. Array.prototype is an array too, but its
// methods walk it as any object.
bool isArray(const QScriptValue &value, const QScriptValue &arrayPrototype)
{
    return value.isArray() && !value.strictlyEquals(arrayPrototype);
}

QScriptValueList argumentsOf(QScriptContext *context)
{
    QScriptValueList arguments;
    for (int i = 0; i < context->argumentCount(); ++i)
        arguments << context->argument(i);
    return arguments;
}

// Why the length of value may not be walked, or nothing; adds the length to total.
QString lengthRefusal(const QScriptValue &value, const QScriptValue &arrayPrototype, quint32 limit, quint64 &total)
{
    if (!value.isObject())
        return QString();
    quint32 length = 0;
    if (isArray(value, arrayPrototype)) {
        length = value.property(QStringLiteral("length")).toUInt32();
    } else {
        // The native reads the length again: it must answer the same.
        const QString name = QStringLiteral("length");
        for (QScriptValue object = value; object.isObject(); object = object.prototype()) {
            const QScriptValue::PropertyFlags flags = object.propertyFlags(name, QScriptValue::ResolveLocal);
            if (flags & (QScriptValue::PropertyGetter | QScriptValue::PropertySetter))
                return QStringLiteral("数组方法不接受由取值函数给出的长度");
            if (object.property(name, QScriptValue::ResolveLocal).isValid())
                break;
        }
        const QScriptValue lengthValue = value.property(name);
        if (lengthValue.isObject())
            return QStringLiteral("数组方法不接受对象作长度");
        length = lengthValue.toUInt32();
    }
    total += length;
    if (total > limit)
        return QStringLiteral("长度%1超过了脚本可用的上限%2").arg(total).arg(limit);
    return QString();
}

QScriptValue check(QScriptContext *, QScriptEngine *)
{
    ZuScriptTimeLimit::CheckCurrent();
    return QScriptValue(true);
}

// Code made at run time that may not run, though the engine would take it: why (when the scan
// followed it), else that the scan cannot follow it.
QScriptValue refuseCode(QScriptContext *context, const ZuScriptInstrumenter::Prepared &checked)
{
    return context->throwError(QScriptContext::SyntaxError,
                               checked.refusal.isEmpty()
                                   ? QStringLiteral("无法确认代码的结构：括号、字符串或注释没有结束")
                                   : checked.refusal);
}

// Code made at run time that names what the run keeps for itself: refused as a script's own text
// is.
QScriptValue refuseReserved(QScriptContext *context, const QString &name)
{
    return context->throwError(QScriptContext::SyntaxError, QStringLiteral("脚本不能使用保留的名字%1").arg(name));
}

// The text code made at run time runs as: instrumented, or (when the engine rejects it anyway) as
// it is; a text the scan cannot follow but the engine would take is refused, and so is one that
// names what the run keeps for itself.
QScriptValue codeToRun(QScriptContext *context, const QString &text)
{
    const QString reserved = ZuScriptInstrumenter::ReservedNameIn(ZuScriptInstrumenter::EngineText(text), true);
    if (!reserved.isEmpty())
        return refuseReserved(context, reserved);
    const ZuScriptInstrumenter::Prepared checked = ZuScriptInstrumenter::Prepare(text, ZuScriptInstrumenter::Code::Eval);
    if (checked.use == ZuScriptInstrumenter::Use::Refused)
        return refuseCode(context, checked);
    return QScriptValue(checked.text);
}

// "".$zuNotReference(): where a for ... in whose left side is no reference is reached.
QScriptValue notReference(QScriptContext *context, QScriptEngine *)
{
    return context->throwError(QScriptContext::ReferenceError,
                               QStringLiteral("Left side of for-in statement is not a reference."));
}

// The frame whose next direct eval call may reach the engine's own eval.
struct ArmedEval
{
    QScriptEngine *engine = nullptr;
    QScriptContext *frame = nullptr;
};
thread_local ArmedEval t_armed;

// "".$zuArm(): right before a direct eval call; its frame's next read of the global eval gets the
// engine's own, so the call stays direct.
QScriptValue armEval(QScriptContext *context, QScriptEngine *engine)
{
    t_armed.engine = engine;
    t_armed.frame = context->parentContext();
    return QScriptValue(true);
}

// "".$zuDisarm(): first of the call's arguments, after the callee was found and before anything
// of the script runs again.
QScriptValue disarmEval(QScriptContext *, QScriptEngine *)
{
    t_armed = ArmedEval();
    return QScriptValue();
}

// The global eval: the engine's own to a direct eval call right after "".$zuArm() in the same
// frame, the instrumenting eval to everything else.
QScriptValue globalEval(QScriptContext *context, QScriptEngine *engine)
{
    const QScriptValue data = context->callee().data();
    const bool armed = t_armed.engine == engine && t_armed.frame == context->parentContext();
    t_armed = ArmedEval();
    return data.property(armed ? 0 : 1);
}

// "".$zuCode(disarmed, text): what a direct eval runs.
QScriptValue evalText(QScriptContext *context, QScriptEngine *)
{
    if (ZuScriptTimeLimit::CheckCurrent() || context->argumentCount() < 2)
        return QScriptValue();
    const QScriptValue text = context->argument(1);
    if (!text.isString())
        return text;
    return codeToRun(context, text.toString());
}

// eval called other than directly: the engine's eval of the instrumented text, in the global
// scope (the engine's eval called as a plain function from script code, which is what its data
// does).
QScriptValue indirectEval(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent() || context->argumentCount() == 0)
        return QScriptValue();
    const QScriptValue text = context->argument(0);
    if (!text.isString())
        return text;
    const QScriptValue code = codeToRun(context, text.toString());
    if (engine->hasUncaughtException())
        return code;
    return context->callee().data().call(QScriptValue(), QScriptValueList() << code);
}

// Function(p1, ..., body): the engine's Function of the instrumented body.
QScriptValue makeFunction(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    QStringList parts;
    for (int i = 0; i < context->argumentCount(); ++i) {
        parts << context->argument(i).toString();
        if (engine->hasUncaughtException())
            return engine->uncaughtException();
    }
    const QString body = parts.isEmpty() ? QString() : parts.takeLast();
    const QString parameters = parts.join(QLatin1Char(','));
    QScriptValue original = context->callee().data();

    ZuScriptTokenizer tokens(parameters);
    bool nameNext = true;
    for (ZuScriptTokenizer::Token token = tokens.Next(); token.kind != ZuScriptTokenizer::End; token = tokens.Next()) {
        const bool ok = nameNext ? token.kind == ZuScriptTokenizer::Name : tokens.Is(token, ",");
        if (!ok || tokens.Unsure())
            return context->throwError(QScriptContext::SyntaxError, QStringLiteral("Function的参数只能是名字"));
        nameNext = !nameNext;
    }
    if (!parameters.trimmed().isEmpty() && nameNext)
        return context->throwError(QScriptContext::SyntaxError, QStringLiteral("Function的参数只能是名字"));

    const QString reserved =
        ZuScriptInstrumenter::ReservedNameIn(ZuScriptInstrumenter::EngineText(parameters + QLatin1Char('\n') + body), true);
    if (!reserved.isEmpty())
        return refuseReserved(context, reserved);
    const ZuScriptInstrumenter::Prepared checked = ZuScriptInstrumenter::PrepareFunctionBody(parameters, body);
    if (checked.use == ZuScriptInstrumenter::Use::Refused)
        return refuseCode(context, checked);
    // The function checks the limit when it is called, as every function of a script does. A
    // body taken as it is either makes nothing (the engine rejects it) or holds no loop.
    return original.call(QScriptValue(), QScriptValueList() << parameters
                                                             << ZuScriptInstrumenter::EntryCheck() + checked.text);
}

// An Array.prototype method, Function.prototype.apply: the original, once the lengths it would
// walk are known to be within bounds.
QScriptValue guardedWalk(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    const QScriptValue data = context->callee().data();
    const int walk = data.property(1).toInt32();
    QScriptValue receiver = context->thisObject();
    // A call from here would take a primitive receiver for the global object.
    if (!receiver.isObject() && !receiver.isUndefined() && !receiver.isNull())
        receiver = engine->toObject(receiver);
    const QScriptValue arrayPrototype = data.property(2);
    quint64 total = 0;
    QString refusal;
    switch (walk) {
    case Receiver:
        refusal = lengthRefusal(receiver, arrayPrototype, ZuScript::MaxArrayLength, total);
        break;
    case SortedReceiver:
        refusal = lengthRefusal(receiver, arrayPrototype,
                                isArray(receiver, arrayPrototype) ? ZuScript::MaxArrayLength
                                                                  : ZuScript::MaxSortedObjectLength,
                                total);
        break;
    case ReceiverAndArguments:
        refusal = lengthRefusal(receiver, arrayPrototype, ZuScript::MaxArrayLength, total);
        for (int i = 0; refusal.isEmpty() && i < context->argumentCount(); ++i) {
            if (context->argument(i).isArray())
                refusal = lengthRefusal(context->argument(i), arrayPrototype, ZuScript::MaxArrayLength, total);
        }
        break;
    case ArgumentList:
        refusal = lengthRefusal(context->argument(1), arrayPrototype, ZuScript::MaxArrayLength, total);
        break;
    }
    if (engine->hasUncaughtException())
        return engine->uncaughtException();
    if (!refusal.isEmpty())
        return context->throwError(QScriptContext::RangeError, refusal);
    return data.property(0).call(receiver, argumentsOf(context));
}

// The replacer JSON.stringify gets: the script's own (when it gave one), then the bound on arrays.
QScriptValue checkedJsonValue(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    QScriptValue value = context->argument(1);
    const QScriptValue data = context->callee().data();
    QScriptValue replacer = data.property(0);
    if (replacer.isFunction()) {
        value = replacer.call(context->thisObject(), argumentsOf(context));
        if (engine->hasUncaughtException())
            return value;
    }
    quint64 total = 0;
    if (value.isArray()) {
        const QString refusal = lengthRefusal(value, data.property(1), ZuScript::MaxArrayLength, total);
        if (!refusal.isEmpty())
            return context->throwError(QScriptContext::RangeError, refusal);
    }
    return value;
}

QScriptValue guardedStringify(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    const QScriptValue replacer = context->argument(1);
    if (replacer.isArray())
        return context->throwError(QScriptContext::TypeError, QStringLiteral("JSON.stringify不接受名字列表"));
    QScriptValue checked = engine->newFunction(checkedJsonValue, 2);
    QScriptValue checkedData = engine->newArray(2);
    checkedData.setProperty(0, replacer);
    checkedData.setProperty(1, context->callee().data().property(1));
    checked.setData(checkedData);
    QScriptValueList arguments = argumentsOf(context);
    while (arguments.size() < 2)
        arguments << QScriptValue();
    arguments[1] = checked;
    return context->callee().data().property(0).call(context->thisObject(), arguments);
}

} // namespace

void ZuScriptGuards::Put(QScriptEngine &engine, QScriptValue object, const QString &name,
                         QScriptEngine::FunctionSignature guard, const QScriptValue &data)
{
    const QScriptValue original = object.property(name);
    QScriptValue function = engine.newFunction(guard, original.property(QStringLiteral("length")).toInt32());
    function.setProperty(QStringLiteral("prototype"), QScriptValue()); // a method makes no objects
    // Named as the native it stands for (so its text form names it too).
    function.setProperty(QStringLiteral("name"), name,
                         QScriptValue::ReadOnly | QScriptValue::Undeletable | QScriptValue::SkipInEnumeration);
    function.setData(data);
    // Undeletable: where the engine keeps a built-in in a table of its class (the Array methods,
    // the String methods, JSON's), deleting what stands in its place would bring back the
    // unguarded native.
    object.setProperty(name, function, QScriptValue::SkipInEnumeration | QScriptValue::Undeletable);
}

void ZuScriptGuards::Install(QScriptEngine &engine)
{
    // The built-ins as they are now, before the guards take their places; the engine owns the kit.
    new ZuScriptGuardKit(engine);
    QScriptValue global = engine.globalObject();
    const QScriptValue::PropertyFlags fixed =
        QScriptValue::ReadOnly | QScriptValue::Undeletable | QScriptValue::SkipInEnumeration;
    QScriptValue stringPrototype = global.property(QStringLiteral("String")).property(QStringLiteral("prototype"));
    stringPrototype.setProperty(QStringLiteral("$zuCheck"), engine.newFunction(check, 0), fixed);
    stringPrototype.setProperty(QStringLiteral("$zuArm"), engine.newFunction(armEval, 0), fixed);
    stringPrototype.setProperty(QStringLiteral("$zuDisarm"), engine.newFunction(disarmEval, 0), fixed);
    stringPrototype.setProperty(QStringLiteral("$zuCode"), engine.newFunction(evalText, 2), fixed);
    stringPrototype.setProperty(QStringLiteral("$zuNotReference"), engine.newFunction(notReference, 0), fixed);
    ZuScriptKeyWalk::Install(engine, stringPrototype);

    // eval becomes a getter: the engine's own eval for a direct call, else the instrumenting one.
    QScriptValue originalEval = global.property(QStringLiteral("eval"));
    QScriptValue evalAsPlainCall =
        engine.evaluate(QStringLiteral("(function (e) { return function (code) { return e(code); }; })"))
            .call(QScriptValue(), QScriptValueList() << originalEval);
    QScriptValue instrumentingEval = engine.newFunction(indirectEval, 1);
    instrumentingEval.setProperty(QStringLiteral("prototype"), QScriptValue());
    instrumentingEval.setData(evalAsPlainCall);
    QScriptValue getter = engine.newFunction(globalEval, 0);
    QScriptValue evals = engine.newArray(2);
    evals.setProperty(0, originalEval);
    evals.setProperty(1, instrumentingEval);
    getter.setData(evals);
    global.setProperty(QStringLiteral("eval"), QScriptValue());
    global.setProperty(QStringLiteral("eval"), getter,
                       QScriptValue::PropertyGetter | QScriptValue::Undeletable | QScriptValue::SkipInEnumeration);

    // Function keeps its prototype, whose constructor becomes the guard.
    const QScriptValue originalFunction = global.property(QStringLiteral("Function"));
    QScriptValue function =
        engine.newFunction(makeFunction, originalFunction.property(QStringLiteral("prototype")), 1);
    function.setData(originalFunction);
    global.setProperty(QStringLiteral("Function"), function,
                       QScriptValue::SkipInEnumeration | QScriptValue::Undeletable);

    QScriptValue arrayPrototype = global.property(QStringLiteral("Array")).property(QStringLiteral("prototype"));
    static const char *const walking[] = {"toString",  "toLocaleString", "join",    "reverse", "shift",
                                          "slice",     "splice",         "unshift", "every",   "forEach",
                                          "some",      "indexOf",        "lastIndexOf", "filter", "reduce",
                                          "reduceRight", "map"};
    const auto guard = [&](QScriptValue object, const QString &name, int walk) {
        Put(engine, object, name, guardedWalk, guardData(engine, object.property(name), walk, arrayPrototype));
    };
    for (const char *name : walking)
        guard(arrayPrototype, QString::fromLatin1(name), Receiver);
    guard(arrayPrototype, QStringLiteral("sort"), SortedReceiver);
    guard(arrayPrototype, QStringLiteral("concat"), ReceiverAndArguments);
    guard(originalFunction.property(QStringLiteral("prototype")), QStringLiteral("apply"), ArgumentList);
    QScriptValue json = global.property(QStringLiteral("JSON"));
    QScriptValue stringifyData = engine.newArray(2);
    stringifyData.setProperty(0, json.property(QStringLiteral("stringify")));
    stringifyData.setProperty(1, arrayPrototype);
    Put(engine, json, QStringLiteral("stringify"), guardedStringify, stringifyData);

    ZuScriptStringGuards::Install(engine);
    ZuScriptJsonParse::Install(engine);
    ZuScriptAccessorGuards::Install(engine);
    ZuScriptRegExpGuards::Install(engine);
}

} // namespace zuconfiguration
