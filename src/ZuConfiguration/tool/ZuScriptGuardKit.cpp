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
    const QScriptValue global = engine.globalObject();
    string = global.property(QStringLiteral("String"));
    number = global.property(QStringLiteral("Number"));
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
}

ZuScriptGuardKit::~ZuScriptGuardKit() = default;

const ZuScriptGuardKit &ZuScriptGuardKit::Of(QScriptEngine *engine)
{
    if (!t_kit || t_kit->parent() != engine)
        t_kit = engine->findChild<ZuScriptGuardKit *>(QString(), Qt::FindDirectChildrenOnly);
    return *t_kit;
}

} // namespace zuconfiguration
