/*
 * Builds the literal in one pass over the UTF-16 units of text, so a character stored as two
 * surrogates passes through as the same two.
 */
#include "ZuJsString.h"

namespace zuqtbase {

namespace {

void appendUnicodeEscape(QString &out, ushort code)
{
    out += QLatin1String("\\u");
    // Padding gives the escape its four digits: 0x1F becomes "1f", then "1F", then "001F".
    out += QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

} // namespace

QString jsStringLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8 + 8);
    for (const QChar c : text) {
        const ushort code = c.unicode();
        switch (code) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\'': out += QLatin1String("\\'"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '<':
        case 0x2028:
        case 0x2029: appendUnicodeEscape(out, code); break;
        default:
            if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
                appendUnicodeEscape(out, code);
            else
                out += c;
        }
    }
    return out;
}

} // namespace zuqtbase
