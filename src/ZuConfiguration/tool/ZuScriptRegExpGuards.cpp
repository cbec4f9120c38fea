/*
 * Stands between scripts and the engine's RegExp: the constructor and compile are replaced by
 * natives that turn the pattern into text, refuse one nested too deeply, and pass the rest to the
 * original kept as their data. Both rely on takePattern, which leaves an error pending when it
 * returns false. The replacement shares the original's prototype object and inherits from the
 * original itself, while four writable statics are forwarded by accessors.
 */
#include "ZuScriptRegExpGuards.h"

#include "ZuScriptGuards.h"
#include "ZuScriptRegExpNesting.h"
#include "ZuScriptTimeLimit.h"

#include <QScriptContext>
#include <QScriptEngine>

namespace zuconfiguration {

namespace {

// The arguments of a call, the pattern (the first) made a text unless it is a regular expression
// or undefined. False when its toString threw or the pattern nests too deeply; the error is
// then thrown in context.
bool takePattern(QScriptContext *context, QScriptEngine *engine, QScriptValueList &arguments)
{
    for (int i = 0; i < context->argumentCount(); ++i)
        arguments << context->argument(i);
    // Undefined has to stay as it is: made a text, it would become the pattern "undefined". A
    // regular expression is handed on as an object, so that the original sees it as one.
    if (arguments.isEmpty() || arguments.at(0).isRegExp() || arguments.at(0).isUndefined())
        return true;
    const QString pattern = arguments.at(0).toString();
    // An object given as the pattern runs its own toString here, which is script and may throw.
    if (engine->hasUncaughtException())
        return false;
    if (ZuScriptRegExpNesting::TooDeep(pattern)) {
        context->throwError(QScriptContext::SyntaxError, ZuScriptRegExpNesting::Refusal());
        return false;
    }
    // The original gets the very text that was checked. Given the object again, it would run
    // toString a second time, which could return a different pattern.
    arguments[0] = QScriptValue(engine, pattern);
    return true;
}

// RegExp(pattern, flags) and new RegExp(pattern, flags).
QScriptValue makeRegExp(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    QScriptValueList arguments;
    if (!takePattern(context, engine, arguments))
        return engine->uncaughtException();
    QScriptValue original = context->callee().data();
    // The language tells RegExp(r) from new RegExp(r), so the form of the call is kept.
    return context->isCalledAsConstructor() ? original.construct(arguments)
                                            : original.call(QScriptValue(), arguments);
}

// RegExp.prototype.compile(pattern, flags).
QScriptValue compileRegExp(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    QScriptValueList arguments;
    if (!takePattern(context, engine, arguments))
        return engine->uncaughtException();
    return context->callee().data().call(context->thisObject(), arguments);
}

// A static of the engine's RegExp that scripts may write: read and written there.
QScriptValue regExpStatic(QScriptContext *context, QScriptEngine *)
{
    const QScriptValue data = context->callee().data();
    QScriptValue original = data.property(0);
    const QString name = data.property(1).toString();
    // One function serves as getter and setter: only a write brings an argument, so assigning
    // undefined still counts as a write.
    if (context->argumentCount() > 0)
        original.setProperty(name, context->argument(0));
    return original.property(name);
}

} // namespace

void ZuScriptRegExpGuards::Install(QScriptEngine &engine)
{
    QScriptValue global = engine.globalObject();
    const QScriptValue original = global.property(QStringLiteral("RegExp"));
    QScriptValue prototype = original.property(QStringLiteral("prototype"));

    // Passing the existing prototype also sets its constructor property to the new function, so
    // /a/.constructor leads to the guard as well.
    QScriptValue regExp = engine.newFunction(makeRegExp, prototype, 2);
    regExp.setData(original);
    // Statics the new function lacks, such as RegExp.$1, are found on the original through this
    // link.
    regExp.setPrototype(original);
    regExp.setProperty(QStringLiteral("name"), QStringLiteral("RegExp"),
                       QScriptValue::ReadOnly | QScriptValue::Undeletable | QScriptValue::SkipInEnumeration);
    // Inheritance is enough for reading, but a plain assignment would create a property on the new
    // function and leave the engine's value unchanged; these names therefore get accessors that
    // write to the original.
    for (const char *name : {"input", "$_", "multiline", "$*"}) {
        QScriptValue accessor = engine.newFunction(regExpStatic, 1);
        QScriptValue data = engine.newArray(2);
        data.setProperty(0, original);
        data.setProperty(1, QString::fromLatin1(name));
        accessor.setData(data);
        const QString key = QString::fromLatin1(name);
        regExp.setProperty(key, accessor, QScriptValue::PropertyGetter | QScriptValue::SkipInEnumeration);
        regExp.setProperty(key, accessor, QScriptValue::PropertySetter | QScriptValue::SkipInEnumeration);
    }
    global.setProperty(QStringLiteral("RegExp"), regExp, QScriptValue::SkipInEnumeration | QScriptValue::Undeletable);

    // The present compile is read as an argument, before Put replaces it, and becomes the data
    // compileRegExp calls.
    ZuScriptGuards::Put(engine, prototype, QStringLiteral("compile"), compileRegExp,
                        prototype.property(QStringLiteral("compile")));
}

} // namespace zuconfiguration
