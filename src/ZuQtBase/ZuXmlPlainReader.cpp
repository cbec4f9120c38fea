#include "ZuXmlPlainReader.h"

#include <QByteArray>
#include <QDomDocument>
#include <QHash>
#include <QString>
#include <QVarLengthArray>

#include <cstring>

namespace {

// Deeper documents are left to QDom.
constexpr int MaxDepth = 256;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The length in UTF-16 of [p, end) when it is UTF-8 of characters a plain document may hold (no
// overlong forms, no surrogates, nothing past U+10FFFF, neither U+FFFE nor U+FFFF, which QDom's
// reader takes for the end of its input); -1 when it is not. A plain document begins with "<", so
// U+FEFF is never a byte-order mark in it.
int plainUtf16Length(const unsigned char *p, const unsigned char *end)
{
    int length = 0;
    while (p < end) {
        const unsigned char c = *p;
        ++length;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        uint code = 0;
        if (c >= 0xc2 && c <= 0xdf) {
            more = 1;
            code = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            more = 2;
            code = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3;
            code = c & 0x07;
        } else {
            return -1;
        }
        if (end - p <= more)
            return -1;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xc0) != 0x80)
                return -1;
            code = (code << 6) | (p[i] & 0x3f);
        }
        if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10ffff)))
            return -1;
        if ((code >= 0xd800 && code <= 0xdfff) || code == 0xfffe || code == 0xffff)
            return -1;
        if (code >= 0x10000)
            ++length; // a surrogate pair
        p += more + 1;
    }
    return length;
}

// Appends [p, end), UTF-8 that plainUtf16Length measured as length, to text. Decoded here rather
// than by QString::fromUtf8, which drops a U+FEFF at the start of what it is given.
void appendUtf8(QString &text, const unsigned char *p, const unsigned char *end, int length)
{
    const int start = text.size();
    text.resize(start + length);
    QChar *out = text.data() + start;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            *out++ = QLatin1Char(char(c));
            ++p;
            continue;
        }
        const int more = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : 1;
        uint code = c & (0x3f >> more);
        for (int i = 1; i <= more; ++i)
            code = (code << 6) | (p[i] & 0x3f);
        if (code >= 0x10000) {
            *out++ = QChar(QChar::highSurrogate(code));
            *out++ = QChar(QChar::lowSurrogate(code));
        } else {
            *out++ = QChar(ushort(code));
        }
        p += more + 1;
    }
}

// Appends [p, end) to text when it is UTF-8 of characters a plain document may hold.
bool appendPlainUtf8(QString &text, const char *p, const char *end)
{
    const auto *const bytes = reinterpret_cast<const unsigned char *>(p);
    const auto *const bytesEnd = reinterpret_cast<const unsigned char *>(end);
    const int length = plainUtf16Length(bytes, bytesEnd);
    if (length < 0)
        return false;
    appendUtf8(text, bytes, bytesEnd, length);
    return true;
}

// The names of a document, each made once and shared by every element and attribute that bears it.
class Names
{
public:
    QString get(const char *name, int size)
    {
        const QLatin1String latin1(name, size);
        for (const QString &known : qAsConst(m_first)) {
            if (known.size() == size && known == latin1)
                return known;
        }
        if (m_first.size() < First) {
            m_first.append(QString(latin1));
            return m_first.last();
        }
        const auto it = m_more.constFind(QByteArray::fromRawData(name, size));
        if (it != m_more.constEnd())
            return *it;
        return *m_more.insert(QByteArray(name, size), QString(latin1));
    }

private:
    // A record declares a few dozen names: the first ones are compared one by one.
    static constexpr int First = 32;
    QVarLengthArray<QString, First> m_first;
    QHash<QByteArray, QString> m_more;
};

class Parser
{
public:
    Parser(const QByteArray &data, QDomDocument &document)
        : m_p(data.constData())
        , m_end(data.constData() + data.size())
        , m_document(document)
    {
    }

    bool parse()
    {
        m_document = QDomDocument(QString());
        if (skip("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") || skip("<?xml version='1.0' encoding='UTF-8'?>")) {
            // As QDom keeps it, whatever quotes the file uses.
            m_document.appendChild(m_document.createProcessingInstruction(
                QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='UTF-8'")));
            skipSpace();
        }
        if (!at('<'))
            return false;

        QDomNode parent = m_document; // the innermost open element, or the document
        int depth = 0;
        do {
            ++m_p; // past '<'
            if (at('/')) {
                ++m_p;
                if (!endTag(parent))
                    return false;
                parent = parent.parentNode();
                --depth;
            } else {
                bool open = false;
                QDomElement element;
                if (!startTag(element, open))
                    return false;
                parent.appendChild(element);
                if (open) {
                    if (++depth > MaxDepth)
                        return false;
                    parent = element;
                }
            }
            skipSpace();
        } while (depth > 0 && at('<'));
        return depth == 0 && m_p == m_end;
    }

private:
    bool at(char c) const { return m_p < m_end && *m_p == c; }

    bool skipOne(char c)
    {
        if (!at(c))
            return false;
        ++m_p;
        return true;
    }

    // Steps over text when the input goes on with it.
    template <int N>
    bool skip(const char (&text)[N])
    {
        if (m_end - m_p < N - 1 || std::memcmp(m_p, text, N - 1) != 0)
            return false;
        m_p += N - 1;
        return true;
    }

    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }

    bool name(QString &result)
    {
        const char *const start = m_p;
        if (!(m_p < m_end && isNameStart(*m_p)))
            return false;
        while (m_p < m_end && isNameChar(*m_p))
            ++m_p;
        const int size = int(m_p - start);
        if (size >= 3 && (start[0] | 0x20) == 'x' && (start[1] | 0x20) == 'm' && (start[2] | 0x20) == 'l')
            return false;
        result = m_names.get(start, size);
        return true;
    }

    // After "<": the name, the attributes and the end of the tag; open tells a start tag from an
    // empty-element tag.
    bool startTag(QDomElement &element, bool &open)
    {
        QString tag;
        if (!name(tag))
            return false;
        element = m_document.createElement(tag);
        for (;;) {
            const char *const beforeSpace = m_p;
            skipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p == '>') {
                ++m_p;
                open = true;
                return true;
            }
            if (*m_p == '/') {
                ++m_p;
                open = false;
                return skipOne('>');
            }
            if (m_p == beforeSpace)
                return false; // QDom takes attributes that touch; XML does not
            QString attributeName;
            QString value;
            if (!name(attributeName))
                return false;
            skipSpace();
            if (!at('='))
                return false;
            ++m_p;
            skipSpace();
            if (!(at('"') || at('\'')))
                return false;
            const char quote = *m_p++;
            if (!attributeValue(quote, value))
                return false;
            element.setAttribute(attributeName, value); // a repeated name keeps the last value, as in QDom
        }
    }

    // After "</": the name of the innermost open element, white space and ">".
    bool endTag(const QDomNode &open)
    {
        const char *const start = m_p;
        while (m_p < m_end && isNameChar(*m_p))
            ++m_p;
        if (open.nodeType() != QDomNode::ElementNode
            || open.nodeName() != QLatin1String(start, int(m_p - start)))
            return false;
        skipSpace();
        return skipOne('>');
    }

    // After the opening quote: the value up to the closing one, references resolved; raw white
    // space is kept as it is, as QDom keeps it.
    bool attributeValue(char quote, QString &value)
    {
        const char *const start = m_p;
        bool references = false;
        bool ascii = true;
        for (;; ++m_p) {
            if (m_p == m_end)
                return false;
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == static_cast<unsigned char>(quote))
                break;
            if (c == '<')
                return false;
            if (c == '&')
                references = true;
            else if (c >= 0x80)
                ascii = false;
            else if (c < 0x20 && !isSpace(char(c)))
                return false;
        }
        const char *const end = m_p++;
        value.clear();
        if (!references) {
            if (ascii) {
                value = QString::fromLatin1(start, int(end - start));
                return true;
            }
            return appendPlainUtf8(value, start, end);
        }
        value.reserve(int(end - start));
        for (const char *p = start; p < end;) {
            const char *const ampersand = static_cast<const char *>(std::memchr(p, '&', size_t(end - p)));
            const char *const textEnd = ampersand ? ampersand : end;
            if (!appendPlainUtf8(value, p, textEnd))
                return false;
            if (!ampersand)
                break;
            p = ampersand + 1;
            const char *const semicolon = static_cast<const char *>(std::memchr(p, ';', size_t(end - p)));
            if (!semicolon)
                return false;
            QChar character;
            if (!reference(p, semicolon, character))
                return false;
            value.append(character);
            p = semicolon + 1;
        }
        return true;
    }

    // The character that the reference between "&" and ";" stands for.
    static bool reference(const char *p, const char *end, QChar &character)
    {
        const QLatin1String text(p, int(end - p));
        if (text == QLatin1String("lt"))
            character = QLatin1Char('<');
        else if (text == QLatin1String("gt"))
            character = QLatin1Char('>');
        else if (text == QLatin1String("amp"))
            character = QLatin1Char('&');
        else if (text == QLatin1String("quot"))
            character = QLatin1Char('"');
        else if (text == QLatin1String("apos"))
            character = QLatin1Char('\'');
        else
            return characterReference(p, end, character);
        return true;
    }

    static bool characterReference(const char *p, const char *end, QChar &character)
    {
        if (p == end || *p != '#')
            return false;
        ++p;
        const bool hex = p < end && *p == 'x';
        if (hex)
            ++p;
        if (p == end || end - p > 6)
            return false;
        uint code = 0;
        for (; p < end; ++p) {
            const char c = *p;
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return false;
            code = code * (hex ? 16 : 10) + uint(digit);
        }
        const bool allowed = code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code < 0xd800)
                             || (code >= 0xe000 && code <= 0xfffd);
        if (!allowed)
            return false;
        character = QChar(ushort(code));
        return true;
    }

    const char *m_p;
    const char *const m_end;
    QDomDocument &m_document;
    Names m_names;
};

} // namespace

bool ZuXmlPlainReader::read(const QByteArray &data, QDomDocument &document)
{
    return Parser(data, document).parse();
}
