/*
 * Tests ZuXmlPlainReader by holding it against QDom's own reader on the same bytes. The plain
 * reader may decline a document, but what it takes, QDom must take too, and the two node trees
 * must be equal. Fixed rows also state which documents it has to take, a seeded generator supplies
 * random bytes, and a third test feeds it what ZuXmlWriter makes of random QDom trees. The three
 * tests share one helper, which records a mismatch as a test failure and still returns to its
 * caller, so the loops must ask Qt Test whether something failed.
 */
#include "ZuXmlPlainReader.h"
#include "ZuXmlWriter.h"

#include <QDomDocument>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// How QDom's own reader reads data, as the record files were read.
bool readByQDom(const QByteArray &data, QDomDocument &document)
{
    // With false, QDom does no namespace processing: a name such as a:b stays one whole name, and
    // xmlns is an attribute like others. The plain reader's nodes are compared with this form.
    return document.setContent(data, false);
}

// What differs between the nodes of a and b, in the order QDom gives them (attributes too); empty
// when nothing does.
QString difference(const QDomNode &a, const QDomNode &b, const QString &path = QStringLiteral("/"))
{
    // The values go into the message as hexadecimal UTF-8, since a difference may lie in a control
    // character or a kind of line end that would not show when printed.
    if (a.nodeType() != b.nodeType() || a.nodeName() != b.nodeName() || a.nodeValue() != b.nodeValue()
        || a.namespaceURI() != b.namespaceURI() || a.prefix() != b.prefix() || a.localName() != b.localName())
        return path + QStringLiteral(": ") + a.nodeName() + QLatin1Char('=') + QString::fromLatin1(a.nodeValue().toUtf8().toHex(' '))
               + QStringLiteral(" / ") + b.nodeName() + QLatin1Char('=') + QString::fromLatin1(b.nodeValue().toUtf8().toHex(' '));
    // A node that is not an element gives an empty map here, so the count is 0 and the loop below
    // does nothing.
    const QDomNamedNodeMap aAttributes = a.attributes();
    const QDomNamedNodeMap bAttributes = b.attributes();
    // Checked before the loop, so that item(i) exists on both sides. Attributes are then matched
    // by position, not by name: the same attributes in another order count as a difference.
    if (aAttributes.count() != bAttributes.count())
        return path + QStringLiteral(": attribute count");
    for (int i = 0; i < aAttributes.count(); ++i) {
        const QString inner = difference(aAttributes.item(i), bAttributes.item(i), path + QStringLiteral("@"));
        if (!inner.isEmpty())
            return inner;
    }
    QDomNode aChild = a.firstChild();
    QDomNode bChild = b.firstChild();
    // Stops at the end of the shorter child list. A child left over on either side is reported
    // after the loop, so nodes with two and three equal children still differ.
    for (; !aChild.isNull() && !bChild.isNull(); aChild = aChild.nextSibling(), bChild = bChild.nextSibling()) {
        const QString inner = difference(aChild, bChild, path + a.nodeName() + QLatin1Char('/'));
        if (!inner.isEmpty())
            return inner;
    }
    if (!aChild.isNull() || !bChild.isNull())
        return path + QStringLiteral(": child count");
    return QString();
}

// Reads data both ways: when the plain reader takes it, QDom takes it too and gives the same nodes.
// Returns whether the plain reader took it.
bool readBothWays(const QByteArray &data)
{
    // Both documents start out empty, so nothing from one reader can reach the other.
    QDomDocument plain;
    const bool tookIt = ZuXmlPlainReader::read(data, plain);
    // A document the plain reader declines is not compared at all. Whether declining was right is
    // for the caller to judge from the returned value.
    if (tookIt) {
        QDomDocument dom;
        const bool domTookIt = readByQDom(data, dom);
        if (!domTookIt) {
            // qFail is called directly because QVERIFY2 returns without a value and cannot be used
            // in a function returning bool. It records the failure but does not leave the test.
            // The message takes the first 200 bytes, as one of the rows is several megabytes long.
            QTest::qFail(qPrintable(QStringLiteral("QDom refuses what the plain reader read: ") + QString::fromUtf8(data.left(200))),
                         __FILE__, __LINE__);
            // There is no QDom tree to compare with. The answer is still true, since the plain
            // reader did take the data.
            return tookIt;
        }
        const QString differs = difference(plain, dom);
        if (!differs.isEmpty())
            QTest::qFail(qPrintable(differs + QStringLiteral(" in ") + QString::fromUtf8(data.left(200))), __FILE__, __LINE__);
    }
    return tookIt;
}

// Elements one inside the other: nested(2) gives <e><e></e></e>. The rows use it on both sides of
// the depth limit.
QByteArray nested(int depth)
{
    QByteArray data;
    for (int i = 0; i < depth; ++i)
        data += "<e>";
    for (int i = 0; i < depth; ++i)
        data += "</e>";
    return data;
}

// One element whose attribute names all differ: manyAttributes(2) gives <a n0="0" n1="7"/>.
QByteArray manyAttributes(int count)
{
    QByteArray data = "<a";
    for (int i = 0; i < count; ++i)
        data += " n" + QByteArray::number(i) + "=\"" + QByteArray::number(i * 7) + '"';
    return data + "/>";
}

// A random document: mostly what the records write, with now and then a piece that is not plain
// (or not XML).
class RandomDocument
{
public:
    // The seed fixes the whole sequence of documents, so a failing one comes up again in the next
    // run.
    explicit RandomDocument(quint32 seed)
        : m_random(seed)
    {
    }

    QByteArray make()
    {
        QByteArray data;
        static const char *const declarations[] = {
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
            "<?xml version='1.0' encoding='UTF-8'?>\n",
            "",
            "<?xml version=\"1.0\"?>",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
            " <?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        };
        // Of eight equally likely rolls, three give the first declaration and one each the other
        // five. The rows below expect the first three entries to be plain and the last three not,
        // so five documents in eight begin in a plain way.
        data += declarations[pick(6, 3)];
        element(data, 0);
        data += space();
        // Now and then something follows the root. Text or a second element there makes the
        // document malformed.
        if (rare())
            data += pickOf({"x", "<b/>", "<!-- c -->", "\xef\xbb\xbf"});
        return data;
    }

    // A random document made with QDom, elements and attributes only.
    QDomDocument makeDom()
    {
        QDomDocument document;
        QDomElement root = document.createElement(QStringLiteral("root"));
        // The root is a handle to a node shared with the document, so it can be appended first and
        // filled afterwards.
        document.appendChild(root);
        domElement(document, root, 0);
        return document;
    }

private:
    // Returns an index from 0 to count - 1. For pick(6, 3) the roll is 0 to 7: rolls 0, 1 and 2
    // give 0, roll 3 gives 1 and roll 7 gives 5. With the default weight the odds are equal.
    int pick(int count, int weightOfFirst = 1)
    {
        // The first choices (the plain ones) come weightOfFirst times as often.
        const int roll = int(m_random.bounded(count + weightOfFirst - 1));
        return roll < weightOfFirst ? 0 : roll - weightOfFirst + 1;
    }

    // One chance in 25, which keeps many documents free of odd pieces although the question is
    // asked at many places in each.
    bool rare() { return m_random.bounded(25) == 0; }

    // The list must not be empty. A piece ends at its first zero byte, so a NUL cannot be put in
    // this way.
    QByteArray pickOf(std::initializer_list<const char *> choices)
    {
        return QByteArray(*(choices.begin() + m_random.bounded(int(choices.size()))));
    }

    // Empty one time in three, so a place that needs white space between two parts must not rely
    // on this.
    QByteArray space()
    {
        if (m_random.bounded(3) == 0)
            return QByteArray();
        return pickOf({" ", "\n    ", "\r\n", "\t", "\n\n  "});
    }

    QByteArray plainName() { return pickOf({"a", "b", "name", "_x.y-z", "Points", "PointsChild", "id", "e1"}); }

    QByteArray name()
    {
        if (rare())
            return pickOf({"a:b", "xmlns", "1a", "\xe5\x90\x8d", "-x", "Xml"});
        return plainName();
    }

    // One piece of an attribute value, not always one character: it may be a whole reference or a
    // single stray byte. The rare list holds malformed references, broken UTF-8 and characters
    // that XML or the plain reader does not take.
    QByteArray character()
    {
        if (rare()) {
            return pickOf({"&#0;", "&#xD800;", "&#x1F600;", "&#xFFFE;", "&X41;", "&foo;", "&", "<", "\x01",
                           "\xff", "\xc0\xaf", "\xed\xa0\x80", "\xef\xbf\xbe", "\xef\xbf\xbf", "\xef\xbb\xbf",
                           "&#X41;", "&#;", "&#x;", "&#12345678;"});
        }
        return pickOf({"a", "Z", "0", " ", ">", "'", "\t", "\n", "\r", "&lt;", "&gt;", "&amp;", "&quot;", "&apos;",
                       "&#xa;", "&#xd;", "&#x9;", "&#10;", "&#65;", "&#x4E2D;", "\xe5\x90\x8d", "\xf0\x9f\x98\x80",
                       "\xc2\x85", "\x7f", "\xef\xbf\xbd", "\xef\xb7\x90"});
    }

    // Appends one element with its children. Elements at depths 0 to 2 have up to three children
    // and those at depth 3 none, so a document has at most 1 + 3 + 9 + 27 = 40 of them from here.
    void element(QByteArray &data, int depth)
    {
        const QByteArray tag = name();
        data += '<' + tag;
        const int attributes = int(m_random.bounded(5));
        // Names are drawn independently, so an element can repeat an attribute, which the plain
        // reader is expected to read.
        for (int i = 0; i < attributes; ++i) {
            // Left out now and then: two attributes then touch, or the first one runs into the tag
            // name, as in <ab="1".
            data += rare() ? QByteArray() : pickOf({" ", "\n  ", "\t"});
            const char quote = m_random.bounded(4) == 0 ? '\'' : '"';
            data += name() + (m_random.bounded(8) == 0 ? " = " : "=") + quote;
            const int length = int(m_random.bounded(8));
            for (int c = 0; c < length; ++c) {
                // A bare quote equal to the delimiter would end the value early, so it is replaced
                // by a reference. That this may be another kind of quote does not matter, as both
                // readers get the same bytes.
                const QByteArray piece = character();
                data += piece == QByteArray(1, quote) ? QByteArray("&quot;") : piece;
            }
            data += quote;
        }
        data += space();
        const int children = depth < 3 ? int(m_random.bounded(4)) : 0;
        // Childless elements are written both ways, as <a/> and as <a></a>, about half the time
        // each.
        if (children == 0 && m_random.bounded(2) == 0) {
            data += "/>";
            return;
        }
        data += '>';
        for (int i = 0; i < children; ++i) {
            data += space();
            // Asked before a child, so an element without children gets no such content.
            if (rare())
                data += pickOf({"text", "<!-- c -->", "<![CDATA[x]]>", "<?pi x?>", "&amp;"});
            element(data, depth + 1);
        }
        data += space();
        // No element is ever named "other", so this end tag is a mismatch and the document is
        // malformed.
        data += "</" + (rare() ? QByteArray("other") : tag) + space() + '>';
    }

    // Fills an element already in the document, to the same depth and number of children as the
    // text generator above.
    void domElement(QDomDocument &document, QDomElement &element, int depth)
    {
        const int attributes = int(m_random.bounded(6));
        for (int i = 0; i < attributes; ++i) {
            QString value;
            const int length = int(m_random.bounded(10));
            for (int c = 0; c < length; ++c) {
                // These are single UTF-16 units. The two surrogate halves are drawn separately, so
                // values mostly hold a lone half and now and then a proper pair, next to controls
                // and non-characters that XML cannot hold.
                static const char16_t characters[] = {u'a', u' ', u'<', u'&', u'>', u'"', u'\'', u'\t', u'\n', u'\r', 0x01,
                                                      0x85,  0x4e2d, 0xd83d, 0xde00, 0xfffd, 0xfffe, 0xffff, 0xfeff};
                value += QChar(characters[m_random.bounded(int(sizeof characters / sizeof *characters))]);
            }
            // The index at the end keeps the names in one element distinct; without it a repeated
            // name would replace the earlier value.
            element.setAttribute(QString::fromLatin1(plainName()) + QString::number(i), value);
        }
        const int children = depth < 3 ? int(m_random.bounded(4)) : 0;
        for (int i = 0; i < children; ++i) {
            QDomElement child = document.createElement(QStringLiteral("child%1").arg(i));
            element.appendChild(child);
            domElement(document, child, depth + 1);
        }
    }

    // Every draw moves this one state on, so a document depends on all draws before it. Adding or
    // removing a draw changes the documents that follow.
    QRandomGenerator m_random;
};

} // namespace

class TestZuXmlPlainReader : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this first and then runs the test of the same name once per row.
    void hostileAndOddInputs_data();
    void hostileAndOddInputs();
    void randomDocumentsReadAsQDomReadsThem();
    void writtenDocumentsArePlain();
};

void TestZuXmlPlainReader::hostileAndOddInputs_data()
{
    QTest::addColumn<QByteArray>("data");
    // For a false row the test asks just that the plain reader declines; QDom is not run on it.
    QTest::addColumn<bool>("plain"); // the plain reader reads it (else QDom does)

    // What the records write, and what QDom wrote for them before.
    QTest::newRow("a record file") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                 "<options a=\"1\" b=\"x &lt;&amp;&gt; &quot;q&quot; &#xa;&#xd;&#x9;\">\n"
                                                 "    <Origin x=\"1\" label=\"\xe5\x8e\x9f\xe7\x82\xb9\"/>\n"
                                                 "    <Points>\n"
                                                 "        <PointsChild x=\"1\" label=\"\xf0\x9f\x98\x80\"/>\n"
                                                 "    </Points>\n"
                                                 "    <Empty/>\n"
                                                 "</options>\n")
                                   << true;
    QTest::newRow("QDom's declaration") << QByteArray("<?xml version='1.0' encoding='UTF-8'?>\n<a b=\"1\"/>\n") << true;
    QTest::newRow("no declaration") << QByteArray("<a/>") << true;
    QTest::newRow("CR LF line ends") << QByteArray("<a>\r\n  <b c=\"1\"/>\r\n</a>\r\n") << true;
    QTest::newRow("raw tab, line feed and CR in a value") << QByteArray("<a v=\"x\ty\nz\r\nw\"/>") << true;
    // XML forbids this, yet QDom must accept it here, and both readers must end up with the same
    // attributes and values.
    QTest::newRow("a repeated attribute") << QByteArray("<a v=\"1\" w=\"2\" v=\"3\"/>") << true;
    QTest::newRow("single quotes, spaces around =") << QByteArray("<a v = 'q\"' w=\"'\"/>") << true;
    QTest::newRow("white space in tags") << QByteArray("<a\n\tv=\"1\"\n/>") << true;
    QTest::newRow("white space in an end tag") << QByteArray("<a></a \r\n>") << true;
    QTest::newRow("an empty value, > in a value") << QByteArray("<a v=\"\" w=\"a>b\"/>") << true;
    QTest::newRow("DEL, C1 control, U+FFFD, non-character U+FDD0, U+FEFF inside")
        << QByteArray("<a v=\"\x7f\xc2\x85\xef\xbf\xbd\xef\xb7\x90\xef\xbb\xbf\"/>") << true;
    // Leading zeros count towards a reference's length: &#0010; with four digits is read, while
    // &#0000065; with seven is declined further down.
    QTest::newRow("decimal and hexadecimal references") << QByteArray("<a v=\"&#65;&#x4e2D;&#0010;&#xFFFD;\"/>") << true;
    QTest::newRow("names with _ - . and digits") << QByteArray("<a.b _c-d=\"1\" e1=\"2\"/>") << true;
    // 8 << 20 is 8388608 bytes. The second attribute shows that reading goes on correctly after
    // the long value.
    QTest::newRow("a huge value") << "<a v=\"" + QByteArray(8 << 20, 'x') + "\" w=\"1\"/>" << true;
    QTest::newRow("many attributes") << manyAttributes(5000) << true;
    // The deepest nesting that is read; the last row, one level deeper, must be declined.
    QTest::newRow("nested to the limit") << nested(256) << true;

    // Not well-formed: QDom refuses them all, and the plain reader leaves them to it.
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("only a declaration") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") << false;
    QTest::newRow("unclosed element") << QByteArray("<a><b>") << false;
    QTest::newRow("unclosed tag") << QByteArray("<a b=\"1\"") << false;
    QTest::newRow("unclosed value") << QByteArray("<a b=\"1/>") << false;
    QTest::newRow("unclosed end tag") << QByteArray("<a></a") << false;
    QTest::newRow("mismatched end tag") << QByteArray("<a><b></a></b>") << false;
    QTest::newRow("end tag first") << QByteArray("</a>") << false;
    QTest::newRow("two roots") << QByteArray("<a/><b/>") << false;
    QTest::newRow("text after the root") << QByteArray("<a/> x") << false;
    QTest::newRow("undefined entity") << QByteArray("<a v=\"&foo;\"/>") << false;
    QTest::newRow("bare ampersand") << QByteArray("<a v=\"a & b\"/>") << false;
    QTest::newRow("< in a value") << QByteArray("<a v=\"a<b\"/>") << false;
    QTest::newRow("unquoted value") << QByteArray("<a v=1/>") << false;
    QTest::newRow("attribute without value") << QByteArray("<a v/>") << false;
    QTest::newRow("name beginning with a digit") << QByteArray("<1a/>") << false;
    QTest::newRow("raw U+FFFE") << QByteArray("<a v=\"\xef\xbf\xbe\"/>") << false;

    // Well-formed or accepted by QDom, but not plain: left to QDom, which reads them as it did.
    QTest::newRow("text") << QByteArray("<a>t<b/></a>") << false;
    QTest::newRow("comment") << QByteArray("<a><!-- c --></a>") << false;
    QTest::newRow("processing instruction") << QByteArray("<a><?pi data?></a>") << false;
    QTest::newRow("CDATA section") << QByteArray("<a><![CDATA[<x>]]></a>") << false;
    QTest::newRow("document type with entities")
        << QByteArray("<!DOCTYPE a [<!ENTITY e \"x\"><!ENTITY f \"&e;&e;&e;&e;\">]><a v=\"&f;\"/>") << false;
    QTest::newRow("namespace prefix") << QByteArray("<a:b xmlns:a=\"u\"/>") << false;
    QTest::newRow("xmlns attribute") << QByteArray("<a xmlns=\"u\"/>") << false;
    QTest::newRow("version 1.1") << QByteArray("<?xml version=\"1.1\" encoding=\"UTF-8\"?><a/>") << false;
    QTest::newRow("lower-case encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>") << false;
    QTest::newRow("standalone") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><a/>") << false;
    QTest::newRow("declaration without encoding") << QByteArray("<?xml version=\"1.0\"?><a/>") << false;
    QTest::newRow("another encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xe9\"/>") << false;
    QTest::newRow("white space first") << QByteArray(" <a/>") << false;
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf<a/>") << false;
    // The length is given because the text holds zero bytes, and a QByteArray made from the
    // pointer alone would end at the first of them.
    QTest::newRow("UTF-16") << QByteArray("\xff\xfe<\0a\0/\0>\0", 10) << false;
    QTest::newRow("byte that is no UTF-8") << QByteArray("<a v=\"\xff\"/>") << false;
    QTest::newRow("overlong UTF-8") << QByteArray("<a v=\"\xc0\xaf\"/>") << false;
    QTest::newRow("encoded surrogate") << QByteArray("<a v=\"\xed\xa0\x80\"/>") << false;
    QTest::newRow("truncated UTF-8") << QByteArray("<a v=\"\xe5\x90\"/>") << false;
    QTest::newRow("control character") << QByteArray("<a v=\"\x01\"/>") << false;
    QTest::newRow("NUL") << QByteArray("<a v=\"\0\"/>", 9) << false;
    // Cut to 16 bits, 0x1F600 becomes 0xF600, a different character. Declining leaves that result
    // to QDom.
    QTest::newRow("reference beyond U+FFFF (QDom cuts it to 16 bits)") << QByteArray("<a v=\"&#x1F600;\"/>") << false;
    QTest::newRow("reference to NUL") << QByteArray("<a v=\"&#0;\"/>") << false;
    QTest::newRow("reference to a control") << QByteArray("<a v=\"&#1;\"/>") << false;
    QTest::newRow("reference to a surrogate") << QByteArray("<a v=\"&#xD800;\"/>") << false;
    QTest::newRow("reference to U+FFFE") << QByteArray("<a v=\"&#xFFFE;\"/>") << false;
    QTest::newRow("reference with X") << QByteArray("<a v=\"&#X41;\"/>") << false;
    QTest::newRow("empty reference") << QByteArray("<a v=\"&#;\"/>") << false;
    QTest::newRow("reference too long") << QByteArray("<a v=\"&#0000065;\"/>") << false;
    QTest::newRow("attributes touching") << QByteArray("<a v=\"1\"w=\"2\"/>") << false;
    QTest::newRow("non-ASCII name") << QByteArray("<\xe5\x90\x8d/>") << false;
    QTest::newRow("nested past the limit") << nested(257) << false;
}

// The plain reader takes the plain documents and declines the others; what it takes, QDom takes
// too, giving the same nodes.
void TestZuXmlPlainReader::hostileAndOddInputs()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, plain);
    // Two checks in one: the helper records any difference from QDom, and the comparison here
    // settles whether the document was taken at all.
    QCOMPARE(readBothWays(data), plain);
}

// Random documents, plain and not, well-formed and not: whatever the plain reader reads, QDom
// reads the same.
void TestZuXmlPlainReader::randomDocumentsReadAsQDomReadsThem()
{
    RandomDocument random(20260315);
    int plain = 0;
    // The share check at the end thus wants more than 400 and fewer than 3600 plain documents. A
    // change to the generator's odds can break it without any fault in the reader.
    const int count = 4000;
    for (int i = 0; i < count; ++i) {
        if (readBothWays(random.make()))
            ++plain;
        // The helper's failures do not leave this function, so without this the loop would go on
        // and could report thousands more.
        if (QTest::currentTestFailed())
            return;
    }
    // Both sides are tried often.
    QVERIFY2(plain > count / 10 && plain < count * 9 / 10, qPrintable(QString::number(plain)));
}

// Whatever the values hold, the files the writer writes are plain: they are read without QDom's
// reader, and as it reads them.
void TestZuXmlPlainReader::writtenDocumentsArePlain()
{
    RandomDocument random(7);
    for (int i = 0; i < 500; ++i) {
        // The tree itself is not compared with what is read back. Both readers are compared on the
        // written bytes, so the writer is free in how it treats characters XML cannot hold.
        const QByteArray data = ZuXmlWriter::write(random.makeDom(), 4);
        // Unlike with the random text, declining is a failure here. On failure the whole written
        // document is printed.
        QVERIFY2(readBothWays(data), data.constData());
        // A difference in nodes still returns true above, so it has to be caught separately.
        if (QTest::currentTestFailed())
            return;
    }
}

// Runs the tests with a QCoreApplication and no GUI. The moc output included next needs the
// complete test class, so it has to stay below it.
QTEST_GUILESS_MAIN(TestZuXmlPlainReader)
#include "tst_zuxmlplainreader.moc"
