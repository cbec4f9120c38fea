#include "ZuScriptKeyWalk.h"

#include "ZuScript.h"
#include "ZuScriptTimeLimit.h"

#include <QScriptContext>
#include <QScriptEngine>

namespace zuconfiguration {

namespace {

const QString kKeys = QStringLiteral("keys");
const QString kHasOwn = QStringLiteral("hasOwn");
const QString kClassOf = QStringLiteral("classOf");
const QString kLength = QStringLiteral("length");

// Keys passed over between two checks of the limit.
constexpr int kSkipsPerCheck = 1024;
// Indices of a long array looked at to tell whether its elements are mostly there.
constexpr int kSamples = 64;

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

QScriptValue ZuScriptKeyWalk::Kit(QScriptEngine &engine)
{
    const QScriptValue object = engine.globalObject().property(QStringLiteral("Object"));
    const QScriptValue prototype = object.property(QStringLiteral("prototype"));
    QScriptValue kit = engine.newObject();
    kit.setProperty(kKeys, object.property(kKeys));
    kit.setProperty(kHasOwn, prototype.property(QStringLiteral("hasOwnProperty")));
    kit.setProperty(kClassOf, prototype.property(QStringLiteral("toString")));
    return kit;
}

ZuScriptKeyWalk::ZuScriptKeyWalk(QScriptEngine *engine, const QScriptValue &kit, const QScriptValue &object)
    : m_engine(engine)
    , m_keys(kit.property(kKeys))
    , m_hasOwn(kit.property(kHasOwn))
    , m_classOf(kit.property(kClassOf))
    , m_object(object)
{
}

QScriptValue ZuScriptKeyWalk::Keys(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    const QScriptValue value = context->argument(0);
    const QScriptValue object = value.isNull() || value.isUndefined() ? QScriptValue() : engine->toObject(value);
    QScriptValue walk = engine->newObject();
    // The engine owns the walk, which goes with the object that holds it. The loop asks
    // walk.object whether a key is still there.
    auto *keys = new ZuScriptKeyWalk(engine, context->callee().data(), object);
    walk.setData(engine->newQObject(keys, QScriptEngine::ScriptOwnership));
    walk.setProperty(QStringLiteral("object"), object);
    if (!keys->Make())
        return engine->uncaughtException();
    return walk;
}

QScriptValue ZuScriptKeyWalk::NextKey(QScriptContext *context, QScriptEngine *)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue(false);
    QScriptValue walk = context->argument(0);
    auto *keys = qobject_cast<ZuScriptKeyWalk *>(walk.data().toQObject());
    if (!keys)
        return QScriptValue(false);
    const QScriptValue key = keys->Next();
    if (!key.isValid())
        return QScriptValue(false);
    walk.setProperty(QStringLiteral("key"), key);
    return QScriptValue(true);
}

bool ZuScriptKeyWalk::Make()
{
    for (QScriptValue object = m_object; object.isObject(); object = object.prototype()) {
        Part part;
        if (IsHuge(object, part.length)) {
            part.listed = false;
        } else {
            part.names = m_keys.call(QScriptValue(), QScriptValueList() << object);
            if (m_engine->hasUncaughtException())
                return false;
            part.length = part.names.property(kLength).toUInt32();
        }
        m_parts.append(part);
        if (ZuScriptTimeLimit::CheckCurrent())
            return true; // the next key ends the loop
    }
    return true;
}

bool ZuScriptKeyWalk::IsHuge(const QScriptValue &object, quint32 &length) const
{
    if (object.isArray()) {
        length = object.property(kLength).toUInt32();
        if (length <= ZuScript::MaxArrayLength)
            return false;
        // Mostly there: a list of its elements would be long. (A sparse one lists few.)
        int present = 0;
        for (int i = 0; i < kSamples; ++i) {
            const quint32 index = quint32(quint64(length) * quint64(i) / kSamples);
            if (m_hasOwn.call(object, QScriptValueList() << QScriptValue(m_engine, QString::number(index))).toBool())
                ++present;
        }
        return present >= kSamples / 8;
    }
    // A String object's length is read only; any other object's is no String object's.
    if ((object.propertyFlags(kLength, QScriptValue::ResolveLocal) & QScriptValue::ReadOnly)
        && m_classOf.call(object).toString() == QLatin1String("[object String]")) {
        length = object.property(kLength).toUInt32();
        return length > ZuScript::MaxArrayLength;
    }
    return false;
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
