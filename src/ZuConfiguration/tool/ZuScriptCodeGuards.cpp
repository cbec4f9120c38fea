#include "ZuScriptCodeGuards.h"

#include "ZuScriptEvalCode.h"
#include "ZuScriptInstrumenter.h"
#include "ZuScriptTimeLimit.h"
#include "ZuScriptTokenizer.h"

#include <QScriptContext>
#include <QScriptContextInfo>
#include <QScriptEngine>

namespace zuconfiguration {

namespace {

// Code made at run time that may not run, though the engine would take it: why (when the scan
// followed it), else that the scan cannot follow it.
QScriptValue refuseCode(QScriptContext *context, const ZuScriptInstrumenter::Prepared &checked)
{
    return context->throwError(QScriptContext::SyntaxError,
                               checked.refusal.isEmpty()
                                   ? QStringLiteral("无法确认代码的结构：括号、字符串或注释没有结束")
                                   : checked.refusal);
}

// Code made at run time that names what the run keeps for itself: refused as a script's own text
// is.
QScriptValue refuseReserved(QScriptContext *context, const QString &name)
{
    return context->throwError(QScriptContext::SyntaxError, QStringLiteral("脚本不能使用保留的名字%1").arg(name));
}

// What an eval answers: the value the code made, or what the engine does with it once the run is
// stopped. An abort inside a nested evaluation ends that evaluation only, so the check is made
// again: its abort then goes on through the code that called the eval.
QScriptValue afterEval(const QScriptValue &result)
{
    ZuScriptTimeLimit::CheckCurrent();
    return result;
}

// The frame whose next read of the global eval gets the direct eval.
struct ArmedEval
{
    QScriptEngine *engine = nullptr;
    QScriptContext *frame = nullptr;
};
thread_local ArmedEval t_armed;

// "".$zuArm(): right before a direct eval call; its frame's next read of the global eval gets the
// direct eval.
QScriptValue armEval(QScriptContext *context, QScriptEngine *engine)
{
    t_armed.engine = engine;
    t_armed.frame = context->parentContext();
    return QScriptValue(true);
}

// "".$zuDisarm(): first of the call's arguments, after the callee was found and before anything
// of the script runs again.
QScriptValue disarmEval(QScriptContext *, QScriptEngine *)
{
    t_armed = ArmedEval();
    return QScriptValue();
}

// "".$zuArgument(disarmed, x): x, what the call is given.
QScriptValue evalArgument(QScriptContext *context, QScriptEngine *)
{
    return context->argument(1);
}

// The global eval: the direct eval to the read right after "".$zuArm() in the same frame, the
// global eval to every other.
QScriptValue globalEvalGetter(QScriptContext *context, QScriptEngine *engine)
{
    const QScriptValue evals = context->callee().data();
    const bool armed = t_armed.engine == engine && t_armed.frame == context->parentContext();
    t_armed = ArmedEval();
    return evals.property(armed ? 0 : 1);
}

// What an eval call runs, into code; false when the call answers at once, with answer: the
// argument when it is no text (or none), or the refusal thrown.
bool evalCode(QScriptContext *context, QScriptEngine *engine, QScriptValue &answer, ZuScriptEvalCode::Code &code)
{
    if (ZuScriptTimeLimit::CheckCurrent() || context->argumentCount() == 0) {
        answer = QScriptValue();
        return false;
    }
    const QScriptValue text = context->argument(0);
    if (!text.isString()) {
        answer = text;
        return false;
    }
    code = ZuScriptEvalCode::Of(engine).Find(text.toString());
    if (!code.refusal.isEmpty()) {
        answer = context->throwError(QScriptContext::SyntaxError, code.refusal);
        return false;
    }
    return true;
}

// Runs code in the global scope: the engine's eval called as a plain function from script code,
// which is what plainCall does (see Install).
QScriptValue evalGlobally(QScriptValue plainCall, const ZuScriptEvalCode::Code &code)
{
    return afterEval(plainCall.call(QScriptValue(), QScriptValueList() << code.text));
}

// The global eval: the instrumented text, in the global scope.
QScriptValue globalEval(QScriptContext *context, QScriptEngine *engine)
{
    QScriptValue answer;
    ZuScriptEvalCode::Code code;
    if (!evalCode(context, engine, answer, code))
        return answer;
    return evalGlobally(context->callee().data(), code);
}

// Whether context runs script code (a function's, eval code, the program's), not a native.
bool runsScriptCode(QScriptContext *context)
{
    return context && QScriptContextInfo(context).scriptId() != -1;
}

// The direct eval: the instrumented text in the scope of the script code that calls it, with its
// this (see the class). The engine gives a native called from script code that code's scope
// chain; before it evaluates anything there, it puts an object of the native's own in front of
// it, which would take the text's declarations. That object is taken away again, so that the text
// is evaluated in the caller's very scope chain. Where that chain is the global object alone,
// the engine could not take the object away again when the native returns, and the object then
// stands for the global object instead, which is the same scope. this is the caller's (a call
// through the global object, as the direct eval call makes it, already has it).
QScriptValue directEval(QScriptContext *context, QScriptEngine *engine)
{
    QScriptValue answer;
    ZuScriptEvalCode::Code code;
    if (!evalCode(context, engine, answer, code))
        return answer;
    QScriptContext *const caller = context->parentContext();
    if (context->isCalledAsConstructor() || !runsScriptCode(caller))
        return evalGlobally(context->callee().data(), code);
    if (context->scopeChain().size() > 2)
        context->popScope();
    else
        context->setActivationObject(engine->globalObject());
    const QScriptValue callersThis = caller->thisObject();
    if (!callersThis.strictlyEquals(context->thisObject()))
        context->setThisObject(callersThis);
    return afterEval(engine->evaluate(code.program));
}

// Function(p1, ..., body): the engine's Function of the instrumented body.
QScriptValue makeFunction(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    QStringList parts;
    for (int i = 0; i < context->argumentCount(); ++i) {
        parts << context->argument(i).toString();
        if (engine->hasUncaughtException())
            return engine->uncaughtException();
    }
    const QString body = parts.isEmpty() ? QString() : parts.takeLast();
    const QString parameters = parts.join(QLatin1Char(','));
    QScriptValue original = context->callee().data();

    ZuScriptTokenizer tokens(parameters);
    bool nameNext = true;
    for (ZuScriptTokenizer::Token token = tokens.Next(); token.kind != ZuScriptTokenizer::End; token = tokens.Next()) {
        const bool ok = nameNext ? token.kind == ZuScriptTokenizer::Name : tokens.Is(token, ",");
        if (!ok || tokens.Unsure())
            return context->throwError(QScriptContext::SyntaxError, QStringLiteral("Function的参数只能是名字"));
        nameNext = !nameNext;
    }
    if (!parameters.trimmed().isEmpty() && nameNext)
        return context->throwError(QScriptContext::SyntaxError, QStringLiteral("Function的参数只能是名字"));

    const QString reserved =
        ZuScriptInstrumenter::ReservedNameIn(ZuScriptInstrumenter::EngineText(parameters + QLatin1Char('\n') + body), true);
    if (!reserved.isEmpty())
        return refuseReserved(context, reserved);
    const ZuScriptInstrumenter::Prepared checked = ZuScriptInstrumenter::PrepareFunctionBody(parameters, body);
    if (checked.use == ZuScriptInstrumenter::Use::Refused)
        return refuseCode(context, checked);
    // The function checks the limit when it is called, as every function of a script does. A
    // body taken as it is either makes nothing (the engine rejects it) or holds no loop.
    return original.call(QScriptValue(), QScriptValueList() << parameters
                                                             << ZuScriptInstrumenter::EntryCheck() + checked.text);
}

// An eval of ours: named as the engine's, making no objects.
QScriptValue newEval(QScriptEngine &engine, QScriptEngine::FunctionSignature function, const QScriptValue &plainCall)
{
    QScriptValue eval = engine.newFunction(function, 1);
    eval.setProperty(QStringLiteral("prototype"), QScriptValue());
    eval.setProperty(QStringLiteral("name"), QStringLiteral("eval"),
                     QScriptValue::ReadOnly | QScriptValue::Undeletable | QScriptValue::SkipInEnumeration);
    eval.setData(plainCall);
    return eval;
}

} // namespace

void ZuScriptCodeGuards::Install(QScriptEngine &engine, QScriptValue global, QScriptValue stringPrototype)
{
    const QScriptValue::PropertyFlags fixed =
        QScriptValue::ReadOnly | QScriptValue::Undeletable | QScriptValue::SkipInEnumeration;
    stringPrototype.setProperty(QStringLiteral("$zuArm"), engine.newFunction(armEval, 0), fixed);
    stringPrototype.setProperty(QStringLiteral("$zuDisarm"), engine.newFunction(disarmEval, 0), fixed);
    stringPrototype.setProperty(QStringLiteral("$zuArgument"), engine.newFunction(evalArgument, 2), fixed);

    // The engine's eval stays only inside plainCall, a function no script reaches: called as a
    // plain function from script code, it runs its text in the global scope.
    const QScriptValue originalEval = global.property(QStringLiteral("eval"));
    const QScriptValue plainCall =
        engine.evaluate(QStringLiteral("(function (e) { return function (code) { return e(code); }; })"))
            .call(QScriptValue(), QScriptValueList() << originalEval);
    QScriptValue evals = engine.newArray(2);
    evals.setProperty(0, newEval(engine, directEval, plainCall));
    evals.setProperty(1, newEval(engine, globalEval, plainCall));
    QScriptValue getter = engine.newFunction(globalEvalGetter, 0);
    getter.setData(evals);
    global.setProperty(QStringLiteral("eval"), QScriptValue());
    global.setProperty(QStringLiteral("eval"), getter,
                       QScriptValue::PropertyGetter | QScriptValue::Undeletable | QScriptValue::SkipInEnumeration);

    // Function keeps its prototype, whose constructor becomes the guard.
    const QScriptValue originalFunction = global.property(QStringLiteral("Function"));
    QScriptValue function =
        engine.newFunction(makeFunction, originalFunction.property(QStringLiteral("prototype")), 1);
    function.setData(originalFunction);
    global.setProperty(QStringLiteral("Function"), function,
                       QScriptValue::SkipInEnumeration | QScriptValue::Undeletable);
}

} // namespace zuconfiguration
