#include "ZuScriptAccessorGuards.h"

#include "ZuScriptGuardKit.h"
#include "ZuScriptGuards.h"
#include "ZuScriptTimeLimit.h"

#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptValueIterator>

namespace zuconfiguration {

namespace {

// The fields of a property descriptor, in the order the engine reads them.
const char *const kFields[] = {"enumerable", "configurable", "value", "writable", "get", "set"};
// Descriptors copied between two checks of the limit, and members of a literal gone through.
constexpr quint32 kCopiesPerCheck = 1024;
constexpr quint32 kMembersPerCheck = 1024;

// The added setter: a write to a getter-only property does nothing.
QScriptValue ignoreWrite(QScriptContext *, QScriptEngine *)
{
    return QScriptValue(QScriptValue::UndefinedValue);
}

bool isDefined(const QScriptValue &value)
{
    return value.isValid() && !value.isUndefined();
}

// descriptor read as the engine reads a property descriptor, each field present (its own or
// inherited) read once, into a plain object without prototype. A descriptor that is no object
// is taken as it is (the engine refuses it with its own error). False when a read threw.
bool copyDescriptor(QScriptEngine *engine, const QScriptValue &descriptor, QScriptValue &copy)
{
    if (!descriptor.isObject()) {
        copy = descriptor;
        return true;
    }
    copy = engine->newObject();
    copy.setPrototype(QScriptValue(QScriptValue::NullValue));
    for (const char *field : kFields) {
        const QString name = QString::fromLatin1(field);
        const QScriptValue value = descriptor.property(name);
        if (engine->hasUncaughtException())
            return false;
        if (value.isValid())
            copy.setProperty(name, value);
    }
    return true;
}

// Gives copy (a copied descriptor for the property name of object, or of a new object when
// object is invalid) the added setter where the property would otherwise end up an accessor with
// a getter and no setter. False when reading the property as it is threw.
bool addSetterWhereNeeded(QScriptEngine *engine, const ZuScriptGuardKit &kit, const QScriptValue &object,
                          const QString &name, QScriptValue &copy)
{
    if (!copy.isObject())
        return true;
    const QScriptValue get = copy.property(QStringLiteral("get"));
    const QScriptValue set = copy.property(QStringLiteral("set"));
    const bool data = copy.property(QStringLiteral("value")).isValid()
        || copy.property(QStringLiteral("writable")).isValid();
    bool accessor = get.isValid() || set.isValid();
    QScriptValue getter = get;
    QScriptValue setter = set;
    if (!data && (!get.isValid() || !set.isValid()) && object.isObject()) {
        // What the descriptor leaves out stays as the property has it.
        const QScriptValue existing =
            kit.describeOwn.call(QScriptValue(), QScriptValueList() << object << QScriptValue(engine, name));
        if (engine->hasUncaughtException())
            return false;
        if (existing.isObject() && !existing.property(QStringLiteral("value")).isValid()
            && !existing.property(QStringLiteral("writable")).isValid()) {
            accessor = true;
            if (!get.isValid())
                getter = existing.property(QStringLiteral("get"));
            if (!set.isValid())
                setter = existing.property(QStringLiteral("set"));
        }
    }
    if (accessor && isDefined(getter) && !isDefined(setter))
        copy.setProperty(QStringLiteral("set"), kit.addedSetter);
    return true;
}

QScriptValueList argumentsOf(QScriptContext *context)
{
    QScriptValueList arguments;
    for (int i = 0; i < context->argumentCount(); ++i)
        arguments << context->argument(i);
    return arguments;
}

// Object.defineProperty(object, name, descriptor).
QScriptValue defineProperty(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    QScriptValue original = context->callee().data();
    const QScriptValue object = context->argument(0);
    if (!object.isObject())
        return original.call(QScriptValue(), argumentsOf(context));
    const QString name = context->argument(1).toString();
    if (engine->hasUncaughtException())
        return engine->uncaughtException();
    QScriptValue copy;
    if (!copyDescriptor(engine, context->argument(2), copy) || !addSetterWhereNeeded(engine, kit, object, name, copy))
        return engine->uncaughtException();
    return original.call(QScriptValue(), QScriptValueList() << object << QScriptValue(engine, name) << copy);
}

// The descriptors of properties (an object) as Object.defineProperties and Object.create read
// them, copied, each with the added setter where needed for object (invalid for a new one), in
// a plain object without prototype. False when a read threw or the run was stopped.
bool copyDescriptors(QScriptEngine *engine, const ZuScriptGuardKit &kit, const QScriptValue &object,
                     const QScriptValue &properties, QScriptValue &copies)
{
    const QScriptValue keys = kit.objectKeys.call(QScriptValue(), QScriptValueList() << properties);
    if (engine->hasUncaughtException())
        return false;
    copies = engine->newObject();
    copies.setPrototype(QScriptValue(QScriptValue::NullValue));
    const quint32 count = keys.property(kit.length).toUInt32();
    for (quint32 i = 0; i < count; ++i) {
        if ((i + 1) % kCopiesPerCheck == 0 && ZuScriptTimeLimit::CheckCurrent())
            return false;
        const QString name = keys.property(i).toString();
        QScriptValue copy;
        if (!copyDescriptor(engine, properties.property(name), copy) || engine->hasUncaughtException()
            || !addSetterWhereNeeded(engine, kit, object, name, copy)) {
            return false;
        }
        if (name == QLatin1String("__proto__")) {
            // An own property of that name, not the prototype.
            QScriptValue field = engine->newObject();
            field.setProperty(QStringLiteral("value"), copy);
            field.setProperty(QStringLiteral("enumerable"), true);
            kit.object.property(QStringLiteral("defineProperty"))
                .call(QScriptValue(), QScriptValueList() << copies << QScriptValue(engine, name) << field);
        } else {
            copies.setProperty(name, copy);
        }
    }
    return true;
}

// Object.defineProperties(object, properties).
QScriptValue defineProperties(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    QScriptValue original = context->callee().data();
    const QScriptValue object = context->argument(0);
    const QScriptValue properties = context->argument(1);
    if (!object.isObject() || !properties.isObject())
        return original.call(QScriptValue(), argumentsOf(context));
    QScriptValue copies;
    if (!copyDescriptors(engine, kit, object, properties, copies))
        return engine->uncaughtException();
    return original.call(QScriptValue(), QScriptValueList() << object << copies);
}

// Object.create(prototype, properties).
QScriptValue create(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    QScriptValue original = context->callee().data();
    const QScriptValue prototype = context->argument(0);
    const QScriptValue properties = context->argument(1);
    if (!(prototype.isObject() || prototype.isNull()) || !properties.isObject())
        return original.call(QScriptValue(), argumentsOf(context));
    QScriptValue copies;
    if (!copyDescriptors(engine, kit, QScriptValue(), properties, copies))
        return engine->uncaughtException();
    return original.call(QScriptValue(), QScriptValueList() << prototype << copies);
}

// Whether the own property name of object is an accessor with a getter and no setter.
bool getterOnly(QScriptEngine *engine, const ZuScriptGuardKit &kit, const QScriptValue &object, const QString &name)
{
    const QScriptValue existing =
        kit.describeOwn.call(QScriptValue(), QScriptValueList() << object << QScriptValue(engine, name));
    return existing.isObject() && !existing.property(QStringLiteral("value")).isValid()
        && !existing.property(QStringLiteral("writable")).isValid()
        && isDefined(existing.property(QStringLiteral("get"))) && !isDefined(existing.property(QStringLiteral("set")));
}

// Object.prototype.__defineGetter__(name, getter): the engine's, then the added setter when the
// property has none.
QScriptValue defineGetter(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    const QScriptValue data = context->callee().data();
    const QScriptValue object = context->thisObject();
    const QString name = context->argument(0).toString();
    if (engine->hasUncaughtException())
        return engine->uncaughtException();
    const QScriptValue result =
        data.property(0).call(object, QScriptValueList() << QScriptValue(engine, name) << context->argument(1));
    if (engine->hasUncaughtException() || !object.isObject())
        return result;
    if (getterOnly(engine, kit, object, name))
        data.property(1).call(object, QScriptValueList() << QScriptValue(engine, name) << kit.addedSetter);
    return result;
}

// "".$zuAccessors(object): an object literal that makes a getter, its getter-only members given
// the added setter. Such a literal is an ordinary object with no more members than its text
// writes. A script may call this by a computed name with anything: what is no ordinary object
// (an array or a String object, whose indices the engine would list all at once, unchecked) is
// answered as it is, and the members of one the script made are listed no faster than it made
// them, checked as they are gone through.
QScriptValue literalAccessors(QScriptContext *context, QScriptEngine *engine)
{
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    QScriptValue object = context->argument(0);
    if (!object.isObject() || kit.classOf.call(object).toString() != QLatin1String("[object Object]"))
        return object;
    quint32 seen = 0;
    for (QScriptValueIterator it(object); it.hasNext();) {
        if (++seen % kMembersPerCheck == 0 && ZuScriptTimeLimit::CheckCurrent())
            return QScriptValue();
        it.next();
        if ((it.flags() & QScriptValue::PropertyGetter) && getterOnly(engine, kit, object, it.name()))
            object.setProperty(it.name(), kit.addedSetter, QScriptValue::PropertySetter);
    }
    return object;
}

} // namespace

void ZuScriptAccessorGuards::Install(QScriptEngine &engine)
{
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(&engine);
    kit.addedSetter = engine.newFunction(ignoreWrite, 1);
    kit.addedSetter.setProperty(QStringLiteral("prototype"), QScriptValue());

    QScriptValue global = engine.globalObject();
    QScriptValue stringPrototype = global.property(QStringLiteral("String")).property(QStringLiteral("prototype"));
    stringPrototype.setProperty(QStringLiteral("$zuAccessors"), engine.newFunction(literalAccessors, 1),
                                QScriptValue::ReadOnly | QScriptValue::Undeletable | QScriptValue::SkipInEnumeration);

    QScriptValue object = global.property(QStringLiteral("Object"));
    const auto guard = [&](QScriptValue owner, const char *name, QScriptEngine::FunctionSignature function) {
        const QString key = QString::fromLatin1(name);
        ZuScriptGuards::Put(engine, owner, key, function, owner.property(key));
    };
    guard(object, "defineProperty", defineProperty);
    guard(object, "defineProperties", defineProperties);
    guard(object, "create", create);

    QScriptValue objectPrototype = object.property(QStringLiteral("prototype"));
    QScriptValue definers = engine.newArray(2);
    definers.setProperty(0, objectPrototype.property(QStringLiteral("__defineGetter__")));
    definers.setProperty(1, objectPrototype.property(QStringLiteral("__defineSetter__")));
    ZuScriptGuards::Put(engine, objectPrototype, QStringLiteral("__defineGetter__"), defineGetter, definers);
}

bool ZuScriptAccessorGuards::IsAddedSetter(QScriptEngine *engine, const QScriptValue &setter)
{
    return setter.strictlyEquals(ZuScriptGuardKit::Of(engine).addedSetter);
}

QString ZuScriptAccessorGuards::LiteralStart()
{
    return QStringLiteral("(\"\".$zuAccessors(");
}

QString ZuScriptAccessorGuards::LiteralEnd()
{
    return QStringLiteral("))");
}

} // namespace zuconfiguration
