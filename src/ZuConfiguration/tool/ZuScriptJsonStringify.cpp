#include "ZuScriptJsonStringify.h"

#include "ZuScript.h"
#include "ZuScriptGuardKit.h"
#include "ZuScriptGuards.h"
#include "ZuScriptTimeLimit.h"

#include <QHash>
#include <QScriptContext>
#include <QScriptEngine>

#include <algorithm>
#include <cmath>

namespace zuconfiguration {

namespace {

// The longest gap the native indents by.
constexpr int kMaxGap = 10;

int lengthOf(QScriptEngine *engine, const ZuScriptGuardKit &kit, const QScriptValue &text)
{
    // Read from the String object, without copying the characters out of the engine.
    return engine->toObject(text).property(kit.length).toInt32();
}

bool isStringObject(const ZuScriptGuardKit &kit, const QScriptValue &value)
{
    // A String object's length is its own, read only and no accessor; only then is it asked
    // what it is.
    const QScriptValue::PropertyFlags flags = value.propertyFlags(kit.length, QScriptValue::ResolveLocal);
    return (flags & QScriptValue::ReadOnly) && !(flags & (QScriptValue::PropertyGetter | QScriptValue::PropertySetter))
        && !value.isFunction() && kit.classOf.call(value).toString() == QLatin1String("[object String]");
}

// What one JSON.stringify has counted of its text; its replacer finds it through the innermost
// scope of the thread.
class StringifyScope
{
public:
    StringifyScope(QScriptValue replacer, int gap)
        : m_replacer(std::move(replacer))
        , m_gap(gap)
        , m_enclosing(t_innermost)
    {
        t_innermost = this;
    }
    ~StringifyScope() { t_innermost = m_enclosing; }
    StringifyScope(const StringifyScope &) = delete;
    StringifyScope &operator=(const StringifyScope &) = delete;

    const QScriptValue &Replacer() const { return m_replacer; }
    // The scope whose replacer is called (none when a script took hold of it and calls it).
    static StringifyScope *Of(const QScriptValue &callee);
    // Counts value, a member of holder; false once the text would be too long.
    bool Count(QScriptEngine *engine, const QScriptValue &holder, const QScriptValue &name, const QScriptValue &value);

private:
    QScriptValue m_replacer;
    const int m_gap;
    qint64 m_length = 0;
    // How deep the objects and arrays met lie: the members of the value lie one deeper.
    QHash<qint64, int> m_depths;
    StringifyScope *m_enclosing;
    static thread_local StringifyScope *t_innermost;
};

thread_local StringifyScope *StringifyScope::t_innermost = nullptr;

StringifyScope *StringifyScope::Of(const QScriptValue &callee)
{
    for (StringifyScope *scope = t_innermost; scope; scope = scope->m_enclosing) {
        if (scope->m_replacer.strictlyEquals(callee))
            return scope;
    }
    return nullptr;
}

bool StringifyScope::Count(QScriptEngine *engine, const QScriptValue &holder, const QScriptValue &name,
                           const QScriptValue &value)
{
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    // The value given as the whole lies at depth 0, in a holder of the native's own.
    const int depth = m_depths.value(holder.objectId(), 0);
    const bool inArray = holder.isArray();
    // An object's member that is undefined or a function is left out; an array's is "null".
    if (value.isUndefined() || value.isFunction()) {
        if (inArray)
            m_length += 4;
    } else {
        if (depth > 0) {
            m_length += 1 + qint64(m_gap) * depth; // a line break and the indentation
            if (!inArray)
                m_length += name.toString().size() + 3; // "name": (a name is no text made of parts)
        }
        if (value.isString())
            m_length += lengthOf(engine, kit, value) + 2;
        else if (value.isObject())
            m_depths.insert(value.objectId(), depth + 1);
        else
            m_length += 1;
    }
    return m_length <= ZuScriptJsonStringify::MaxStringifiedLength;
}

// The replacer the native gets: the script's own (when it gave one), then the bounds.
QScriptValue checkedValue(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    StringifyScope *scope = StringifyScope::Of(context->callee());
    QScriptValue value = context->argument(1);
    const QScriptValue data = context->callee().data();
    QScriptValue replacer = data.property(0);
    if (replacer.isFunction()) {
        value = replacer.call(context->thisObject(), ZuScriptGuards::ArgumentsOf(context));
        if (engine->hasUncaughtException())
            return value;
    }
    if (value.isArray()) {
        quint64 length = 0;
        const QString refusal = ZuScriptGuards::LengthRefusal(value, data.property(1), ZuScript::MaxArrayLength, length);
        if (!refusal.isEmpty())
            return context->throwError(QScriptContext::RangeError, refusal);
    } else if (value.isObject() && isStringObject(kit, value)) {
        // Written as its text, which the native would make the same way.
        value = kit.string.call(QScriptValue(), QScriptValueList{value});
        if (engine->hasUncaughtException())
            return value;
    }
    if (scope && !scope->Count(engine, context->thisObject(), context->argument(0), value)) {
        return context->throwError(QScriptContext::RangeError, QStringLiteral("JSON.stringify生成的文本超过%1个字符")
                                                                   .arg(ZuScriptJsonStringify::MaxStringifiedLength));
    }
    return value;
}

// The gap the native indents by, as it takes it from space (a Number or String object made a
// number or a text in place, as the native would); space is what the native is to get.
int gapOf(QScriptEngine *engine, QScriptValue &space)
{
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    if (space.isObject()) {
        const QString kind = kit.classOf.call(space).toString();
        if (kind == QLatin1String("[object Number]"))
            space = kit.number.call(QScriptValue(), QScriptValueList{space});
        else if (kind == QLatin1String("[object String]"))
            space = kit.string.call(QScriptValue(), QScriptValueList{space});
        if (engine->hasUncaughtException())
            return 0;
    }
    if (space.isNumber()) {
        const double count = space.toNumber();
        return count > kMaxGap ? kMaxGap : count > 0 ? int(count) : 0;
    }
    if (space.isString())
        return std::min(lengthOf(engine, kit, space), kMaxGap);
    return 0;
}

QScriptValue guardedStringify(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    const QScriptValue replacer = context->argument(1);
    if (replacer.isArray())
        return context->throwError(QScriptContext::TypeError, QStringLiteral("JSON.stringify不接受名字列表"));
    QScriptValueList arguments = ZuScriptGuards::ArgumentsOf(context);
    while (arguments.size() < 3)
        arguments << QScriptValue(QScriptValue::UndefinedValue);
    const int gap = gapOf(engine, arguments[2]);
    if (engine->hasUncaughtException())
        return engine->uncaughtException();
    QScriptValue checked = engine->newFunction(checkedValue, 2);
    QScriptValue checkedData = engine->newArray(2);
    checkedData.setProperty(0, replacer);
    checkedData.setProperty(1, context->callee().data().property(1));
    checked.setData(checkedData);
    const StringifyScope scope(checked, gap);
    arguments[1] = checked;
    return context->callee().data().property(0).call(context->thisObject(), arguments);
}

} // namespace

void ZuScriptJsonStringify::Install(QScriptEngine &engine)
{
    const QScriptValue global = engine.globalObject();
    QScriptValue json = global.property(QStringLiteral("JSON"));
    QScriptValue data = engine.newArray(2);
    data.setProperty(0, json.property(QStringLiteral("stringify")));
    data.setProperty(1, global.property(QStringLiteral("Array")).property(QStringLiteral("prototype")));
    ZuScriptGuards::Put(engine, json, QStringLiteral("stringify"), guardedStringify, data);
}

} // namespace zuconfiguration
