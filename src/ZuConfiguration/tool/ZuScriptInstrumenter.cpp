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

// After "for": where its condition starts, and whether it is empty; -1 for "for ... in" (or
// no "(" at all).
int forCondition(const ZuScriptTokenizer &tokens, bool &empty)
{
    ZuScriptTokenizer ahead = tokens;
    Token token = ahead.Next();
    if (!ahead.Is(token, "("))
        return -1;
    const int depth = ahead.Depth();
    for (token = ahead.Next(); token.kind != ZuScriptTokenizer::End; token = ahead.Next()) {
        if (ahead.Depth() < depth)
            return -1; // the ")" of "for (x in o)"
        if (ahead.Depth() == depth && ahead.Is(token, ";")) {
            const Token next = ahead.Next();
            empty = ahead.Is(next, ";");
            return token.end;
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
    Result checked = Instrument(source);
    if (!checked.unsure)
        return {checked.text, Use::Instrumented};
    if (QScriptEngine::checkSyntax(prefix + source + suffix).state() == QScriptSyntaxCheckResult::Error)
        return {source, Use::AsIs};
    return {QString(), Use::Refused};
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
                bool empty = false;
                const int condition = forCondition(tokens, empty);
                insertAt(condition, empty ? EmptyLoopCondition() : LoopCheck());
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
