#include "ZuXmlWriter.h"
#include "ZuXmlAttributeOrder.h"

#include <QBuffer>
#include <QDomDocument>
#include <QTextStream>

#include <algorithm>

namespace {

enum class Escape { None, Attribute, Text };

char *putUtf8(char *p, uint code)
{
    if (code < 0x80) {
        *p++ = char(code);
    } else if (code < 0x800) {
        *p++ = char(0xc0 | (code >> 6));
        *p++ = char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        *p++ = char(0xe0 | (code >> 12));
        *p++ = char(0x80 | ((code >> 6) & 0x3f));
        *p++ = char(0x80 | (code & 0x3f));
    } else {
        *p++ = char(0xf0 | (code >> 18));
        *p++ = char(0x80 | ((code >> 12) & 0x3f));
        *p++ = char(0x80 | ((code >> 6) & 0x3f));
        *p++ = char(0x80 | (code & 0x3f));
    }
    return p;
}

template <int N>
char *put(char *p, const char (&text)[N])
{
    for (int i = 0; i < N - 1; ++i)
        *p++ = text[i];
    return p;
}

// U+FFFD in UTF-8: written in place of a character that XML 1.0 cannot carry.
constexpr char Replacement[] = "\xef\xbf\xbd";

// The ASCII characters that a value does not take as they are: markup, the white space QDom
// escapes and the controls XML 1.0 cannot carry. One look-up keeps the common case short.
struct AsciiInValues
{
    bool special[0x80] = {};
};

constexpr AsciiInValues makeAsciiInValues()
{
    AsciiInValues table;
    for (int c = 0; c < 0x20; ++c)
        table.special[c] = true;
    for (const char c : {'<', '&', '>', '"'})
        table.special[int(c)] = true;
    return table;
}

constexpr AsciiInValues InValues = makeAsciiInValues();

// text in UTF-8, escaped as QDom escapes attribute values and text (names are not escaped).
// Characters that XML 1.0 cannot carry, not even as a reference, are written as U+FFFD: in values
// the controls other than tab, line feed and carriage return; everywhere U+FFFE, U+FFFF and a
// surrogate without its other half (Qt's codec would write "?").
void appendText(QByteArray &out, const QString &text, Escape escape)
{
    const QChar *const begin = text.constData();
    const int size = text.size();
    // No character takes more than 6 bytes ("&quot;"; a pair of surrogates 4 for 2, U+FFFD 3).
    const int start = out.size();
    out.resize(start + 6 * size);
    char *const first = out.data() + start;
    char *p = first;
    for (int i = 0; i < size; ++i) {
        const ushort c = begin[i].unicode();
        if (c < 0x80) {
            if (escape != Escape::None && InValues.special[c]) {
                switch (c) {
                case '<':
                    p = put(p, "&lt;");
                    continue;
                case '&':
                    p = put(p, "&amp;");
                    continue;
                case '>':
                    if (i >= 2 && begin[i - 1] == QLatin1Char(']') && begin[i - 2] == QLatin1Char(']'))
                        p = put(p, "&gt;");
                    else
                        *p++ = '>';
                    continue;
                case '"':
                    if (escape == Escape::Attribute)
                        p = put(p, "&quot;");
                    else
                        *p++ = '"';
                    continue;
                case '\n':
                    if (escape == Escape::Attribute)
                        p = put(p, "&#xa;");
                    else
                        *p++ = '\n';
                    continue;
                case '\r':
                    p = put(p, "&#xd;");
                    continue;
                case '\t':
                    if (escape == Escape::Attribute)
                        p = put(p, "&#x9;");
                    else
                        *p++ = '\t';
                    continue;
                default: // a control other than tab, line feed and carriage return
                    p = put(p, Replacement);
                    continue;
                }
            }
            *p++ = char(c);
        } else if (!QChar::isSurrogate(c)) {
            p = putUtf8(p, c < 0xfffe ? c : 0xfffd);
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(begin[i + 1].unicode())) {
            p = putUtf8(p, QChar::surrogateToUcs4(c, begin[i + 1].unicode()));
            ++i;
        } else {
            p = put(p, Replacement);
        }
    }
    out.resize(start + int(p - first));
}

class Writer
{
public:
    Writer(int indent, const ZuXmlAttributeOrder *order)
        : m_indent(indent)
        , m_order(order)
    {
    }

    QByteArray out;

    // False at the first node this writer does not write as QDom would.
    bool writeChildren(const QDomNode &parent, int depth)
    {
        for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling()) {
            if (!writeNode(node, depth))
                return false;
        }
        return true;
    }

    bool writeNode(const QDomNode &node, int depth)
    {
        switch (node.nodeType()) {
        case QDomNode::ElementNode:
            return writeElement(node.toElement(), depth);
        case QDomNode::TextNode:
            appendText(out, node.nodeValue(), Escape::Text);
            return true;
        default:
            return false;
        }
    }

private:
    void newLine()
    {
        if (m_indent != -1)
            out.append('\n');
    }

    void indentTo(int depth)
    {
        if (m_indent > 0)
            out.append(depth * m_indent, ' ');
    }

    bool writeAttribute(const QDomAttr &attribute)
    {
        if (!attribute.namespaceURI().isNull())
            return false;
        out.append(' ');
        appendText(out, attribute.name(), Escape::None);
        out.append("=\"", 2);
        appendText(out, attribute.value(), Escape::Attribute);
        out.append('"');
        return true;
    }

    // The attributes noted for the element in their order, then the others by name.
    bool writeAttributes(QDomElement element) // a handle: attributeNode is not const
    {
        const QDomNamedNodeMap attributes = element.attributes();
        const int count = attributes.count();
        const QStringList *const names = m_order ? m_order->of(element) : nullptr;
        int written = 0;
        if (names) {
            for (const QString &name : *names) {
                const QDomAttr attribute = element.attributeNode(name);
                if (attribute.isNull())
                    continue;
                if (!writeAttribute(attribute))
                    return false;
                ++written;
            }
        }
        if (written == count)
            return true;

        QList<QDomAttr> others;
        for (int i = 0; i < count; ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            if (!names || !names->contains(attribute.name()))
                others.append(attribute);
        }
        std::sort(others.begin(), others.end(),
                  [](const QDomAttr &a, const QDomAttr &b) { return a.name() < b.name(); });
        for (const QDomAttr &attribute : qAsConst(others)) {
            if (!writeAttribute(attribute))
                return false;
        }
        return true;
    }

    bool writeElement(const QDomElement &element, int depth)
    {
        if (!element.namespaceURI().isNull())
            return false;
        if (!element.previousSibling().isText())
            indentTo(depth);
        out.append('<');
        appendText(out, element.tagName(), Escape::None);
        if (!writeAttributes(element))
            return false;

        if (element.hasChildNodes()) {
            out.append('>');
            if (!element.firstChild().isText())
                newLine();
            if (!writeChildren(element, depth + 1))
                return false;
            if (!element.lastChild().isText())
                indentTo(depth);
            out.append("</", 2);
            appendText(out, element.tagName(), Escape::None);
            out.append('>');
        } else {
            out.append("/>", 2);
        }
        if (!element.nextSibling().isText())
            newLine();
        return true;
    }

    const int m_indent;
    const ZuXmlAttributeOrder *const m_order;
};

QByteArray writtenByQDom(const QDomDocument &document, int indent)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextStream stream(&buffer);
    stream.setCodec("UTF-8");
    document.save(stream, indent, QDomNode::EncodingFromTextStream);
    stream.flush();
    return bytes;
}

} // namespace

QByteArray ZuXmlWriter::write(const QDomDocument &document, int indent, const ZuXmlAttributeOrder *order)
{
    Writer writer(indent, order);
    writer.out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // As QDom does, the document's own "xml" declaration is replaced by the one above, and what
    // comes before it is left out.
    QDomNode node = document.firstChild();
    for (QDomNode n = node; !n.isNull(); n = n.nextSibling()) {
        if (n.isProcessingInstruction() && n.nodeName() == QLatin1String("xml")) {
            node = n.nextSibling();
            break;
        }
    }
    for (; !node.isNull(); node = node.nextSibling()) {
        if (!writer.writeNode(node, 0))
            return writtenByQDom(document, indent);
    }
    return writer.out;
}
