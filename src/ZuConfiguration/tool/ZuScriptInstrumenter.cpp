#include "ZuScriptInstrumenter.h"

#include "ZuScriptKeyWalk.h"
#include "ZuScriptTokenizer.h"

#include <QScriptEngine>
#include <QVector>

#include <algorithm>
#include <atomic>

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

// What follows a "for": a counting loop, whose check goes before its condition (in place of it
// when it is empty), or a "for (left in object)", whose parts are noted for its rewriting. The
// "in" is the first at the parentheses' own level outside a conditional (the start of a
// "for (var x = a ? b in c : d in o)" may hold another).
struct ForHead
{
    enum Kind { None, Counting, In };
    Kind kind = None;
    // Counting: where the check goes, and which one.
    int checkAt = -1;
    QString check;
    // In: the first token after "(", the "in", the ")" that closes the head.
    int left = -1;
    int inStart = -1;
    int inEnd = -1;
    int close = -1;
    int closeEnd = -1;
    // The name "var" declares, if the left side is a declaration.
    QString declared;
    // The left side can be assigned to: a name, a member, or such a thing in parentheses (the
    // engine refuses anything else only once the loop runs).
    bool assignable = false;
};

bool isReservedWord(const QStringRef &word)
{
    static const char *const words[] = {"break", "case", "catch", "continue", "debugger", "default", "delete",
                                        "do", "else", "finally", "for", "function", "if", "in", "instanceof",
                                        "new", "return", "switch", "this", "throw", "try", "typeof", "var",
                                        "void", "while", "with", "null", "true", "false", "class", "const",
                                        "enum", "export", "extends", "import", "super"};
    for (const char *candidate : words) {
        if (word == QLatin1String(candidate))
            return true;
    }
    return false;
}

ForHead forHead(const ZuScriptTokenizer &tokens)
{
    ForHead head;
    ZuScriptTokenizer ahead = tokens;
    Token token = ahead.Next();
    if (!ahead.Is(token, "("))
        return head;
    const int depth = ahead.Depth();
    int conditionals = 0;
    bool in = false;
    // The left side, unit by unit: a name, ".", a group in brackets.
    enum Unit { NoUnit, NameUnit, DotUnit, SquareUnit, CallUnit, ParenthesesUnit, Other };
    Unit last = NoUnit;
    Unit beforeGroup = NoUnit;
    bool lastIsWord = false; // the last name is a reserved word not after "."
    bool declaration = false;
    bool initialised = false;
    bool first = true;
    for (token = ahead.Next(); token.kind != ZuScriptTokenizer::End; token = ahead.Next()) {
        const bool firstToken = first;
        first = false;
        if (ahead.Depth() < depth) {
            if (!in)
                return ForHead(); // the ")" of "for (x)", which the engine refuses
            head.kind = ForHead::In;
            head.close = token.start;
            head.closeEnd = token.end;
            if (declaration)
                head.assignable = !head.declared.isEmpty();
            else
                head.assignable = (last == NameUnit && !lastIsWord) || last == SquareUnit || last == ParenthesesUnit;
            return head;
        }
        if (in)
            continue;
        if (ahead.Depth() > depth) {
            // A "(" or "[" of the left side opens here; what it holds is passed.
            if (ahead.Depth() == depth + 1 && token.kind == ZuScriptTokenizer::Punctuator
                && (ahead.Is(token, "(") || ahead.Is(token, "["))) {
                beforeGroup = last;
                if (firstToken)
                    head.left = token.start;
            }
            continue;
        }
        if (firstToken)
            head.left = token.start;
        if (token.kind == ZuScriptTokenizer::Punctuator) {
            if (ahead.Is(token, ";")) {
                const Token next = ahead.Next();
                head.kind = ForHead::Counting;
                head.check = ahead.Is(next, ";") ? ZuScriptInstrumenter::EmptyLoopCondition()
                                                 : ZuScriptInstrumenter::LoopCheck();
                head.checkAt = token.end;
                return head;
            }
            if (ahead.Is(token, "?"))
                ++conditionals;
            else if (ahead.Is(token, ":"))
                --conditionals;
            if (declaration) {
                initialised = initialised || ahead.Is(token, "=");
            } else if (ahead.Is(token, ".")) {
                last = (last == NameUnit || last == SquareUnit || last == CallUnit || last == ParenthesesUnit) ? DotUnit
                                                                                                               : Other;
            } else if (ahead.Is(token, "]")) {
                last = beforeGroup == DotUnit || beforeGroup == Other ? Other : SquareUnit;
            } else if (ahead.Is(token, ")")) {
                if (beforeGroup == NoUnit)
                    last = ParenthesesUnit;
                else
                    last = beforeGroup == DotUnit || beforeGroup == Other ? Other : CallUnit;
            } else {
                last = Other;
            }
            lastIsWord = false;
        } else if (token.kind == ZuScriptTokenizer::Name && !token.afterDot && conditionals == 0
                   && ahead.Is(token, "in")) {
            in = true;
            head.inStart = token.start;
            head.inEnd = token.end;
        } else if (declaration) {
            if (head.declared.isEmpty() && !initialised && token.kind == ZuScriptTokenizer::Name)
                head.declared = ahead.Text(token).toString();
        } else if (firstToken && token.kind == ZuScriptTokenizer::Name && ahead.Is(token, "var")) {
            declaration = true;
        } else if (token.kind == ZuScriptTokenizer::Name && (last == NoUnit || last == DotUnit)) {
            lastIsWord = !token.afterDot && isReservedWord(ahead.Text(token));
            // "new" starts the unit that follows it.
            if (!(last == NoUnit && ahead.Is(token, "new")))
                last = NameUnit;
        } else {
            last = Other;
        }
    }
    return ForHead();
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

QString ZuScriptInstrumenter::NewKeysName()
{
    static std::atomic<quint64> made{0};
    return QStringLiteral("$zuKeys%1").arg(++made);
}

ZuScriptInstrumenter::ForInParts ZuScriptInstrumenter::ForIn(const QString &keys, const QString &declared)
{
    // for (left in object) body becomes, with K the loop's state (ZuScriptKeyWalk::Slot):
    //   for (var K = 0;
    //        K === 0 || (K[Next] < K[End] || K[More] !== 0 && "".$zuMoreKeys(K))
    //                   && ((K[Present] = (K[Key] = K[K[Next]++]) in K[Object]) && ((left) = K[Key], true) || true);
    //        K === 0 && (K = "".$zuKeys((object)))) if (K === 0 || !K[Present]) ; else body
    // (with "var name": "var name, K = 0" and name): the first turn only reads the object; each
    // later one takes the next key, and runs the body with it when the key is still in the
    // object. The body stands in the else of an if that has one, so an else after the loop
    // stays with the statement it belongs to.
    const auto at = [&keys](ZuScriptKeyWalk::Slot slot) { return QStringLiteral("%1[%2]").arg(keys).arg(int(slot)); };
    const QString taken = QStringLiteral("; %1 === 0 || (%2 < %3 || %4 !== 0 && \"\".$zuMoreKeys(%1)) && ((%5 = (%6 = %1[%2++]) in %7) && ((")
                              .arg(keys, at(ZuScriptKeyWalk::NextSlot), at(ZuScriptKeyWalk::EndSlot),
                                   at(ZuScriptKeyWalk::MoreSlot), at(ZuScriptKeyWalk::PresentSlot),
                                   at(ZuScriptKeyWalk::KeySlot), at(ZuScriptKeyWalk::ObjectSlot));
    const QString assigned =
        QStringLiteral(") = %2, true) || true); %1 === 0 && (%1 = \"\".$zuKeys((").arg(keys, at(ZuScriptKeyWalk::KeySlot));
    ForInParts parts;
    if (declared.isEmpty()) {
        parts.start = QStringLiteral("var %1 = 0").arg(keys) + taken;
        parts.in = assigned;
    } else {
        parts.in = QStringLiteral(", %1 = 0").arg(keys) + taken + declared + assigned;
    }
    parts.close = QStringLiteral(")))");
    parts.body = QStringLiteral(" if (%1 === 0 || !%2) ; else").arg(keys, at(ZuScriptKeyWalk::PresentSlot));
    return parts;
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
        return {checked.text, Use::Instrumented, QString()};
    if (!engineRuns(text))
        return {text, Use::AsIs, QString()};
    return {QString(), Use::Refused, checked.refusal};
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
    // What to put where (in place of how many characters), in the order found; several at one
    // place go in that order.
    struct Edit
    {
        int position;
        int removed;
        QString text;
    };
    QVector<Edit> edits;
    const auto insertAt = [&edits](int position, const QString &text) {
        if (position >= 0)
            edits.append(Edit{position, 0, text});
    };
    bool refused = false;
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
                const ForHead head = forHead(tokens);
                if (head.kind == ForHead::Counting) {
                    insertAt(head.checkAt, head.check);
                } else if (head.kind == ForHead::In && !head.assignable) {
                    refused = true;
                } else if (head.kind == ForHead::In) {
                    const ForInParts parts = ForIn(NewKeysName(), head.declared);
                    if (head.declared.isEmpty())
                        insertAt(head.left, parts.start);
                    edits.append(Edit{head.inStart, head.inEnd - head.inStart, parts.in});
                    insertAt(head.close, parts.close);
                    insertAt(head.closeEnd, parts.body);
                }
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
    result.unsure = tokens.Unsure() || refused;
    if (refused && !tokens.Unsure())
        result.refusal = QStringLiteral("for ... in的左边只能是名字或成员");

    if (edits.isEmpty()) {
        result.text = source;
        return result;
    }
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.position < b.position; });
    result.text.reserve(source.size() + edits.size() * 16);
    int copied = 0;
    for (const Edit &edit : qAsConst(edits)) {
        result.text += source.midRef(copied, edit.position - copied);
        result.text += edit.text;
        copied = edit.position + edit.removed;
    }
    result.text += source.midRef(copied);
    return result;
}

} // namespace zuconfiguration
