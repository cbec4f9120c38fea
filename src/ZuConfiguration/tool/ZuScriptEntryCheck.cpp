#include "ZuScriptEntryCheck.h"

#include "ZuScriptTokenizer.h"

namespace zuconfiguration {

namespace {

using Token = ZuScriptTokenizer::Token;

// The token after the next one is "(", the parameters are passed up to ")", and "{" follows: the
// end of that "{", or -1. Reads on a copy; on success the caller's tokenizer continues there.
int bodyAfterParameters(ZuScriptTokenizer &tokens)
{
    ZuScriptTokenizer ahead = tokens;
    Token token = ahead.Next();
    if (!ahead.Is(token, "("))
        return -1;
    do {
        token = ahead.Next();
    } while (token.kind != ZuScriptTokenizer::End && !ahead.Is(token, ")"));
    token = ahead.Next();
    if (!ahead.Is(token, "{"))
        return -1;
    tokens = ahead;
    return token.end;
}

// "{" is the next token: its end, or -1.
int blockNext(ZuScriptTokenizer &tokens)
{
    ZuScriptTokenizer ahead = tokens;
    const Token token = ahead.Next();
    if (!ahead.Is(token, "{"))
        return -1;
    tokens = ahead;
    return token.end;
}

// After "function": an optional name, then the parameters and the body.
int functionBody(ZuScriptTokenizer &tokens)
{
    ZuScriptTokenizer ahead = tokens;
    if (ahead.Next().kind == ZuScriptTokenizer::Name) {
        const int body = bodyAfterParameters(ahead);
        if (body > 0)
            tokens = ahead;
        return body;
    }
    return bodyAfterParameters(tokens);
}

// After "get" or "set" at the start of an object-literal member: a property name (a name, a
// string or a number), then the parameters and the body.
int accessorBody(ZuScriptTokenizer &tokens)
{
    ZuScriptTokenizer ahead = tokens;
    const Token name = ahead.Next();
    if (name.kind != ZuScriptTokenizer::Name && name.kind != ZuScriptTokenizer::String
        && name.kind != ZuScriptTokenizer::Number) {
        return -1;
    }
    const int body = bodyAfterParameters(ahead);
    if (body > 0)
        tokens = ahead;
    return body;
}

} // namespace

QString ZuScriptEntryCheck::Insert(const QString &source, const QString &statement)
{
    ZuScriptTokenizer tokens(source);
    QString out;
    int copied = 0;
    const auto insertAt = [&](int body) {
        if (body <= copied)
            return;
        if (out.isEmpty())
            out.reserve(source.size() + 64);
        out += source.midRef(copied, body - copied);
        out += statement;
        copied = body;
    };
    // The last token was "."; the name that follows is a property.
    bool afterDot = false;
    // The last token was "{" or ",": a member of an object literal may start here.
    bool memberStart = true;
    for (Token token = tokens.Next(); token.kind != ZuScriptTokenizer::End; token = tokens.Next()) {
        if (token.kind == ZuScriptTokenizer::Name && !afterDot) {
            if (tokens.Is(token, "function"))
                insertAt(functionBody(tokens));
            else if (tokens.Is(token, "catch"))
                insertAt(bodyAfterParameters(tokens));
            else if (tokens.Is(token, "finally"))
                insertAt(blockNext(tokens));
            else if (memberStart && (tokens.Is(token, "get") || tokens.Is(token, "set")))
                insertAt(accessorBody(tokens));
        }
        afterDot = tokens.Is(token, ".");
        memberStart = tokens.Is(token, "{") || tokens.Is(token, ",");
    }
    if (copied == 0)
        return source;
    out += source.midRef(copied);
    return out;
}

} // namespace zuconfiguration
