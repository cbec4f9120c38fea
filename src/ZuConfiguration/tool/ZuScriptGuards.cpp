#include "ZuScriptGuards.h"

#include "ZuScript.h"
#include "ZuScriptAccessorGuards.h"
#include "ZuScriptCodeGuards.h"
#include "ZuScriptGuardKit.h"
#include "ZuScriptJoinGuards.h"
#include "ZuScriptJsonParse.h"
#include "ZuScriptJsonStringify.h"
#include "ZuScriptKeyWalk.h"
#include "ZuScriptObjectGuards.h"
#include "ZuScriptRegExpGuards.h"
#include "ZuScriptStringGuards.h"
#include "ZuScriptTimeLimit.h"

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

QScriptValue check(QScriptContext *, QScriptEngine *)
{
    ZuScriptTimeLimit::CheckCurrent();
    return QScriptValue(true);
}

// "".$zuNotReference(): where a for ... in whose left side is no reference is reached.
QScriptValue notReference(QScriptContext *context, QScriptEngine *)
{
    return context->throwError(QScriptContext::ReferenceError,
                               QStringLiteral("Left side of for-in statement is not a reference."));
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
        refusal = ZuScriptGuards::LengthRefusal(receiver, arrayPrototype, ZuScript::MaxArrayLength, total);
        break;
    case SortedReceiver:
        refusal = ZuScriptGuards::LengthRefusal(receiver, arrayPrototype,
                                                isArray(receiver, arrayPrototype) ? ZuScript::MaxArrayLength
                                                                                  : ZuScript::MaxSortedObjectLength,
                                                total);
        break;
    case ReceiverAndArguments:
        refusal = ZuScriptGuards::LengthRefusal(receiver, arrayPrototype, ZuScript::MaxArrayLength, total);
        for (int i = 0; refusal.isEmpty() && i < context->argumentCount(); ++i) {
            if (context->argument(i).isArray())
                refusal = ZuScriptGuards::LengthRefusal(context->argument(i), arrayPrototype,
                                                        ZuScript::MaxArrayLength, total);
        }
        break;
    case ArgumentList:
        refusal =
            ZuScriptGuards::LengthRefusal(context->argument(1), arrayPrototype, ZuScript::MaxArrayLength, total);
        break;
    }
    if (engine->hasUncaughtException())
        return engine->uncaughtException();
    if (!refusal.isEmpty())
        return context->throwError(QScriptContext::RangeError, refusal);
    return data.property(0).call(receiver, argumentsOf(context));
}

} // namespace

QString ZuScriptGuards::LengthRefusal(const QScriptValue &value, const QScriptValue &arrayPrototype, quint32 limit,
                                      quint64 &total)
{
    if (!value.isObject())
        return QString();
    const QScriptString &name = ZuScriptGuardKit::Of(value.engine()).length;
    quint32 length = 0;
    if (isArray(value, arrayPrototype)) {
        length = value.property(name).toUInt32();
    } else {
        // The native reads the length again: it must answer the same.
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
    stringPrototype.setProperty(QStringLiteral("$zuNotReference"), engine.newFunction(notReference, 0), fixed);
    ZuScriptKeyWalk::Install(engine, stringPrototype);

    // Function.prototype stays when Function's guard takes its place.
    const QScriptValue functionPrototype = global.property(QStringLiteral("Function")).property(QStringLiteral("prototype"));
    ZuScriptCodeGuards::Install(engine, global, stringPrototype);

    QScriptValue arrayPrototype = global.property(QStringLiteral("Array")).property(QStringLiteral("prototype"));
    static const char *const walking[] = {"reverse", "shift",       "slice",  "splice", "unshift",
                                          "every",   "forEach",     "some",   "indexOf", "lastIndexOf",
                                          "filter",  "reduce",      "reduceRight", "map"};
    const auto guard = [&](QScriptValue object, const QString &name, int walk) {
        Put(engine, object, name, guardedWalk, guardData(engine, object.property(name), walk, arrayPrototype));
    };
    for (const char *name : walking)
        guard(arrayPrototype, QString::fromLatin1(name), Receiver);
    guard(arrayPrototype, QStringLiteral("sort"), SortedReceiver);
    guard(arrayPrototype, QStringLiteral("concat"), ReceiverAndArguments);
    guard(functionPrototype, QStringLiteral("apply"), ArgumentList);

    ZuScriptJoinGuards::Install(engine);
    ZuScriptStringGuards::Install(engine);
    ZuScriptJsonParse::Install(engine);
    ZuScriptJsonStringify::Install(engine);
    ZuScriptAccessorGuards::Install(engine);
    ZuScriptRegExpGuards::Install(engine);
    // Outside the accessor guards: a list of properties too long for the time left is refused
    // before any of it is defined.
    ZuScriptObjectGuards::Install(engine);
}

} // namespace zuconfiguration
