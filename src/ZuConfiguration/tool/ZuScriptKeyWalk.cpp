#include "ZuScriptKeyWalk.h"

#include "ZuScript.h"
#include "ZuScriptGuardKit.h"
#include "ZuScriptTimeLimit.h"

#include <QRandomGenerator>
#include <QScriptContext>
#include <QScriptEngine>

#include <algorithm>

namespace zuconfiguration {

namespace {

// Keys passed over between two checks of the limit.
constexpr int kSkipsPerCheck = 1024;
// Indices of a long array looked at to tell how many of its elements are there.
constexpr int kSamples = 64;

static_assert(ZuScriptKeyWalk::ObjectSlot == 0 && ZuScriptKeyWalk::NextSlot == 1 && ZuScriptKeyWalk::EndSlot == 2
                  && ZuScriptKeyWalk::MoreSlot == 3 && ZuScriptKeyWalk::PresentSlot == 4
                  && ZuScriptKeyWalk::KeySlot == 5 && ZuScriptKeyWalk::FirstKeySlot == 6,
              "the state $zuKeys makes lists the slots in their order");

// "".$zuKeys(value): the state of a loop over value (see ZuScriptKeyWalk::Slot). The engine's own
// loop lists the keys of an object that start (a native) leaves to it, in script, where it costs
// what the loop would cost the script; start looks only at an object with a "length" in its
// chain, and is told whether the object was made here of a string. Array elements only: no
// accessor of a prototype takes part.
const char *const kKeys = R"(
(function (start, toObject, check, window) {
    return function (value) {
        var made = typeof value === 'string';
        var object = value === null || value === undefined ? null
            : typeof value === 'object' || typeof value === 'function' ? value : toObject(value);
        if (object !== null && 'length' in object) {
            var walk = start(object, made);
            if (walk !== null)
                return walk;
        }
        var state = [object, 6, 6, 0, false, undefined], end = 6;
        if (object !== null) {
            for (var key in object) {
                state[end++] = key;
                if (end % window === 0)
                    check();
            }
        }
        if (end - 6 > window) {
            state[2] = 6 + window;
            state[3] = end;
        } else {
            state[2] = end;
        }
        return state;
    };
})
)";

// name as an array index (a canonical decimal below 2^32 - 1), or false.
bool asIndex(const QString &name, quint32 &index)
{
    bool ok = false;
    const qulonglong value = name.toULongLong(&ok);
    if (!ok || value >= 0xFFFFFFFFull || QString::number(value) != name)
        return false;
    index = quint32(value);
    return true;
}

} // namespace

void ZuScriptKeyWalk::Install(QScriptEngine &engine, QScriptValue stringPrototype)
{
    const QScriptValue::PropertyFlags fixed =
        QScriptValue::ReadOnly | QScriptValue::Undeletable | QScriptValue::SkipInEnumeration;
    const QScriptValue keys =
        engine.evaluate(QString::fromLatin1(kKeys))
            .call(QScriptValue(), QScriptValueList() << engine.newFunction(Start, 1)
                                                     << ZuScriptGuardKit::Of(&engine).object
                                                     << stringPrototype.property(QStringLiteral("$zuCheck"))
                                                     << QScriptValue(Window));
    stringPrototype.setProperty(QStringLiteral("$zuKeys"), keys, fixed);
    stringPrototype.setProperty(QStringLiteral("$zuMoreKeys"), engine.newFunction(MoreKeys, 1), fixed);
}

ZuScriptKeyWalk::ZuScriptKeyWalk(QScriptEngine *engine, const QScriptValue &object)
    : m_engine(engine)
    , m_object(object)
{
}

QScriptValue ZuScriptKeyWalk::Start(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    const QScriptValue object = context->argument(0);
    const bool madeOfText = context->argument(1).toBool();
    // The keys of the long objects of the chain the engine would list; a text is walked here.
    quint64 listed = 0;
    bool walked = false;
    for (QScriptValue part = object; part.isObject(); part = part.prototype()) {
        quint64 keys = 0;
        if (!IsLong(engine, part, keys))
            continue;
        if (madeOfText && part.strictlyEquals(object))
            walked = true;
        else
            listed += keys;
    }
    const quint64 listable = ListableKeys();
    if (listed > listable) {
        return context->throwError(QScriptContext::RangeError,
                                   QStringLiteral("for ... in要列出的键约有%1个，多于脚本剩余的时间内能列出的%2个")
                                       .arg(listed)
                                       .arg(listable));
    }
    if (!walked)
        return QScriptValue(QScriptValue::NullValue);

    // The engine owns the walk, which goes with the state that holds it.
    auto *walk = new ZuScriptKeyWalk(engine, object);
    const QScriptValue handle = engine->newQObject(walk, QScriptEngine::ScriptOwnership);
    if (!walk->Make())
        return engine->uncaughtException();
    QScriptValue state = engine->newArray(FirstKeySlot);
    state.setProperty(ObjectSlot, object);
    state.setProperty(NextSlot, int(FirstKeySlot));
    state.setProperty(EndSlot, int(FirstKeySlot));
    state.setProperty(MoreSlot, handle);
    state.setProperty(PresentSlot, false);
    state.setProperty(KeySlot, QScriptValue(QScriptValue::UndefinedValue));
    return state;
}

quint64 ZuScriptKeyWalk::ListableKeys()
{
    const qint64 remainingMs = ZuScriptTimeLimit::RemainingOfCurrentMs();
    if (remainingMs < 0)
        return MaxListedKeys;
    return std::min<quint64>(MaxListedKeys, quint64(remainingMs) * ListedKeysPerMs);
}

QScriptValue ZuScriptKeyWalk::MoreKeys(QScriptContext *context, QScriptEngine *)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue(false);
    QScriptValue state = context->argument(0);
    const QScriptValue more = state.property(MoreSlot);
    if (!state.isArray() || !(more.isNumber() || more.isQObject()))
        return QScriptValue(false);
    if (more.isNumber()) {
        // The next keys of the list.
        const quint32 next = state.property(NextSlot).toUInt32();
        const quint32 listEnd = more.toUInt32();
        const quint32 end = quint32(std::min<quint64>(listEnd, quint64(next) + Window));
        state.setProperty(EndSlot, end);
        if (end >= listEnd)
            state.setProperty(MoreSlot, 0);
        return QScriptValue(next < end);
    }
    auto *walk = qobject_cast<ZuScriptKeyWalk *>(more.toQObject());
    if (!walk) {
        state.setProperty(MoreSlot, 0);
        return QScriptValue(false);
    }
    quint32 end = FirstKeySlot;
    for (QScriptValue key = walk->Next(); key.isValid(); key = walk->Next()) {
        state.setProperty(end++, key);
        if (end == FirstKeySlot + Window)
            break;
    }
    state.setProperty(NextSlot, int(FirstKeySlot));
    state.setProperty(EndSlot, end);
    if (end < FirstKeySlot + Window)
        state.setProperty(MoreSlot, 0);
    return QScriptValue(end > FirstKeySlot);
}

bool ZuScriptKeyWalk::Make()
{
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(m_engine);
    Part text;
    text.listed = false;
    text.length = m_object.property(kit.length, QScriptValue::ResolveLocal).toUInt32();
    m_parts.append(text);
    for (QScriptValue object = m_object.prototype(); object.isObject(); object = object.prototype()) {
        if (ZuScriptTimeLimit::CheckCurrent())
            return true; // the next key ends the loop
        Part part;
        part.names = kit.objectKeys.call(QScriptValue(), QScriptValueList() << object);
        if (m_engine->hasUncaughtException())
            return false;
        part.length = part.names.property(kit.length).toUInt32();
        m_parts.append(part);
    }
    return true;
}

bool ZuScriptKeyWalk::IsLong(QScriptEngine *engine, const QScriptValue &object, quint64 &keys)
{
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    if (object.isArray()) {
        const quint32 length = object.property(kit.length).toUInt32();
        if (length <= ZuScript::MaxArrayLength)
            return false;
        // The elements there (a sparse array lists few), estimated from one index at a random
        // place in each of kSamples equal stretches, so that no array can hide its elements from
        // the count.
        int present = 0;
        for (int i = 0; i < kSamples; ++i) {
            const quint64 start = quint64(length) * quint64(i) / kSamples;
            const quint64 end = quint64(length) * quint64(i + 1) / kSamples;
            const quint32 index = quint32(start + QRandomGenerator::global()->bounded(quint32(end - start)));
            if (kit.hasOwn.call(object, QScriptValueList() << QScriptValue(engine, QString::number(index))).toBool())
                ++present;
        }
        keys = quint64(length) * quint64(present) / kSamples;
        return true;
    }
    // A String object's length is its own, read only and no accessor; reading such a length
    // runs nothing, and only then is the object asked what it is.
    const QScriptValue::PropertyFlags flags = object.propertyFlags(kit.length, QScriptValue::ResolveLocal);
    if (!(flags & QScriptValue::ReadOnly) || (flags & (QScriptValue::PropertyGetter | QScriptValue::PropertySetter)))
        return false;
    const quint32 length = object.property(kit.length, QScriptValue::ResolveLocal).toUInt32();
    keys = length;
    return length > ZuScript::MaxArrayLength
        && kit.classOf.call(object).toString() == QLatin1String("[object String]");
}

bool ZuScriptKeyWalk::Seen(const QString &name, int part)
{
    if (part == 0)
        return false;
    quint32 index = 0;
    const bool isIndex = asIndex(name, index);
    for (int i = 0; i < part; ++i) {
        if (!m_parts.at(i).listed && isIndex && index < m_parts.at(i).length)
            return true;
    }
    for (; m_seenUpTo < part; ++m_seenUpTo) {
        const Part &earlier = m_parts.at(m_seenUpTo);
        if (!earlier.listed)
            continue;
        for (quint32 i = 0; i < earlier.length; ++i)
            m_seen.insert(earlier.names.property(i).toString());
    }
    return m_seen.contains(name);
}

QScriptValue ZuScriptKeyWalk::Next()
{
    int skipped = 0;
    while (m_part < m_parts.size()) {
        if (++skipped % kSkipsPerCheck == 0 && ZuScriptTimeLimit::CheckCurrent())
            return QScriptValue();
        const Part &part = m_parts.at(m_part);
        if (m_position >= part.length) {
            ++m_part;
            m_position = 0;
            continue;
        }
        const quint32 position = m_position++;
        const QScriptValue key = part.listed ? part.names.property(position)
                                             : QScriptValue(m_engine, QString::number(position));
        if (m_part > 0 && Seen(key.toString(), m_part))
            continue;
        return key;
    }
    return QScriptValue();
}

} // namespace zuconfiguration
