/*
 * Each guarded function of Object is replaced by the same native, guardedListing, told apart by an
 * array that Install attaches to it: the native it replaces, the name to show in a refusal, and
 * which argument has its keys listed. A call reads that array from its callee, has the argument's
 * keys weighed by ZuScriptKeyListing, and then throws or passes the call on.
 */
#include "ZuScriptObjectGuards.h"

#include "ZuScriptGuards.h"
#include "ZuScriptKeyListing.h"
#include "ZuScriptTimeLimit.h"

#include <QScriptContext>
#include <QScriptEngine>

namespace zuconfiguration {

namespace {

// Which argument holds the object whose keys a native lists.
enum Listed { FirstArgument, PropertiesOfAnObject, PropertiesOfANewObject };

QScriptValue guardedListing(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    const QScriptValue data = context->callee().data();
    QScriptValue listed;
    switch (Listed(data.property(2).toInt32())) {
    case FirstArgument:
        listed = context->argument(0);
        break;
    case PropertiesOfAnObject:
        // The native refuses a target that is no object before it lists anything.
        if (context->argument(0).isObject())
            listed = context->argument(1);
        break;
    case PropertiesOfANewObject:
        // Null is a valid prototype for Object.create, so its properties are weighed too. For any
        // other non-object, listed stays invalid, the weighing is skipped and the native deals
        // with the call.
        if (context->argument(0).isObject() || context->argument(0).isNull())
            listed = context->argument(1);
        break;
    }
    if (listed.isObject()) {
        const quint64 listable = ZuScriptKeyListing::ListableKeys();
        const ZuScriptKeyListing::Keys keys = ZuScriptKeyListing::OwnLongKeys(engine, listed, listable);
        // Zero means no long array or String object. An array too long to count carries its length
        // here, so it still reaches Refusal.
        if (keys.keys > 0) {
            const QString refusal = ZuScriptKeyListing::Refusal(data.property(1).toString(), keys, listable);
            if (!refusal.isEmpty())
                return context->throwError(QScriptContext::RangeError, refusal);
        }
    }
    return data.property(0).call(context->thisObject(), ZuScriptGuards::ArgumentsOf(context));
}

} // namespace

void ZuScriptObjectGuards::Install(QScriptEngine &engine)
{
    QScriptValue object = engine.globalObject().property(QStringLiteral("Object"));
    const auto guard = [&](const char *name, Listed listed) {
        const QString key = QString::fromLatin1(name);
        QScriptValue data = engine.newArray(3);
        // Taken before Put replaces the property of this name; read afterwards, it would be the
        // guard, which would then call itself.
        data.setProperty(0, object.property(key));
        data.setProperty(1, QStringLiteral("Object.") + key);
        data.setProperty(2, int(listed));
        ZuScriptGuards::Put(engine, object, key, guardedListing, data);
    };
    guard("keys", FirstArgument);
    guard("getOwnPropertyNames", FirstArgument);
    guard("defineProperties", PropertiesOfAnObject);
    guard("create", PropertiesOfANewObject);
}

} // namespace zuconfiguration
