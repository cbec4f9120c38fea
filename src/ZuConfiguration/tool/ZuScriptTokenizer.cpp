#include "ZuScriptTokenizer.h"

namespace zuconfiguration {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('\\');
}

bool isNamePart(QChar c)
{
    return isNameStart(c) || c.isDigit() || c.category() == QChar::Mark_NonSpacing
        || c.category() == QChar::Mark_SpacingCombining || c.category() == QChar::Punctuation_Connector;
}

// After these words an expression starts, so "/" begins a regular expression.
bool isOperatorWord(const QStringRef &word)
{
    static const char *const words[] = {"return", "typeof", "instanceof", "in", "new", "delete",
                                        "void",   "throw",  "case",       "do", "else"};
    for (const char *candidate : words) {
        if (word == QLatin1String(candidate))
            return true;
    }
    return false;
}

} // namespace

ZuScriptTokenizer::ZuScriptTokenizer(const QString &text)
    : m_text(&text)
{
}

ZuScriptTokenizer::Token ZuScriptTokenizer::Next()
{
    Token token;
    token.start = SkipBlank(m_position);
    if (token.start >= m_text->size()) {
        token.start = token.end = m_position = m_text->size();
        return token;
    }
    const QChar c = m_text->at(token.start);
    if (isNameStart(c)) {
        token.kind = Name;
        token.end = NameEnd(token.start);
        m_operandExpected = isOperatorWord(Text(token));
    } else if (c.isDigit() || (c == QLatin1Char('.') && token.start + 1 < m_text->size()
                               && m_text->at(token.start + 1).isDigit())) {
        token.kind = Number;
        token.end = NameEnd(token.start + 1);
        while (token.end < m_text->size() && m_text->at(token.end) == QLatin1Char('.'))
            token.end = NameEnd(token.end + 1);
        m_operandExpected = false;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        token.kind = String;
        token.end = StringEnd(token.start);
        m_operandExpected = false;
    } else if (c == QLatin1Char('/') && m_operandExpected) {
        token.kind = RegExp;
        token.end = RegExpEnd(token.start);
        m_operandExpected = false;
    } else {
        token.kind = Punctuator;
        token.end = PunctuatorEnd(token.start);
        // After ")", "]" and a postfix "++" or "--" an operand has ended; after any other
        // punctuator ("(", "{", "}", ";", ",", an operator) one is expected.
        const QStringRef text = Text(token);
        m_operandExpected = text != QLatin1String(")") && text != QLatin1String("]")
            && text != QLatin1String("++") && text != QLatin1String("--");
    }
    m_position = token.end;
    return token;
}

int ZuScriptTokenizer::SkipBlank(int i) const
{
    const QString &text = *m_text;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('/') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('/')) {
            while (i < text.size() && text.at(i) != QLatin1Char('\n') && text.at(i) != QLatin1Char('\r'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('*')) {
            const int end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? text.size() : end + 2;
        } else {
            break;
        }
    }
    return i;
}

int ZuScriptTokenizer::NameEnd(int i) const
{
    while (i < m_text->size() && isNamePart(m_text->at(i)))
        ++i;
    return i;
}

int ZuScriptTokenizer::StringEnd(int i) const
{
    const QString &text = *m_text;
    const QChar quote = text.at(i);
    for (++i; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\'))
            ++i;
        else if (c == quote || c == QLatin1Char('\n'))
            return i + 1;
    }
    return text.size();
}

int ZuScriptTokenizer::RegExpEnd(int i) const
{
    const QString &text = *m_text;
    bool inClass = false;
    for (++i; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\'))
            ++i;
        else if (c == QLatin1Char('['))
            inClass = true;
        else if (c == QLatin1Char(']'))
            inClass = false;
        else if (c == QLatin1Char('\n'))
            return i;
        else if (c == QLatin1Char('/') && !inClass)
            return NameEnd(i + 1);
    }
    return text.size();
}

int ZuScriptTokenizer::PunctuatorEnd(int i) const
{
    static const char *const operators[] = {">>>=", "===", "!==", ">>>", "<<=", ">>=", "==", "!=", "<=",
                                            ">=",   "&&",  "||",  "++",  "--",  "+=",  "-=", "*=", "/=",
                                            "%=",   "&=",  "|=",  "^=",  "<<",  ">>"};
    const QStringRef rest = m_text->midRef(i);
    for (const char *candidate : operators) {
        if (rest.startsWith(QLatin1String(candidate)))
            return i + int(qstrlen(candidate));
    }
    return i + 1;
}

} // namespace zuconfiguration
