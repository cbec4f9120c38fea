/*
 * Reads a script one token at a time, each call of Next() skipping blanks, finding the token's end
 * by its first character and then updating what the grammar expects next. That expectation
 * (m_expect) decides whether a "/" starts a literal or divides and what a "{" opens. AfterName and
 * AfterPunctuator keep it up to date, together with the stack of open brackets and the hints for
 * the next "(" or "{". The functions that find an end do not fail: on broken text they return a
 * usable position, and the scan goes on with m_unsure set where the grammar was broken.
 */
#include "ZuScriptTokenizer.h"

#include <algorithm>

namespace zuconfiguration {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c.category() == QChar::Number_Letter || c == QLatin1Char('_') || c == QLatin1Char('$')
        || c == QLatin1Char('\\');
}

bool isNamePart(QChar c)
{
    return isNameStart(c) || c.isDigit() || c.category() == QChar::Mark_NonSpacing
        || c.category() == QChar::Mark_SpacingCombining || c.category() == QChar::Punctuation_Connector;
}

// Format characters include the byte order mark U+FEFF, which isSpace does not accept.
bool isBlank(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Format;
}

bool isHexDigit(QChar c)
{
    return c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool isOneOf(const QStringRef &word, std::initializer_list<const char *> words)
{
    for (const char *candidate : words) {
        if (word == QLatin1String(candidate))
            return true;
    }
    return false;
}

bool isParenthesis(ZuScriptTokenizer::Bracket bracket)
{
    return bracket == ZuScriptTokenizer::Parenthesis || bracket == ZuScriptTokenizer::Condition
        || bracket == ZuScriptTokenizer::Parameters;
}

} // namespace

// Only the address is kept, so the text must outlive the tokenizer and its copies; a temporary
// string must not be passed.
ZuScriptTokenizer::ZuScriptTokenizer(const QString &text)
    : m_text(&text)
{
}

bool ZuScriptTokenizer::IsLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029);
}

ZuScriptTokenizer::Token ZuScriptTokenizer::Next()
{
    Token token;
    token.start = SkipBlank(m_position, token.lineBefore);
    // The end can be asked for again and again: the position stays at the text's size and the kind
    // stays End.
    if (token.start >= m_text->size()) {
        token.start = token.end = m_position = m_text->size();
        if (!m_open.isEmpty())
            m_unsure = true;
        return token;
    }
    // In "break", line break, "/a/g" the slash starts a regular expression, though break alone
    // leaves Operator expected. After "return" and a line break, a "{" likewise opens a block and
    // not an object literal.
    if (m_restricted && token.lineBefore)
        m_expect = Statement;
    m_restricted = false;
    token.afterOperand = m_expect == Operator;
    token.afterDot = m_afterDot;
    m_afterDot = false;
    // The hints hold for one token only. They are cleared here, and the punctuator branch puts
    // them back for AfterPunctuator to use, so a "(" that does not directly follow its keyword is
    // an ordinary one, save after a function's name.
    const Bracket parenthesis = m_nextParenthesis;
    const Bracket brace = m_nextBrace;
    m_nextParenthesis = m_nextBrace = NoBracket;

    const QChar c = m_text->at(token.start);
    const QChar next = token.start + 1 < m_text->size() ? m_text->at(token.start + 1) : QChar();
    if (isNameStart(c)) {
        token.kind = Name;
        token.end = NameEnd(token.start);
        if (parenthesis == Parameters && !token.afterDot)
            m_nextParenthesis = Parameters; // the name of a function
        AfterName(token);
    } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
        token.kind = Number;
        token.end = NumberEnd(token.start);
        m_expect = Operator;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        token.kind = String;
        token.end = StringEnd(token.start);
        m_expect = Operator;
    } else if (c == QLatin1Char('/') && m_expect != Operator) {
        // Comments are already skipped, so the slash can only start a literal here, even one that
        // begins with "/=".
        token.kind = RegExp;
        token.end = RegExpEnd(token.start);
        m_expect = Operator;
    } else {
        token.kind = Punctuator;
        token.end = PunctuatorEnd(token.start);
        // The step of one character keeps the scan moving and gives AfterPunctuator a text that is
        // not empty.
        if (token.end == token.start) {
            m_unsure = true; // no token starts with this character
            token.end = token.start + 1;
        }
        m_nextParenthesis = parenthesis;
        m_nextBrace = brace;
        AfterPunctuator(token);
    }
    m_position = token.end;
    return token;
}

void ZuScriptTokenizer::AfterName(const Token &token)
{
    // A keyword after a dot is a plain property: in "a.return / 2" the slash divides.
    if (token.afterDot) {
        m_expect = Operator;
        return;
    }
    const QStringRef word = Text(token);
    if (isOneOf(word, {"return", "throw"})) {
        m_expect = Operand;
        m_restricted = true;
    } else if (isOneOf(word, {"break", "continue", "debugger"})) {
        m_expect = Operator;
        m_restricted = true;
    } else if (isOneOf(word, {"typeof", "instanceof", "in", "new", "delete", "void", "case", "var"})) {
        m_expect = Operand;
    } else if (isOneOf(word, {"do", "else", "try", "finally"})) {
        m_expect = Statement;
    } else if (isOneOf(word, {"if", "while", "for", "with", "switch", "catch"})) {
        m_expect = Operand;
        m_nextParenthesis = Condition;
    } else if (word == QLatin1String("function")) {
        // Where an operand is expected it starts a function expression. After an operand it can
        // only start a declaration: no operand follows an operand, so the statement before ended
        // there (at a line break, by automatic semicolon insertion).
        m_declaration = m_expect != Operand;
        m_nextParenthesis = Parameters;
        m_expect = Operand;
    } else {
        // Words such as this, true and null end up here too, since a "/" after them divides.
        m_expect = Operator;
    }
}

void ZuScriptTokenizer::AfterPunctuator(Token &token)
{
    const Bracket parenthesis = m_nextParenthesis;
    const Bracket brace = m_nextBrace;
    m_nextParenthesis = m_nextBrace = NoBracket;
    const QStringRef text = Text(token);
    const QChar c = text.at(0);
    if (text.size() == 1 && c == QLatin1Char('(')) {
        token.bracket = parenthesis == NoBracket ? Parenthesis : parenthesis;
        // Each bracket counts its own "?". In "x ? {a: 1} : /r/" the colon after a finds 0 inside
        // the braces and belongs to the member, while the second colon takes the outer count from
        // 1 to 0 and an operand follows.
        m_open.append(Open{token.bracket, 0});
        m_expect = Operand;
    } else if (text.size() == 1 && c == QLatin1Char(')')) {
        if (!Close({Parenthesis, Condition, Parameters}, token)) {
            m_expect = Operator;
        } else if (token.bracket == Condition) {
            m_expect = Statement;
        } else if (token.bracket == Parameters) {
            // The ")" passes on the kind of function noted at its keyword, so that the closing "}"
            // later ends a statement or an operand.
            m_nextBrace = m_declaration ? FunctionBody : ExpressionBody;
            m_expect = Statement;
        } else {
            m_expect = Operator;
        }
    } else if (text.size() == 1 && c == QLatin1Char('[')) {
        token.bracket = Square;
        m_open.append(Open{Square, 0});
        m_expect = Operand;
    } else if (text.size() == 1 && c == QLatin1Char(']')) {
        Close({Square}, token);
        m_expect = Operator;
    } else if (text.size() == 1 && c == QLatin1Char('{')) {
        // The hint goes first: after a parameter list Statement is expected, and the brace would
        // otherwise count as a plain block.
        if (brace != NoBracket)
            token.bracket = brace;
        else
            token.bracket = m_expect == Operand ? ObjectLiteral : Block;
        m_open.append(Open{token.bracket, 0});
        m_expect = token.bracket == ObjectLiteral ? Operand : Statement;
    } else if (text.size() == 1 && c == QLatin1Char('}')) {
        Close({Block, FunctionBody, ExpressionBody, ObjectLiteral}, token);
        // A "}" that closed nothing has NoBracket here and is treated as the end of an operand.
        m_expect = token.bracket == Block || token.bracket == FunctionBody ? Statement : Operator;
    } else if (text.size() == 1 && c == QLatin1Char(';')) {
        // Inside the parentheses of a for, the next part is an expression, so a "{" there is an
        // object literal and a "function" an expression.
        m_expect = isParenthesis(Innermost()) ? Operand : Statement;
    } else if (text.size() == 1 && c == QLatin1Char('?')) {
        ++(m_open.isEmpty() ? m_topConditionals : m_open.last().conditionals);
        m_expect = Operand;
    } else if (text.size() == 1 && c == QLatin1Char(':')) {
        int &conditionals = m_open.isEmpty() ? m_topConditionals : m_open.last().conditionals;
        if (conditionals > 0) {
            --conditionals;
            m_expect = Operand;
        } else {
            // A member of an object literal, else a label or a case.
            m_expect = Innermost() == ObjectLiteral ? Operand : Statement;
        }
    } else if (text == QLatin1String("++") || text == QLatin1String("--")) {
        // After an operand on the same line it is postfix; otherwise it starts the next operand.
        if (m_expect != Operator || token.lineBefore)
            m_expect = Operand;
    } else if (text.size() == 1 && c == QLatin1Char('.')) {
        // The next token takes this flag and clears it, so it marks only the name directly after
        // the dot.
        m_afterDot = true;
        m_expect = Operand;
    } else {
        m_expect = Operand;
    }
}

// Looks at the innermost bracket alone. On a mismatch, as in "(]", the stack stays as it is and
// the token keeps NoBracket.
bool ZuScriptTokenizer::Close(std::initializer_list<Bracket> brackets, Token &token)
{
    if (!m_open.isEmpty()) {
        for (const Bracket bracket : brackets) {
            if (m_open.last().bracket == bracket) {
                token.bracket = bracket;
                m_open.removeLast();
                return true;
            }
        }
    }
    m_unsure = true;
    return false;
}

QString ZuScriptTokenizer::NameOf(const Token &token) const
{
    const QStringRef text = Text(token);
    if (!text.contains(QLatin1Char('\\')))
        return text.toString();
    QString name;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 5 < text.size() && text.at(i + 1) == QLatin1Char('u')) {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                name += QChar(code);
                i += 5;
                continue;
            }
        }
        name += text.at(i);
    }
    return name;
}

int ZuScriptTokenizer::SkipBlank(int i, bool &lineBefore)
{
    const QString &text = *m_text;
    // "-->" starts a comment only at the start of a line.
    bool lineStart = i == 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // Four characters are enough for the longest comment opener, "<!--".
        const QStringRef rest = text.midRef(i, 4);
        // Must come before isBlank, which accepts line breaks as well and would leave lineBefore
        // unset.
        if (IsLineBreak(c)) {
            lineBefore = lineStart = true;
            ++i;
        } else if (isBlank(c)) {
            ++i;
        } else if (rest.startsWith(QLatin1String("//")) || rest.startsWith(QLatin1String("<!--"))
                   || (lineStart && rest.startsWith(QLatin1String("-->")))) {
            // Stops in front of the line break, so the next round records it in lineBefore.
            while (i < text.size() && !IsLineBreak(text.at(i)))
                ++i;
        } else if (rest.startsWith(QLatin1String("/*"))) {
            const int end = text.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) {
                m_unsure = true;
                return text.size();
            }
            // A line break inside the comment counts as one between the tokens, so it also ends a
            // return or break.
            for (int k = i + 2; k < end && !lineBefore; ++k)
                lineBefore = IsLineBreak(text.at(k));
            i = end + 2;
        } else {
            break;
        }
    }
    return i;
}

// Serves for the flags after a regular expression as well, where it may return i unchanged.
int ZuScriptTokenizer::NameEnd(int i) const
{
    const QString &text = *m_text;
    while (i < text.size() && isNamePart(text.at(i))) {
        // Returning i + 1 for any other backslash still takes one character, so Next() always
        // moves on.
        if (text.at(i) == QLatin1Char('\\')) {
            // Only \uXXXX may stand in a name.
            if (i + 5 >= text.size() || text.at(i + 1) != QLatin1Char('u'))
                return i + 1;
            i += 6;
        } else {
            ++i;
        }
    }
    return i;
}

int ZuScriptTokenizer::NumberEnd(int i) const
{
    const QString &text = *m_text;
    const auto digits = [&](int k) {
        while (k < text.size() && text.at(k).isDigit())
            ++k;
        return k;
    };
    if (text.at(i) == QLatin1Char('0') && i + 1 < text.size()
        && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        // Hexadecimal returns early because "e" is a digit there: "0xFe+1" must end before the
        // "+", not read it as an exponent's sign.
        i += 2;
        while (i < text.size() && isHexDigit(text.at(i)))
            ++i;
        return i;
    }
    i = digits(i);
    // The dot belongs to the number even with no digits after it, so "1..x" reads as "1.", "." and
    // "x". For ".5" the digits before it are simply none.
    if (i < text.size() && text.at(i) == QLatin1Char('.'))
        i = digits(i + 1);
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        // The exponent is taken only if a digit follows, so "1e+" ends after the "1".
        int k = i + 1;
        if (k < text.size() && (text.at(k) == QLatin1Char('+') || text.at(k) == QLatin1Char('-')))
            ++k;
        if (k < text.size() && text.at(k).isDigit())
            i = digits(k);
    }
    return i;
}

int ZuScriptTokenizer::StringEnd(int i)
{
    const QString &text = *m_text;
    const QChar quote = text.at(i);
    for (++i; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            // An escaped line break continues the string; CR LF is one line break.
            if (i + 2 < text.size() && text.at(i + 1) == QLatin1Char('\r') && text.at(i + 2) == QLatin1Char('\n'))
                i += 2;
            else
                ++i;
        } else if (c == quote) {
            return i + 1;
        } else if (IsLineBreak(c)) {
            break;
        }
    }
    m_unsure = true;
    // A backslash as the last character moves i past the end, so the result is cut to the text's
    // size.
    return std::min(i, int(text.size()));
}

int ZuScriptTokenizer::RegExpEnd(int i)
{
    const QString &text = *m_text;
    bool inClass = false;
    for (++i; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (IsLineBreak(c))
            break;
        if (c == QLatin1Char('\\')) {
            if (i + 1 < text.size() && IsLineBreak(text.at(i + 1)))
                break;
            ++i;
        } else if (c == QLatin1Char('[')) {
            // Within a class a slash does not end the literal: "/[/]/g" is one token.
            inClass = true;
        } else if (c == QLatin1Char(']')) {
            inClass = false;
        } else if (c == QLatin1Char('/') && !inClass) {
            return NameEnd(i + 1);
        }
    }
    m_unsure = true;
    return std::min(i, int(text.size()));
}

int ZuScriptTokenizer::PunctuatorEnd(int i) const
{
    // The first match wins, so an operator must stand before every shorter one it begins with:
    // ">>>=" before ">>>", and that before ">>".
    static const char *const operators[] = {">>>=", "===", "!==", ">>>", "<<=", ">>=", "==", "!=", "<=",
                                            ">=",   "&&",  "||",  "++",  "--",  "+=",  "-=", "*=", "/=",
                                            "%=",   "&=",  "|=",  "^=",  "<<",  ">>"};
    const QStringRef rest = m_text->midRef(i);
    for (const char *candidate : operators) {
        if (rest.startsWith(QLatin1String(candidate)))
            return i + int(qstrlen(candidate));
    }
    static const QLatin1String single("{}()[];,<>+-*%&|^!~?:=./");
    // Returning i unchanged tells Next() that no token starts here, as for "#" or "@".
    return single.contains(m_text->at(i)) ? i + 1 : i;
}

} // namespace zuconfiguration
