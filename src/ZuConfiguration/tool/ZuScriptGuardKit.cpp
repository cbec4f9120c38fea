#include "ZuScriptGuardKit.h"

#include <QPointer>
#include <QScriptEngine>

namespace zuconfiguration {

namespace {

// The kit of the engine a guard of this thread ran in last (cleared when that engine goes, on
// whatever thread it goes).
thread_local QPointer<ZuScriptGuardKit> t_kit;

// Made in the engine's own global object: "this" of a function called as a plain function is
// the global object itself there, whatever object a run later sets as the global object.
const char *const kPlainCall = R"(
(function (apply) {
    var global = (function () { return this; })();
    return function (f, list) { return apply.call(f, global, list); };
})
)";

} // namespace

ZuScriptGuardKit::ZuScriptGuardKit(QScriptEngine &engine)
    : QObject(&engine)
{
    const QScriptValue global = engine.globalObject();
    string = global.property(QStringLiteral("String"));
    number = global.property(QStringLiteral("Number"));
    object = global.property(QStringLiteral("Object"));
    objectKeys = object.property(QStringLiteral("keys"));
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
    callAsPlainFunction = engine.evaluate(QString::fromLatin1(kPlainCall)).call(QScriptValue(), QScriptValueList() << apply);
    length = engine.toStringHandle(QStringLiteral("length"));
    source = engine.toStringHandle(QStringLiteral("source"));
}

ZuScriptGuardKit::~ZuScriptGuardKit() = default;

const ZuScriptGuardKit &ZuScriptGuardKit::Of(QScriptEngine *engine)
{
    if (!t_kit || t_kit->parent() != engine)
        t_kit = engine->findChild<ZuScriptGuardKit *>(QString(), Qt::FindDirectChildrenOnly);
    return *t_kit;
}

} // namespace zuconfiguration
