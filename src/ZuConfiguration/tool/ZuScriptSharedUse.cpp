#include "ZuScriptSharedUse.h"

#include "ZuScriptTokenizer.h"

namespace zuconfiguration {

namespace {

using Token = ZuScriptTokenizer::Token;

// Names that reach shared objects, or write through a name, wherever they stand.
bool isReachingName(const QStringRef &name)
{
    static const char *const names[] = {"this",
                                        "arguments",
                                        "with",
                                        "eval",
                                        "Function",
                                        "delete",
                                        "prototype",
                                        "__proto__",
                                        "constructor",
                                        "caller",
                                        "callee",
                                        "call",
                                        "apply",
                                        "bind",
                                        "__defineGetter__",
                                        "__defineSetter__",
                                        "__lookupGetter__",
                                        "__lookupSetter__",
                                        "defineProperty",
                                        "defineProperties",
                                        "getPrototypeOf"};
    for (const char *candidate : names) {
        if (name == QLatin1String(candidate))
            return true;
    }
    return false;
}

bool isAssignment(const QStringRef &punctuator)
{
    static const char *const operators[] = {"=",  "+=", "-=", "*=",  "/=", "%=", "<<=",
                                            ">>=", ">>>=", "&=", "|=", "^=", "++", "--"};
    for (const char *candidate : operators) {
        if (punctuator == QLatin1String(candidate))
            return true;
    }
    return false;
}

} // namespace

bool ZuScriptSharedUse::MayChange(const QString &text, const QSet<QString> &sharedNames,
                                  const QSet<QString> &objectMembers)
{
    ZuScriptTokenizer tokens(text);
    Token before;   // the token before the previous one
    Token previous; // the previous token
    const auto isMember = [&] {
        // The previous token is a name read as a property: "x.name".
        return previous.kind == ZuScriptTokenizer::Name && before.kind == ZuScriptTokenizer::Punctuator
            && tokens.Is(before, ".");
    };
    for (Token token = tokens.Next(); token.kind != ZuScriptTokenizer::End; token = tokens.Next()) {
        const QStringRef word = tokens.Text(token);
        if (token.kind == ZuScriptTokenizer::Name) {
            if (word.contains(QLatin1Char('\\')) || isReachingName(word))
                return true;
            const bool property = previous.kind == ZuScriptTokenizer::Punctuator && tokens.Is(previous, ".");
            if (!property && sharedNames.contains(word.toString()))
                return true;
            if (property && objectMembers.contains(word.toString())) {
                // "[].push" called as a method works on its own receiver; taken as a value, a
                // built-in function can be handed a built-in receiver by a native
                // ([1].forEach([].push, [].concat)).
                ZuScriptTokenizer ahead = tokens;
                const Token next = ahead.Next();
                if (next.kind != ZuScriptTokenizer::Punctuator || !ahead.Is(next, "("))
                    return true;
            }
            if (word == QLatin1String("in") && isMember())
                return true;
        } else if (token.kind == ZuScriptTokenizer::Punctuator) {
            if (word == QLatin1String("[") && previous.kind != ZuScriptTokenizer::End
                && (previous.kind != ZuScriptTokenizer::Punctuator || tokens.Is(previous, ")")
                    || tokens.Is(previous, "]"))) {
                // "x[...]", "f()[...]": a member named at run time. After a keyword such as
                // "return" it is an array literal, but telling the two apart is not worth it.
                return true;
            }
            if (isAssignment(word)) {
                if (isMember() || (previous.kind == ZuScriptTokenizer::Punctuator && tokens.Is(previous, ")")))
                    return true;
                if (word == QLatin1String("++") || word == QLatin1String("--")) {
                    // A prefix update of a member: "++x.y".
                    ZuScriptTokenizer ahead = tokens;
                    if (ahead.Next().kind == ZuScriptTokenizer::Name) {
                        const Token next = ahead.Next();
                        if (ahead.Is(next, ".") || ahead.Is(next, "["))
                            return true;
                    }
                }
            }
        }
        before = previous;
        previous = token;
    }
    // A text the scan could not follow may do anything.
    return tokens.Unsure();
}

} // namespace zuconfiguration
