#include "ZuScriptInstrumenter.h"

#include "ZuScriptAccessorGuards.h"
#include "ZuScriptKeyWalk.h"
#include "ZuScriptRegExpNesting.h"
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
    // A declaration of more than one name, which the engine's grammar does not take.
    bool declaresMore = false;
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
    bool declaration = false;
    bool initialised = false;
    bool first = true;
    for (token = ahead.Next(); token.kind != ZuScriptTokenizer::End; token = ahead.Next()) {
        const bool firstToken = first;
        first = false;
        if (firstToken)
            head.left = token.start;
        if (ahead.Depth() < depth) {
            if (!in)
                return ForHead(); // the ")" of "for (x)", which the engine refuses
            head.kind = ForHead::In;
            head.close = token.start;
            head.closeEnd = token.end;
            return head;
        }
        if (in || ahead.Depth() > depth)
            continue;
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
            else if (declaration && ahead.Is(token, "=") )
                initialised = true;
            else if (declaration && conditionals == 0 && ahead.Is(token, ","))
                head.declaresMore = true;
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
        }
    }
    return ForHead();
}

// What the left side of a for ... in that declares nothing is to the engine, which assigns each
// key to a name or a member (a reference, also in parentheses), throws a ReferenceError when the
// loop is reached for any other left-hand-side expression, and refuses any other text.
enum class LeftSide { Reference, NotReference, Malformed };

LeftSide leftSideOf(const QString &text)
{
    ZuScriptTokenizer tokens(text);
    // The units at the left side's own level: a group in brackets is one unit.
    enum Unit { NameUnit, PrimaryUnit, NewUnit, FunctionUnit, DotUnit, PropertyUnit, ParenthesesUnit, SquareUnit,
                BraceUnit };
    struct Part
    {
        Unit unit;
        int from = 0; // a group's content
        int to = 0;
    };
    QVector<Part> parts;
    int groupStart = -1;
    for (Token token = tokens.Next(); token.kind != ZuScriptTokenizer::End; token = tokens.Next()) {
        if (tokens.Depth() > 0 || groupStart >= 0) {
            if (tokens.Depth() == 1 && groupStart < 0) {
                groupStart = token.end;
                const Unit unit = tokens.Is(token, "(") ? ParenthesesUnit : tokens.Is(token, "[") ? SquareUnit : BraceUnit;
                parts.append(Part{unit, groupStart, groupStart});
            } else if (tokens.Depth() == 0) {
                parts.last().to = token.start;
                groupStart = -1;
            }
            continue;
        }
        const QStringRef word = tokens.Text(token);
        if (token.kind == ZuScriptTokenizer::Name && token.afterDot) {
            parts.append(Part{PropertyUnit});
        } else if (token.kind == ZuScriptTokenizer::Name && word == QLatin1String("new")) {
            parts.append(Part{NewUnit});
        } else if (token.kind == ZuScriptTokenizer::Name && word == QLatin1String("function")) {
            parts.append(Part{FunctionUnit});
        } else if (token.kind == ZuScriptTokenizer::Name && (word == QLatin1String("this") || word == QLatin1String("null")
                                                             || word == QLatin1String("true") || word == QLatin1String("false"))) {
            parts.append(Part{PrimaryUnit});
        } else if (token.kind == ZuScriptTokenizer::Name) {
            if (isReservedWord(word))
                return LeftSide::Malformed;
            parts.append(Part{NameUnit});
        } else if (token.kind == ZuScriptTokenizer::String || token.kind == ZuScriptTokenizer::Number
                   || token.kind == ZuScriptTokenizer::RegExp) {
            parts.append(Part{PrimaryUnit});
        } else if (tokens.Is(token, ".")) {
            parts.append(Part{DotUnit});
        } else {
            return LeftSide::Malformed;
        }
    }
    if (tokens.Unsure() || parts.isEmpty())
        return LeftSide::Malformed;

    int i = 0;
    int news = 0;
    while (i < parts.size() && parts.at(i).unit == NewUnit) {
        ++news;
        ++i;
    }
    if (i >= parts.size())
        return LeftSide::Malformed;
    // The primary expression.
    const Part primary = parts.at(i++);
    switch (primary.unit) {
    case FunctionUnit:
        if (i < parts.size() && parts.at(i).unit == NameUnit)
            ++i;
        if (i + 1 >= parts.size() || parts.at(i).unit != ParenthesesUnit || parts.at(i + 1).unit != BraceUnit)
            return LeftSide::Malformed;
        i += 2;
        break;
    case NameUnit:
    case PrimaryUnit:
    case ParenthesesUnit:
    case SquareUnit:
    case BraceUnit:
        break;
    default:
        return LeftSide::Malformed;
    }
    if (i == parts.size() && news == 0) {
        if (primary.unit == NameUnit)
            return LeftSide::Reference;
        if (primary.unit == ParenthesesUnit)
            return leftSideOf(text.mid(primary.from, primary.to - primary.from)) == LeftSide::Reference
                ? LeftSide::Reference
                : LeftSide::NotReference;
        return LeftSide::NotReference;
    }
    // Members and calls; each "new" takes the first arguments after its member expression.
    bool member = false;
    for (; i < parts.size(); ++i) {
        const Unit unit = parts.at(i).unit;
        if (unit == DotUnit) {
            if (++i >= parts.size() || parts.at(i).unit != PropertyUnit)
                return LeftSide::Malformed;
            member = news == 0;
        } else if (unit == SquareUnit) {
            member = news == 0;
        } else if (unit == ParenthesesUnit) {
            if (news > 0)
                --news;
            member = false;
        } else {
            return LeftSide::Malformed;
        }
    }
    return member ? LeftSide::Reference : LeftSide::NotReference;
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

ZuScriptInstrumenter::ForInParts ZuScriptInstrumenter::ForIn(const QString &keys, const QString &declared,
                                                             bool checkEveryKey)
{
    // for (left in object) body becomes, with K the loop's state (ZuScriptKeyWalk::Slot):
    //   for (var K = 0;
    //        K === 0 || (K[Next] < K[End] || K[More] !== 0 && "".$zuMoreKeys(K))
    //                   && ((K[Present] = (K[Key] = K[K[Next]++]) in K[Object]) && ((left) = K[Key], true) || true);
    //        K === 0 && (K = "".$zuKeys((object)))) if (K === 0 || !K[Present]) ; else body
    // (with "var name": "var name, K = 0" and name): the first turn only reads the object; each
    // later one takes the next key, and runs the body with it when the key is still in the
    // object. The body stands in the else of an if that has one, so an else after the loop
    // stays with the statement it belongs to. No script can name K where it is a variable of the
    // function around the loop (the name is refused in every text a run compiles); where it may be
    // a property of an object (checkEveryKey), each turn checks the limit first, so that no state
    // the script puts there can keep the loop turning past it.
    const auto at = [&keys](ZuScriptKeyWalk::Slot slot) { return QStringLiteral("%1[%2]").arg(keys).arg(int(slot)); };
    const QString taken = QStringLiteral("; %1 === 0 || (%8%2 < %3 || %4 !== 0 && \"\".$zuMoreKeys(%1)) && ((%5 = (%6 = %1[%2++]) in %7) && ((")
                              .arg(keys, at(ZuScriptKeyWalk::NextSlot), at(ZuScriptKeyWalk::EndSlot),
                                   at(ZuScriptKeyWalk::MoreSlot), at(ZuScriptKeyWalk::PresentSlot),
                                   at(ZuScriptKeyWalk::KeySlot), at(ZuScriptKeyWalk::ObjectSlot),
                                   checkEveryKey ? LoopCheck() : QString());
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
    return QStringLiteral("\"\".$zuArgument(\"\".$zuDisarm(), ");
}

QString ZuScriptInstrumenter::EvalNoArguments()
{
    return QStringLiteral("\"\".$zuArgument(\"\".$zuDisarm()");
}

QString ZuScriptInstrumenter::EvalEnd()
{
    return QStringLiteral(")");
}

ZuScriptInstrumenter::Prepared ZuScriptInstrumenter::Prepare(const QString &source, Code code,
                                                             const QString &prefix, const QString &suffix)
{
    return Decide(EngineText(source), code,
                  [&](const QString &text) { return engineTakesProgram(prefix + text + suffix); });
}

ZuScriptInstrumenter::Prepared ZuScriptInstrumenter::PrepareFunctionBody(const QString &parameters,
                                                                         const QString &body)
{
    // The engine takes no body that would end the function, so a body without loops, functions
    // and catch blocks, checked at the call's start, runs to its end or recurses through checked
    // calls only (the engine takes "return (" for "return;").
    return Decide(EngineText(body), Code::Function, [&](const QString &text) {
        return mayLoopOrCatch(text) && engineTakesFunctionBody(parameters, text);
    });
}

ZuScriptInstrumenter::Prepared ZuScriptInstrumenter::Decide(const QString &text, Code code,
                                                            const std::function<bool(const QString &)> &engineRuns)
{
    const Result checked = Instrument(text, code);
    // Nothing the engine could not compile safely goes to its parser: a regular expression nested
    // too deeply, or (where the scan cannot tell literals from the rest) more "(" than any
    // expression may nest.
    if (!checked.refusal.isEmpty())
        return {QString(), Use::Refused, checked.refusal};
    if (checked.unsure && text.count(QLatin1Char('(')) > ZuScriptRegExpNesting::MaxDepth)
        return {QString(), Use::Refused, QString()};
    if (!checked.unsure) {
        if (checked.checkWithEngine && !engineRuns(text))
            return {text, Use::AsIs, QString()};
        return {checked.text, Use::Instrumented, QString(), checked.namesLoopState};
    }
    if (!engineRuns(text))
        return {text, Use::AsIs, QString()};
    return {QString(), Use::Refused, QString()};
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

QString ZuScriptInstrumenter::ReservedNameIn(const QString &text, bool variablesOnly)
{
    if (!text.contains(QLatin1String("$zu")) && !text.contains(QLatin1Char('\\')))
        return QString();
    ZuScriptTokenizer tokens(text);
    for (Token token = tokens.Next(); token.kind != ZuScriptTokenizer::End; token = tokens.Next()) {
        if (token.kind != ZuScriptTokenizer::Name || (variablesOnly && token.afterDot))
            continue;
        const QString name = tokens.NameOf(token);
        if (IsReserved(name))
            return name;
    }
    return QString();
}

ZuScriptInstrumenter::Result ZuScriptInstrumenter::Instrument(const QString &source, Code code)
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
    // The for ... in loops, rewritten once the whole text is known.
    struct Loop
    {
        ForHead head;
        LeftSide left;
    };
    QVector<Loop> loops;
    bool malformed = false;
    bool withStatement = false;
    // The depth inside each direct eval's "(", innermost last.
    QVector<int> evalDepths;
    // The object literals open, innermost last: where each starts, and whether it makes a getter.
    struct Literal
    {
        int start;
        bool getter;
    };
    QVector<Literal> literals;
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
                const int body = accessorBody(tokens);
                insertAt(body, EntryCheck());
                if (body >= 0 && name == QLatin1String("get") && !literals.isEmpty())
                    literals.last().getter = true;
            } else if (name == QLatin1String("while")) {
                Token next;
                if (nextIs(tokens, "(", &next))
                    insertAt(next.end, LoopCheck());
            } else if (name == QLatin1String("with")) {
                withStatement = true;
            } else if (name == QLatin1String("for")) {
                const ForHead head = forHead(tokens);
                if (head.kind == ForHead::Counting) {
                    insertAt(head.checkAt, head.check);
                } else if (head.kind == ForHead::In) {
                    const LeftSide left = head.declaresMore ? LeftSide::Malformed
                        : head.declared.isEmpty()
                        ? leftSideOf(source.mid(head.left, head.inStart - head.left))
                        : LeftSide::Reference;
                    malformed = malformed || left == LeftSide::Malformed;
                    loops.append(Loop{head, left});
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
        } else if (token.kind == ZuScriptTokenizer::RegExp) {
            if (result.refusal.isEmpty() && ZuScriptRegExpNesting::TooDeep(tokens.Text(token).toString()))
                result.refusal = ZuScriptRegExpNesting::Refusal();
        } else if (token.kind == ZuScriptTokenizer::Punctuator && token.bracket == ZuScriptTokenizer::ObjectLiteral) {
            if (tokens.Is(token, "{")) {
                literals.append(Literal{token.start, false});
            } else if (!literals.isEmpty()) {
                const Literal literal = literals.takeLast();
                if (literal.getter) {
                    // Its getters get setters (ZuScriptAccessorGuards).
                    insertAt(literal.start, ZuScriptAccessorGuards::LiteralStart());
                    insertAt(token.end, ZuScriptAccessorGuards::LiteralEnd());
                }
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

    // A loop whose state the script could name (eval code, whose variables may be those of a
    // with statement's object or of the global object, and code with a with statement, whose
    // object may have a property of the state's name) checks the limit at every key.
    const bool checkEveryKey = code == Code::Eval || withStatement;
    // The text between a "(" and a ")" a loop that only throws leaves out.
    QVector<QPair<int, int>> removed;
    for (const Loop &loop : qAsConst(loops)) {
        const ForHead &head = loop.head;
        if (loop.left == LeftSide::Malformed)
            continue;
        if (loop.left == LeftSide::NotReference) {
            // for (;"".$zuNotReference();) body: the engine's ReferenceError where it reaches the
            // loop, before it reads the object. The line breaks of the head stay.
            QString kept = QStringLiteral(";\"\".$zuNotReference();");
            for (int i = head.left; i < head.close; ++i) {
                if (ZuScriptTokenizer::IsLineBreak(source.at(i)))
                    kept += source.at(i);
            }
            edits.append(Edit{head.left, head.close - head.left, kept});
            removed.append(qMakePair(head.left, head.close));
            result.checkWithEngine = true;
            continue;
        }
        const ForInParts parts = ForIn(NewKeysName(), head.declared, checkEveryKey);
        result.namesLoopState = true;
        if (head.declared.isEmpty())
            insertAt(head.left, parts.start);
        edits.append(Edit{head.inStart, head.inEnd - head.inStart, parts.in});
        insertAt(head.close, parts.close);
        insertAt(head.closeEnd, parts.body);
    }
    result.unsure = tokens.Unsure() || malformed || !result.refusal.isEmpty();

    if (edits.isEmpty()) {
        result.text = source;
        return result;
    }
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.position < b.position; });
    result.text.reserve(source.size() + edits.size() * 16);
    int copied = 0;
    for (const Edit &edit : qAsConst(edits)) {
        // Nothing goes into text a loop that only throws leaves out.
        const bool inRemoved = std::any_of(removed.cbegin(), removed.cend(), [&edit](const QPair<int, int> &range) {
            return edit.position >= range.first && edit.position + edit.removed <= range.second
                && !(edit.position == range.first && edit.removed == range.second - range.first);
        });
        if (inRemoved || edit.position < copied)
            continue;
        result.text += source.midRef(copied, edit.position - copied);
        result.text += edit.text;
        copied = edit.position + edit.removed;
    }
    result.text += source.midRef(copied);
    return result;
}

} // namespace zuconfiguration
