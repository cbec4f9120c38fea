#include "ZuScriptInstrumenter.h"

#include "ZuScriptTokenizer.h"

#include <QScriptEngine>
#include <QVector>

#include <algorithm>

namespace zuconfiguration {

namespace {

using Token = ZuScriptTokenizer::Token;

// The token after the next one is "(", the parameters are passed up to ")", and "{" follows: the
// end of that "{", or -1. Reads on a copy.
int bodyAfterParameters(ZuScriptTokenizer ahead)
{
    Token token = ahead.Next();
    if (!ahead.Is(token, "("))
        return -1;
    do {
        token = ahead.Next();
    } while (token.kind != ZuScriptTokenizer::End && !ahead.Is(token, ")"));
    token = ahead.Next();
    return ahead.Is(token, "{") ? token.end : -1;
}

// "{" is the next token: its end, or -1.
int blockNext(ZuScriptTokenizer ahead)
{
    const Token token = ahead.Next();
    return ahead.Is(token, "{") ? token.end : -1;
}

// After "function": an optional name, then the parameters and the body.
int functionBody(const ZuScriptTokenizer &tokens)
{
    ZuScriptTokenizer ahead = tokens;
    if (ahead.Next().kind == ZuScriptTokenizer::Name)
        return bodyAfterParameters(ahead);
    return bodyAfterParameters(tokens);
}

// After "get" or "set" at the start of an object-literal member: a property name (a name, a
// string or a number), then the parameters and the body.
int accessorBody(ZuScriptTokenizer ahead)
{
    const Token name = ahead.Next();
    if (name.kind != ZuScriptTokenizer::Name && name.kind != ZuScriptTokenizer::String
        && name.kind != ZuScriptTokenizer::Number) {
        return -1;
    }
    return bodyAfterParameters(ahead);
}

// After "for": where its check goes and which one. For "for (;;)", before its condition (in
// place of it when it is empty). For "for (x in o)", before the object, which is read once at
// each start of the loop: a "for ... in" walks a finite set, but nested ones multiply their sets.
// The "in" is the first at the parentheses' own level outside a conditional (the start of a
// "for (var x = a ? b in c : d in o)" may hold another). -1 without a "(".
int forCheck(const ZuScriptTokenizer &tokens, QString &check)
{
    ZuScriptTokenizer ahead = tokens;
    Token token = ahead.Next();
    if (!ahead.Is(token, "("))
        return -1;
    const int depth = ahead.Depth();
    int conditionals = 0;
    bool in = false;
    for (token = ahead.Next(); token.kind != ZuScriptTokenizer::End; token = ahead.Next()) {
        if (ahead.Depth() < depth)
            return -1; // the ")" of "for (x in)"
        if (in) {
            check = ZuScriptInstrumenter::LoopCheck();
            return token.start;
        }
        if (ahead.Depth() != depth)
            continue;
        if (token.kind == ZuScriptTokenizer::Punctuator) {
            if (ahead.Is(token, ";")) {
                const Token next = ahead.Next();
                check = ahead.Is(next, ";") ? ZuScriptInstrumenter::EmptyLoopCondition()
                                            : ZuScriptInstrumenter::LoopCheck();
                return token.end;
            }
            if (ahead.Is(token, "?"))
                ++conditionals;
            else if (ahead.Is(token, ":"))
                --conditionals;
        } else if (token.kind == ZuScriptTokenizer::Name && !token.afterDot && conditionals == 0
                   && ahead.Is(token, "in")) {
            in = true;
        }
    }
    return -1;
}

// After a name: the next token is this punctuator.
bool nextIs(const ZuScriptTokenizer &tokens, const char *text, Token *next = nullptr)
{
    ZuScriptTokenizer ahead = tokens;
    const Token token = ahead.Next();
    if (next)
        *next = token;
    return token.kind == ZuScriptTokenizer::Punctuator && ahead.Is(token, text);
}

bool isSyntaxError(const QScriptValue &value)
{
    return value.isError() && value.property(QStringLiteral("name")).toString() == QLatin1String("SyntaxError");
}

// Whether the engine's own parser takes program: a scratch engine evaluates it behind a throw, so
// nothing of it runs (declarations are only bound), and only a SyntaxError tells it was not taken.
bool engineTakesProgram(const QString &program)
{
    QScriptEngine scratch;
    return !isSyntaxError(scratch.evaluate(QStringLiteral("throw 0;\n") + program));
}

// Whether the engine's Function makes a function of body that runs any of it. A scratch engine
// makes the function of the body behind a throw and calls it (the engine reads the body again at
// the first call): only the throw reached tells that the body runs.
bool engineTakesFunctionBody(const QString &parameters, const QString &body)
{
    QScriptEngine scratch;
    QScriptValue made = scratch.globalObject().property(QStringLiteral("Function")).call(
        QScriptValue(), QScriptValueList() << parameters << QStringLiteral("throw 0;\n") + body);
    if (scratch.hasUncaughtException())
        return !isSyntaxError(made);
    const QScriptValue thrown = made.call();
    return scratch.hasUncaughtException() && !isSyntaxError(thrown);
}

// Whether text may hold a loop, make a function or catch (a recursion that catches the engine's
// stack-overflow error is checked only where it catches): it holds a word that does (anywhere, in
// a string or a comment too, or inside a longer word) or a backslash, which could spell one.
bool mayLoopOrCatch(const QString &text)
{
    static const char *const words[] = {"for", "while", "do", "function", "get", "set", "catch", "finally"};
    if (text.contains(QLatin1Char('\\')))
        return true;
    for (const char *word : words) {
        if (text.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

} // namespace

QString ZuScriptInstrumenter::EntryCheck()
{
    return QStringLiteral("\"\".$zuCheck();");
}

QString ZuScriptInstrumenter::LoopCheck()
{
    return QStringLiteral("\"\".$zuCheck(), ");
}

QString ZuScriptInstrumenter::EmptyLoopCondition()
{
    return QStringLiteral("\"\".$zuCheck()");
}

QString ZuScriptInstrumenter::EvalCallStart()
{
    return QStringLiteral("(\"\".$zuArm() && ");
}

QString ZuScriptInstrumenter::EvalArgumentsStart()
{
    return QStringLiteral("\"\".$zuCode(\"\".$zuDisarm(), ");
}

QString ZuScriptInstrumenter::EvalNoArguments()
{
    return QStringLiteral("\"\".$zuCode(\"\".$zuDisarm()");
}

QString ZuScriptInstrumenter::EvalEnd()
{
    return QStringLiteral(")");
}

ZuScriptInstrumenter::Prepared ZuScriptInstrumenter::Prepare(const QString &source, const QString &prefix,
                                                             const QString &suffix)
{
    return Decide(EngineText(source), [&](const QString &text) { return engineTakesProgram(prefix + text + suffix); });
}

ZuScriptInstrumenter::Prepared ZuScriptInstrumenter::PrepareFunctionBody(const QString &parameters,
                                                                         const QString &body)
{
    // The engine takes no body that would end the function, so a body without loops, functions
    // and catch blocks, checked at the call's start, runs to its end or recurses through checked
    // calls only (the engine takes "return (" for "return;").
    return Decide(EngineText(body), [&](const QString &text) {
        return mayLoopOrCatch(text) && engineTakesFunctionBody(parameters, text);
    });
}

ZuScriptInstrumenter::Prepared ZuScriptInstrumenter::Decide(const QString &text,
                                                            const std::function<bool(const QString &)> &engineRuns)
{
    const Result checked = Instrument(text);
    if (!checked.unsure)
        return {checked.text, Use::Instrumented};
    if (!engineRuns(text))
        return {text, Use::AsIs};
    return {QString(), Use::Refused};
}

QString ZuScriptInstrumenter::EngineText(const QString &source)
{
    const QChar byteOrderMark(0xFEFF);
    if (!source.contains(byteOrderMark))
        return source;
    QString text = source;
    text.remove(byteOrderMark);
    return text;
}

bool ZuScriptInstrumenter::IsReserved(const QString &name)
{
    return name.startsWith(QLatin1String("$zu"));
}

ZuScriptInstrumenter::Result ZuScriptInstrumenter::Instrument(const QString &source)
{
    Result result;
    ZuScriptTokenizer tokens(source);
    // Where to insert what, in the order found; several at one place go in that order.
    QVector<QPair<int, QString>> insertions;
    const auto insertAt = [&insertions](int position, const QString &text) {
        if (position >= 0)
            insertions.append(qMakePair(position, text));
    };
    // The depth inside each direct eval's "(", innermost last.
    QVector<int> evalDepths;
    // The last token was "{" or ",": a member of an object literal may start here.
    bool memberStart = true;
    // The last token was "function": a name here is the function's.
    bool functionName = false;
    for (Token token = tokens.Next(); token.kind != ZuScriptTokenizer::End; token = tokens.Next()) {
        if (token.kind == ZuScriptTokenizer::Name) {
            const QStringRef raw = tokens.Text(token);
            const QString name = raw.contains(QLatin1Char('\\')) ? tokens.NameOf(token) : raw.toString();
            if (token.afterDot) {
                // a property
            } else if (name == QLatin1String("function")) {
                insertAt(functionBody(tokens), EntryCheck());
            } else if (name == QLatin1String("catch")) {
                insertAt(bodyAfterParameters(tokens), EntryCheck());
            } else if (name == QLatin1String("finally")) {
                insertAt(blockNext(tokens), EntryCheck());
            } else if (memberStart && tokens.Innermost() == ZuScriptTokenizer::ObjectLiteral
                       && (name == QLatin1String("get") || name == QLatin1String("set"))) {
                insertAt(accessorBody(tokens), EntryCheck());
            } else if (name == QLatin1String("while")) {
                Token next;
                if (nextIs(tokens, "(", &next))
                    insertAt(next.end, LoopCheck());
            } else if (name == QLatin1String("for")) {
                QString check;
                const int position = forCheck(tokens, check);
                insertAt(position, check);
            } else if (name == QLatin1String("eval") && !functionName && nextIs(tokens, "(")) {
                // A line break before a call that follows an operand: the "(" put in front must
                // not call that operand.
                const QString start = token.afterOperand && token.lineBefore ? QStringLiteral(";") : QString();
                insertAt(token.start, start + EvalCallStart());
                ZuScriptTokenizer ahead = tokens;
                const Token open = ahead.Next();
                const bool noArguments = nextIs(ahead, ")");
                insertAt(open.end, noArguments ? EvalNoArguments() : EvalArgumentsStart());
                evalDepths.append(tokens.Depth() + 1);
            }
        } else if (token.kind == ZuScriptTokenizer::Punctuator && tokens.Is(token, ")") && !evalDepths.isEmpty()
                   && tokens.Depth() == evalDepths.last() - 1) {
            insertAt(token.start, EvalEnd());
            insertAt(token.end, EvalEnd());
            evalDepths.removeLast();
        }
        memberStart = token.kind == ZuScriptTokenizer::Punctuator && (tokens.Is(token, "{") || tokens.Is(token, ","));
        functionName = token.kind == ZuScriptTokenizer::Name && !token.afterDot && tokens.Is(token, "function");
    }
    result.unsure = tokens.Unsure();

    if (insertions.isEmpty()) {
        result.text = source;
        return result;
    }
    std::stable_sort(insertions.begin(), insertions.end(),
                     [](const QPair<int, QString> &a, const QPair<int, QString> &b) { return a.first < b.first; });
    result.text.reserve(source.size() + insertions.size() * 16);
    int copied = 0;
    for (const auto &insertion : qAsConst(insertions)) {
        result.text += source.midRef(copied, insertion.first - copied);
        result.text += insertion.second;
        copied = insertion.first;
    }
    result.text += source.midRef(copied);
    return result;
}

} // namespace zuconfiguration
