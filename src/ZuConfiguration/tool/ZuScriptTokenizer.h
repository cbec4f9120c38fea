#pragma once

#include "zuconfiguration_global.h"

#include <QString>
#include <QStringRef>
#include <QVector>

namespace zuconfiguration {

// Splits a script text into ECMAScript tokens, skipping white space and comments (//, /* */, and
// the "<!--" and line-leading "-->" comments the engine takes too): names (words, keywords
// included), numbers, string literals, regular-expression literals and punctuators (the longest
// operator that matches, such as "===" or ">>>=").
//
// A "/" starts a regular expression where the grammar expects an operand and divides elsewhere.
// The scan follows the grammar as far as that choice needs: it keeps the open brackets, so it
// knows that the ")" of if, while, for, with, switch and catch and the "}" that closes a block
// or a function declaration end a statement (a "/" after them starts a regular expression), while
// the ")" of an expression and the "}" of an object literal or a function expression end an
// operand (a "/" after them divides). A "function" is an expression where an operand is
// expected and a declaration elsewhere, after an operand too (the line break before it ended the
// statement). A "{" is an object literal where an operand is expected,
// else a block; a line break after return, break, continue, throw or debugger ends the statement. A
// backslash before a line break (CR LF included) continues a string.
//
// Where the text breaks that grammar (a literal or comment without its end, a bracket closed
// without being opened or left open, a character no token starts with), the scan is unsure:
// Unsure() then answers true, and a caller must not rely on what it read.
//
// A copy reads on from where the original was, so a caller can look ahead and come back.
class ZUCONFIGURATION_EXPORT ZuScriptTokenizer
{
public:
    enum Kind { End, Name, Number, String, RegExp, Punctuator };

    // What a bracket token opens or closes.
    enum Bracket {
        NoBracket,
        Parenthesis,     // ( ) of an expression or a call
        Condition,       // ( ) after if, while, for, with, switch, catch
        Parameters,      // ( ) of a function's parameters
        Block,           // { } of a block, try, catch, finally, switch
        FunctionBody,    // { } of a function declaration
        ExpressionBody,  // { } of a function expression
        ObjectLiteral,   // { } of an object literal
        Square           // [ ]
    };

    struct Token
    {
        Kind kind = End;
        int start = 0;
        int end = 0;
        // A line break lies between this token and the one before.
        bool lineBefore = false;
        // For brackets: what the bracket opens or closes.
        Bracket bracket = NoBracket;
        // The name follows a "." (a property).
        bool afterDot = false;
        // The token before ended an operand (a "(" here would call it, were there no line break
        // before and a statement could end there).
        bool afterOperand = false;
    };

    explicit ZuScriptTokenizer(const QString &text);

    Token Next();

    QStringRef Text(const Token &token) const { return m_text->midRef(token.start, token.end - token.start); }
    bool Is(const Token &token, const char *text) const { return Text(token) == QLatin1String(text); }
    // The name a Name token stands for, its \uXXXX escapes decoded.
    QString NameOf(const Token &token) const;

    // The text read so far breaks the grammar the scan follows; at the end, also when a bracket
    // was left open.
    bool Unsure() const { return m_unsure; }
    // The brackets open after the last token read.
    int Depth() const { return m_open.size(); }
    // The innermost open bracket, NoBracket at the top level.
    Bracket Innermost() const { return m_open.isEmpty() ? NoBracket : m_open.last().bracket; }

    static bool IsLineBreak(QChar c);

private:
    // What the grammar allows at the next token.
    enum Expect { Statement, Operand, Operator };

    struct Open
    {
        Bracket bracket;
        int conditionals; // "?" still waiting for their ":"
    };

    int SkipBlank(int i, bool &lineBefore);
    int NameEnd(int i) const;
    int NumberEnd(int i) const;
    int StringEnd(int i);
    int RegExpEnd(int i);
    int PunctuatorEnd(int i) const;
    void AfterName(const Token &token);
    void AfterPunctuator(Token &token);
    bool Close(std::initializer_list<Bracket> brackets, Token &token);

    const QString *m_text;
    int m_position = 0;
    Expect m_expect = Statement;
    QVector<Open> m_open;
    int m_topConditionals = 0;
    // The next "(" opens this kind (after if, while, function, ...).
    Bracket m_nextParenthesis = NoBracket;
    // The next "{" is the body of a function of this kind (after its parameters).
    Bracket m_nextBrace = NoBracket;
    // The function whose parameters come next is a declaration.
    bool m_declaration = false;
    // After return, break, continue, throw or debugger: a line break ends the statement.
    bool m_restricted = false;
    bool m_afterDot = false;
    bool m_unsure = false;
};

} // namespace zuconfiguration
