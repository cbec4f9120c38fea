#include "ZuScriptJoinGuards.h"

#include "ZuScript.h"
#include "ZuScriptGuardKit.h"
#include "ZuScriptGuards.h"
#include "ZuScriptTimeLimit.h"

#include <QScriptContext>
#include <QScriptEngine>
#include <QVector>

namespace zuconfiguration {

namespace {

enum Kind { Join, ToString, ToLocaleString };

// The text of receiver's elements joined by separator, as the engine's natives make it; or,
// once their texts and the separators come to more than maxLength characters, that count. Made
// once per engine, called only by the guards; it reads nothing but the receiver's elements, and
// calls only what it is given.
const char *const kJoined = R"(
(function (toText, toLocaleText, maxLength) {
    return function (receiver, length, separator, locale) {
        var joined = '', total = length > 1 ? (length - 1) * separator.length : 0;
        if (total > maxLength)
            return total;
        for (var k = 0; k < length; ++k) {
            if (k > 0)
                joined += separator;
            var element = receiver[k];
            if (element === void 0 || element === null)
                continue;
            var text = locale ? toLocaleText(element) : typeof element === 'string' ? element : toText(element);
            total += text.length;
            if (total > maxLength)
                return total;
            joined += text;
        }
        return joined;
    };
})
)";

// The receivers being made texts on this thread: the engine gives the empty text for one met
// again inside itself.
struct Receiver
{
    QScriptEngine *engine;
    qint64 id;
    bool operator==(const Receiver &other) const { return engine == other.engine && id == other.id; }
};
thread_local QVector<Receiver> t_receivers;

class ReceiverScope
{
public:
    explicit ReceiverScope(const Receiver &receiver) { t_receivers.append(receiver); }
    ~ReceiverScope() { t_receivers.removeLast(); }
    ReceiverScope(const ReceiverScope &) = delete;
    ReceiverScope &operator=(const ReceiverScope &) = delete;
};

// An element made a text as the engine's toLocaleString makes it: its own toLocaleString, called
// on it, when that is a function, the answer made a text; else the element made a text.
QScriptValue localeText(QScriptContext *context, QScriptEngine *engine)
{
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    const QScriptValue element = context->argument(0);
    QScriptValue object = element.isObject() ? element : engine->toObject(element);
    QScriptValue conversion = object.property(QStringLiteral("toLocaleString"));
    if (engine->hasUncaughtException())
        return conversion;
    QScriptValue text = element;
    if (conversion.isFunction()) {
        // A function of the script sees an element that is no object as the object made of it,
        // as it would be called by the engine; a native takes either.
        text = conversion.call(object);
        if (engine->hasUncaughtException())
            return text;
    }
    return kit.string.call(QScriptValue(), QScriptValueList{text});
}

QScriptValue guardedJoin(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    const QScriptValue data = context->callee().data();
    const Kind kind = Kind(data.property(1).toInt32());
    QScriptValue receiver = context->thisObject();
    // A call from here would take a primitive receiver for the global object.
    if (!receiver.isObject() && !receiver.isUndefined() && !receiver.isNull())
        receiver = engine->toObject(receiver);
    if (kind != Join && !receiver.isArray()) {
        // The native's TypeError.
        return data.property(0).call(receiver, ZuScriptGuards::ArgumentsOf(context));
    }
    const Receiver self{engine, receiver.objectId()};
    if (t_receivers.contains(self))
        return QScriptValue(engine, QString());
    const ReceiverScope scope(self);

    QScriptValue separator(engine, QStringLiteral(","));
    if (kind == Join && !context->argument(0).isUndefined()) {
        separator = context->argument(0);
        if (!separator.isString()) {
            const bool runsCode = separator.isObject();
            separator = kit.string.call(QScriptValue(), QScriptValueList{separator});
            if (runsCode && engine->hasUncaughtException())
                return separator;
        }
    }
    quint64 length = 0;
    const QString refusal =
        ZuScriptGuards::LengthRefusal(receiver, data.property(2), ZuScript::MaxArrayLength, length);
    if (engine->hasUncaughtException())
        return engine->uncaughtException();
    if (!refusal.isEmpty())
        return context->throwError(QScriptContext::RangeError, refusal);

    const QScriptValue joined = data.property(3).call(
        QScriptValue(), QScriptValueList{receiver, QScriptValue(uint(length)), separator, QScriptValue(kind == ToLocaleString)});
    if (joined.isNumber() && !engine->hasUncaughtException()) {
        return context->throwError(QScriptContext::RangeError, QStringLiteral("%1生成的文本超过%2个字符")
                                                                   .arg(data.property(4).toString())
                                                                   .arg(ZuScriptJoinGuards::MaxJoinedLength));
    }
    return joined;
}

} // namespace

void ZuScriptJoinGuards::Install(QScriptEngine &engine)
{
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(&engine);
    QScriptValue arrayPrototype =
        engine.globalObject().property(QStringLiteral("Array")).property(QStringLiteral("prototype"));
    const QScriptValue joined =
        engine.evaluate(QString::fromLatin1(kJoined))
            .call(QScriptValue(), QScriptValueList{kit.string, engine.newFunction(localeText, 1),
                                                   QScriptValue(double(MaxJoinedLength))});
    const auto guard = [&](const char *name, Kind kind) {
        const QString key = QString::fromLatin1(name);
        QScriptValue data = engine.newArray(5);
        data.setProperty(0, arrayPrototype.property(key));
        data.setProperty(1, int(kind));
        data.setProperty(2, arrayPrototype);
        data.setProperty(3, joined);
        data.setProperty(4, key);
        ZuScriptGuards::Put(engine, arrayPrototype, key, guardedJoin, data);
    };
    guard("join", Join);
    guard("toString", ToString);
    guard("toLocaleString", ToLocaleString);
}

} // namespace zuconfiguration
