#include "ZuScriptEntryCheck.h"

#include <QStringRef>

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

// Reads one script text token by token.
class Scanner
{
public:
    explicit Scanner(const QString &text)
        : m_text(text)
    {
    }

    int Size() const { return m_text.size(); }

    // Skips white space and comments from i; answers the position of the next token.
    int SkipBlank(int i) const
    {
        while (i < m_text.size()) {
            const QChar c = m_text.at(i);
            if (c.isSpace()) {
                ++i;
            } else if (c == QLatin1Char('/') && i + 1 < m_text.size() && m_text.at(i + 1) == QLatin1Char('/')) {
                while (i < m_text.size() && m_text.at(i) != QLatin1Char('\n') && m_text.at(i) != QLatin1Char('\r'))
                    ++i;
            } else if (c == QLatin1Char('/') && i + 1 < m_text.size() && m_text.at(i + 1) == QLatin1Char('*')) {
                const int end = m_text.indexOf(QLatin1String("*/"), i + 2);
                i = end < 0 ? m_text.size() : end + 2;
            } else {
                break;
            }
        }
        return i;
    }

    // The end of the name that starts at i.
    int NameEnd(int i) const
    {
        while (i < m_text.size() && isNamePart(m_text.at(i)))
            ++i;
        return i;
    }

    // The end of the string literal whose quote is at i.
    int StringEnd(int i) const
    {
        const QChar quote = m_text.at(i);
        for (++i; i < m_text.size(); ++i) {
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote || c == QLatin1Char('\n'))
                return i + 1;
        }
        return m_text.size();
    }

    // The end of the regular-expression literal whose "/" is at i (its flags included).
    int RegExpEnd(int i) const
    {
        bool inClass = false;
        for (++i; i < m_text.size(); ++i) {
            const QChar c = m_text.at(i);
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
        return m_text.size();
    }

    // The position behind the "{" that follows the parameter list starting at i ("(" after
    // blanks), or -1 when there is none.
    int BodyAfterParameters(int i) const
    {
        i = SkipBlank(i);
        if (i >= m_text.size() || m_text.at(i) != QLatin1Char('('))
            return -1;
        for (++i; i < m_text.size() && m_text.at(i) != QLatin1Char(')');) {
            const int next = SkipBlank(i);
            i = next == i ? i + 1 : next;
        }
        return i >= m_text.size() ? -1 : BlockAt(i + 1);
    }

    // The position behind the "{" that starts at i after blanks, or -1.
    int BlockAt(int i) const
    {
        i = SkipBlank(i);
        return i < m_text.size() && m_text.at(i) == QLatin1Char('{') ? i + 1 : -1;
    }

    // The body of the function whose word "function" ends at i (an optional name first).
    int FunctionBody(int i) const
    {
        i = SkipBlank(i);
        if (i < m_text.size() && isNameStart(m_text.at(i)))
            i = NameEnd(i);
        return BodyAfterParameters(i);
    }

    // The body of the accessor whose word "get" or "set" ends at i: a property name (a name, a
    // string or a number), then the parameters.
    int AccessorBody(int i) const
    {
        i = SkipBlank(i);
        if (i >= m_text.size())
            return -1;
        const QChar c = m_text.at(i);
        if (isNameStart(c) || c.isDigit())
            return BodyAfterParameters(NameEnd(i));
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            return BodyAfterParameters(StringEnd(i));
        return -1;
    }

private:
    const QString &m_text;
};

} // namespace

QString ZuScriptEntryCheck::Insert(const QString &source, const QString &statement)
{
    if (!source.contains(QLatin1String("function")) && !source.contains(QLatin1String("catch"))
        && !source.contains(QLatin1String("finally")) && !source.contains(QLatin1String("get"))
        && !source.contains(QLatin1String("set"))) {
        return source;
    }
    const Scanner scanner(source);
    QString out;
    out.reserve(source.size() + 64);
    int copied = 0;
    const auto insertAt = [&](int body) {
        if (body <= copied)
            return;
        out += source.midRef(copied, body - copied);
        out += statement;
        copied = body;
    };
    // Whether a "/" here starts a regular expression (an operand is expected) or divides.
    bool operandExpected = true;
    // The last token was ".": the name that follows is a property.
    bool afterDot = false;
    // The last token was "{" or ",": a member of an object literal may start here.
    bool memberStart = true;
    int i = 0;
    while (i < scanner.Size()) {
        const int start = scanner.SkipBlank(i);
        if (start >= scanner.Size())
            break;
        const QChar c = source.at(start);
        if (isNameStart(c)) {
            const int end = scanner.NameEnd(start);
            const QStringRef word = source.midRef(start, end - start);
            if (!afterDot) {
                if (word == QLatin1String("function"))
                    insertAt(scanner.FunctionBody(end));
                else if (word == QLatin1String("catch"))
                    insertAt(scanner.BodyAfterParameters(end));
                else if (word == QLatin1String("finally"))
                    insertAt(scanner.BlockAt(end));
                else if (memberStart && (word == QLatin1String("get") || word == QLatin1String("set")))
                    insertAt(scanner.AccessorBody(end));
            }
            operandExpected = isOperatorWord(word);
            afterDot = false;
            memberStart = false;
            i = end;
        } else if (c.isDigit()) {
            i = scanner.NameEnd(start);
            operandExpected = afterDot = memberStart = false;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = scanner.StringEnd(start);
            operandExpected = afterDot = memberStart = false;
        } else if (c == QLatin1Char('/') && operandExpected) {
            i = scanner.RegExpEnd(start);
            operandExpected = afterDot = memberStart = false;
        } else {
            // A punctuator: after ")" and "]" an operand has ended; after anything else (an
            // operator, "(", "{", "}", ";", ",") one is expected.
            operandExpected = c != QLatin1Char(')') && c != QLatin1Char(']');
            afterDot = c == QLatin1Char('.');
            memberStart = c == QLatin1Char('{') || c == QLatin1Char(',');
            i = start + 1;
        }
    }
    out += source.midRef(copied);
    return out;
}

} // namespace zuconfiguration
