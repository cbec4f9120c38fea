#include "ZuScriptKeyListing.h"

#include "ZuScript.h"
#include "ZuScriptGuardKit.h"
#include "ZuScriptTimeLimit.h"

#include <QRandomGenerator>
#include <QScriptEngine>

#include <algorithm>
#include <cmath>

namespace zuconfiguration {

namespace {

// Keys listed at a microsecond each; those beyond at two.
constexpr quint64 kQuickKeys = 128 * 1024;
constexpr double kQuickKeysPerMs = 1000;
constexpr double kSlowKeysPerMs = 500;
// The samples of an array taken for a millisecond left, at most (one costs about 0.4 µs).
constexpr quint64 kSamplesPerMs = 512;

} // namespace

quint64 ZuScriptKeyListing::ListableKeys(qint64 remainingMs)
{
    const double quickMs = kQuickKeys / kQuickKeysPerMs;
    const double ms = double(std::max<qint64>(remainingMs, 0));
    const double keys = ms <= quickMs ? ms * kQuickKeysPerMs : kQuickKeys + (ms - quickMs) * kSlowKeysPerMs;
    return std::min<quint64>(MaxListedKeys, quint64(keys));
}

quint64 ZuScriptKeyListing::ListableKeys()
{
    const qint64 remainingMs = ZuScriptTimeLimit::RemainingOfCurrentMs();
    return remainingMs < 0 ? MaxListedKeys : ListableKeys(remainingMs);
}

ZuScriptKeyListing::Keys &ZuScriptKeyListing::Keys::operator+=(const Keys &other)
{
    keys += other.keys;
    uncounted = uncounted || other.uncounted;
    return *this;
}

ZuScriptKeyListing::Keys ZuScriptKeyListing::OwnLongKeys(QScriptEngine *engine, const QScriptValue &object,
                                                         quint64 listable)
{
    Keys found;
    if (!object.isObject())
        return found;
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    if (object.isArray()) {
        const quint64 length = object.property(kit.length).toUInt32();
        if (length <= ZuScript::MaxArrayLength)
            return found;
        found.keys = length;
        // Its elements are no more than its length.
        if (length <= listable)
            return found;
        // Stretches of at most listable / SamplesPerListable indices each, one sample in each.
        const quint64 perStretch = std::max<quint64>(listable / SamplesPerListable, 1);
        const quint64 stretches = std::min(length, (length + perStretch - 1) / perStretch);
        const qint64 remainingMs = ZuScriptTimeLimit::RemainingOfCurrentMs();
        const quint64 affordable = remainingMs < 0 ? MaxSamples
                                                   : std::min<quint64>(MaxSamples, quint64(remainingMs) * kSamplesPerMs);
        if (stretches > affordable) {
            found.uncounted = true;
            return found;
        }
        quint64 present = 0;
        for (quint64 i = 0; i < stretches; ++i) {
            const quint64 start = length * i / stretches;
            const quint64 end = length * (i + 1) / stretches;
            const quint64 index = start + QRandomGenerator::global()->bounded(quint32(end - start));
            if (kit.hasOwn.call(object, QScriptValueList() << QScriptValue(engine, QString::number(index))).toBool())
                ++present;
        }
        found.keys = quint64(std::ceil(double(length) * double(present) / double(stretches)));
        return found;
    }
    // A String object's length is its own, read only and no accessor; reading such a length
    // runs nothing, and only then is the object asked what it is.
    const QScriptValue::PropertyFlags flags = object.propertyFlags(kit.length, QScriptValue::ResolveLocal);
    if (!(flags & QScriptValue::ReadOnly) || (flags & (QScriptValue::PropertyGetter | QScriptValue::PropertySetter)))
        return found;
    const quint32 length = object.property(kit.length, QScriptValue::ResolveLocal).toUInt32();
    if (length > ZuScript::MaxArrayLength && kit.classOf.call(object).toString() == QLatin1String("[object String]"))
        found.keys = length;
    return found;
}

QString ZuScriptKeyListing::Refusal(const QString &what, const Keys &keys, quint64 listable)
{
    if (keys.uncounted) {
        return QStringLiteral("%1要列出键的数组长%2，脚本剩余的时间不够数清其中的元素（最多能列出%3个键）")
            .arg(what)
            .arg(keys.keys)
            .arg(listable);
    }
    if (keys.keys <= listable)
        return QString();
    return QStringLiteral("%1要列出的键约有%2个，多于脚本剩余的时间内能列出的%3个").arg(what).arg(keys.keys).arg(listable);
}

} // namespace zuconfiguration
