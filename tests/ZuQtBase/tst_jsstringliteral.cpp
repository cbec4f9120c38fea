/*
 * Escapes a table of awkward texts, puts quotes around the result, lets QtWebKit evaluate it and
 * expects the original text back. addTexts supplies the same rows to the plain evaluation and to
 * the one inside an HTML page. Rows that try to break out of the literal would set window.pwned,
 * so both tests look for that variable too. The last two tests fix the exact escapes and check
 * that a field's quoted form agrees with them.
 */
#include "ZuFieldOwnValueT.h"
#include "ZuJsString.h"

#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

// Texts put into script literals by zuqtbase::jsStringLiteral come back unchanged when a real
// script engine evaluates the literal, whichever quote encloses it and also when the literal
// stands inside an HTML script element.
class TestJsStringLiteral : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void evaluatesBack_data();
    void evaluatesBack();
    void insideScriptElement_data();
    void insideScriptElement();
    void escapesOnlyWhatItMust();
    void quoteStringUsesTheSameEscaper();

private:
    QString evaluate(const QString &script);
    // Shared by the tests that call evaluate(), so a global variable set by one script is still
    // visible to later ones.
    QWebPage m_page;
};

namespace {

void addTexts()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("plain") << QStringLiteral("Tokyo 1-2-3");
    QTest::newRow("single quote") << QStringLiteral("O'Brien's");
    QTest::newRow("double quote") << QStringLiteral("say \"hi\"");
    QTest::newRow("both quotes") << QStringLiteral("'\"'\"");
    QTest::newRow("backslash") << QStringLiteral("C:\\path\\n\\");
    QTest::newRow("trailing backslash") << QStringLiteral("end\\");
    QTest::newRow("CR LF") << QStringLiteral("line1\r\nline2\rline3\n");
    // Script engines before ECMAScript 2019 treat U+2028 and U+2029 as line ends, which break a
    // quoted literal.
    QTest::newRow("line separator") << QString(QChar(0x2028)) + QStringLiteral("a") + QChar(0x2029);
    // The digits after NUL matter: a short \0 followed by 12 would be read as the octal escape
    // \012, a line feed.
    QTest::newRow("NUL") << QString(QChar(0)) + QStringLiteral("0") + QChar(0) + QStringLiteral("12");
    QString controls;
    for (ushort c = 1; c < 0x20; ++c)
        controls += QChar(c);
    controls += QChar(0x7F);
    controls += QChar(0x85);
    controls += QChar(0x9F);
    QTest::newRow("control characters") << controls;
    // The HTML parser ends a script element at this tag even inside a quoted script string.
    QTest::newRow("script end") << QStringLiteral("</script><script>window.pwned=1</script>");
    QTest::newRow("comment open") << QStringLiteral("<!-- x");
    QTest::newRow("escape lookalikes") << QStringLiteral("\\u0041 \\x41 \\' \\\"");
    QTest::newRow("chinese and kana") << QStringLiteral("汉字 カタカナ ひらがな");
    // The four bytes are U+1F600, which QString holds as two surrogates that must stay together.
    QTest::newRow("emoji") << QString::fromUtf8("\xF0\x9F\x98\x80 ok");
    QTest::newRow("injection") << QStringLiteral("'); window.pwned=1; ('\"); window.pwned=1; (\"");
}

} // namespace

void TestJsStringLiteral::initTestCase()
{
    m_page.mainFrame()->setHtml(QStringLiteral("<html><body></body></html>"));
}

QString TestJsStringLiteral::evaluate(const QString &script)
{
    const QVariant result = m_page.mainFrame()->evaluateJavaScript(script);
    // A script that fails gives no string, and toString() would turn that into an empty text that
    // passes the "empty" row.
    return result.type() == QVariant::String ? result.toString() : QStringLiteral("<not a string>");
}

void TestJsStringLiteral::evaluatesBack_data()
{
    addTexts();
}

void TestJsStringLiteral::evaluatesBack()
{
    QFETCH(QString, text);
    const QString content = zuqtbase::jsStringLiteral(text);
    // The escaper adds no quotes of its own, and one result has to serve for both kinds.
    QCOMPARE(evaluate(QLatin1Char('\'') + content + QLatin1Char('\'')), text);
    QCOMPARE(evaluate(QLatin1Char('"') + content + QLatin1Char('"')), text);
    // Inside a statement, as the form filler builds them.
    QCOMPARE(evaluate(QStringLiteral("var v = '") + content + QStringLiteral("'; v")), text);
    QCOMPARE(evaluate(QStringLiteral("window.pwned === undefined ? 'clean' : 'pwned'")), QStringLiteral("clean"));
}

void TestJsStringLiteral::insideScriptElement_data()
{
    addTexts();
}

void TestJsStringLiteral::insideScriptElement()
{
    QFETCH(QString, text);
    const QString content = zuqtbase::jsStringLiteral(text);
    // A new page for each row, so window.a cannot be left over from the row before.
    QWebPage page;
    page.mainFrame()->setHtml(QStringLiteral("<html><head><script>window.a = '") + content
                              + QStringLiteral("'; window.b = \"") + content
                              + QStringLiteral("\";</script></head><body></body></html>"));
    // Loading may end later, hence the retry; the same script sets b, so the next checks need
    // none.
    QTRY_COMPARE(page.mainFrame()->evaluateJavaScript(QStringLiteral("window.a")).toString(), text);
    QCOMPARE(page.mainFrame()->evaluateJavaScript(QStringLiteral("window.b")).toString(), text);
    QCOMPARE(page.mainFrame()->evaluateJavaScript(QStringLiteral("typeof window.pwned")).toString(),
             QStringLiteral("undefined"));
}

void TestJsStringLiteral::escapesOnlyWhatItMust()
{
    QCOMPARE(zuqtbase::jsStringLiteral(QStringLiteral("abc 汉字")), QStringLiteral("abc 汉字"));
    QCOMPARE(zuqtbase::jsStringLiteral(QStringLiteral("a'b\"c\\")), QStringLiteral("a\\'b\\\"c\\\\"));
    QCOMPARE(zuqtbase::jsStringLiteral(QString(QChar(0)) + QChar(0x2028)), QStringLiteral("\\u0000\\u2028"));
    // Escaping the < means that no closing tag can appear in the output.
    QCOMPARE(zuqtbase::jsStringLiteral(QStringLiteral("</")), QStringLiteral("\\u003C/"));
}

void TestJsStringLiteral::quoteStringUsesTheSameEscaper()
{
    const QString text = QStringLiteral("it's \"x\"\n") + QChar(0x2029) + QChar(1);
    ZuFieldOwnValueT<QJsonObject, QString, QString> field(QStringLiteral("f"), text);
    QCOMPARE(field.ToQuoteString(), QLatin1Char('"') + zuqtbase::jsStringLiteral(text) + QLatin1Char('"'));
    QCOMPARE(evaluate(field.ToQuoteString()), text);
}

// QWebPage needs a full GUI application, not just QCoreApplication.
QTEST_MAIN(TestJsStringLiteral)
#include "tst_jsstringliteral.moc"
