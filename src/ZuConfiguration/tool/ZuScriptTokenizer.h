#pragma once

#include "zuconfiguration_global.h"

#include <QString>
#include <QStringRef>

namespace zuconfiguration {

// Splits a script text into ECMAScript tokens, skipping white space and comments: names (words,
// keywords included), numbers, string literals, regular-expression literals and punctuators (the
// longest operator that matches, such as "===" or ">>>="). A "/" starts a regular expression
// where an operand is expected and divides elsewhere. A copy reads on from where the original
// was, so a caller can look ahead and come back.
class ZUCONFIGURATION_EXPORT ZuScriptTokenizer
{
public:
    enum Kind { End, Name, Number, String, RegExp, Punctuator };

    struct Token
    {
        Kind kind = End;
        int start = 0;
        int end = 0;
    };

    explicit ZuScriptTokenizer(const QString &text);

    Token Next();

    QStringRef Text(const Token &token) const { return m_text->midRef(token.start, token.end - token.start); }
    bool Is(const Token &token, const char *text) const { return Text(token) == QLatin1String(text); }

private:
    int SkipBlank(int i) const;
    int NameEnd(int i) const;
    int StringEnd(int i) const;
    int RegExpEnd(int i) const;
    int PunctuatorEnd(int i) const;

    const QString *m_text;
    int m_position = 0;
    bool m_operandExpected = true;
};

} // namespace zuconfiguration
