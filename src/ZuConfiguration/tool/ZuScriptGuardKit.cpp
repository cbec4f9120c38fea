#include "ZuScriptGuardKit.h"

#include <QPointer>
#include <QScriptEngine>

namespace zuconfiguration {

namespace {

// The kit of the engine a guard of this thread ran in last (cleared when that engine goes, on
// whatever thread it goes).
thread_local QPointer<ZuScriptGuardKit> t_kit;

} // namespace

ZuScriptGuardKit::ZuScriptGuardKit(QScriptEngine &engine)
    : QObject(&engine)
{
    // No run has set a global object of its own yet: this is the engine's own.
    global = engine.globalObject();
    string = global.property(QStringLiteral("String"));
    number = global.property(QStringLiteral("Number"));
    object = global.property(QStringLiteral("Object"));
    objectKeys = object.property(QStringLiteral("keys"));
    describeOwn = object.property(QStringLiteral("getOwnPropertyDescriptor"));
    const QScriptValue objectPrototype = object.property(QStringLiteral("prototype"));
    hasOwn = objectPrototype.property(QStringLiteral("hasOwnProperty"));
    classOf = objectPrototype.property(QStringLiteral("toString"));
    const QScriptValue functionPrototype =
        global.property(QStringLiteral("Function")).property(QStringLiteral("prototype"));
    apply = functionPrototype.property(QStringLiteral("apply"));
    functionText = functionPrototype.property(QStringLiteral("toString"));
    regExp = global.property(QStringLiteral("RegExp"));
    exec = regExp.property(QStringLiteral("prototype")).property(QStringLiteral("exec"));
    const QScriptValue stringPrototype = string.property(QStringLiteral("prototype"));
    indexOf = stringPrototype.property(QStringLiteral("indexOf"));
    lastIndexOf = stringPrototype.property(QStringLiteral("lastIndexOf"));
    split = stringPrototype.property(QStringLiteral("split"));
    replace = stringPrototype.property(QStringLiteral("replace"));
    match = stringPrototype.property(QStringLiteral("match"));
    search = stringPrototype.property(QStringLiteral("search"));
    length = engine.toStringHandle(QStringLiteral("length"));
    source = engine.toStringHandle(QStringLiteral("source"));
    globalFlag = engine.toStringHandle(QStringLiteral("global"));
}

ZuScriptGuardKit::~ZuScriptGuardKit() = default;

bool ZuScriptGuardKit::IsScriptFunction(const QScriptValue &value) const
{
    return value.isFunction() && !functionText.call(value).toString().contains(QLatin1String("[native code]"));
}

QScriptValue ZuScriptGuardKit::CallAsTheEngineCalls(const QScriptValue &function, bool scriptFunction,
                                                   const QScriptValueList &arguments) const
{
    if (!scriptFunction)
        return QScriptValue(function).call(global, arguments);
    // Through apply with an undefined this, which a function of the script takes for the global
    // object (QScriptValue::call cannot give an undefined this).
    QScriptValue list = function.engine()->newArray(uint(arguments.size()));
    for (int i = 0; i < arguments.size(); ++i)
        list.setProperty(quint32(i), arguments.at(i));
    return apply.call(function, QScriptValueList() << QScriptValue(QScriptValue::UndefinedValue) << list);
}

const ZuScriptGuardKit &ZuScriptGuardKit::Of(QScriptEngine *engine)
{
    if (!t_kit || t_kit->parent() != engine)
        t_kit = engine->findChild<ZuScriptGuardKit *>(QString(), Qt::FindDirectChildrenOnly);
    return *t_kit;
}

} // namespace zuconfiguration
