/*
 * Runs a page translater on small pages set from strings, with callbacks that record its jobs and
 * change reports so that nothing is sent. The usual path is a collecting walk that gathers texts
 * and emits one job, answers handed back under that job's id, a second walk that binds the known
 * elements to the page again, and then a switch to translated or untranslated markup. Answers
 * alone do not alter the page; the switch does. The static text helpers are tested on their own,
 * without a page.
 */
#include "ZuBPageTranslater.h"

#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <memory>

namespace {

// Stands in a collected text for one child element: a paragraph with "Hello ", a bold child and
// "!" is collected as "Hello " + Mask + "!", which splits into the two pieces "Hello " and "!".
const QString Mask = ZuBPageTranslater::Mask;
// An arbitrary number; collectedTexts checks that the job carries it back unchanged.
const long ViewId = 4242;

// The arguments of one call of the send callback. Fixture fills it by position in braces, so the
// order of the fields must stay that of the initialiser there.
struct Job
{
    // The key under which setTranslations takes the answers; it equals what the collecting walk
    // returned.
    QUuid id;
    long viewId;
    // One entry per newly collected element, in element order. This is the decoded form: an
    // element text "A&nbsp;B &amp; C" is sent with a real no-break space and a bare ampersand.
    QStringList texts;
};

// Each piece between masks in brackets, so a translation keeps its pieces.
QString bracketed(const QString &text)
{
    // Splitting keeps empty pieces, so the count of masks is unchanged: "Hello " + Mask + "!"
    // becomes "[Hello ]" + Mask + "[!]", and a text that starts with a mask gets "[]" in front.
    QStringList pieces = text.split(Mask);
    for (QString &piece : pieces)
        piece = QLatin1Char('[') + piece + QLatin1Char(']');
    return pieces.join(Mask);
}

// A page and its translator; the jobs the translator sends are kept instead of sent.
class Fixture
{
public:
    explicit Fixture(const QString &body, const QString &url = QStringLiteral("http://shop.test/a"))
        : translater([this]() { ++changes; }, [this](const QUuid &id, long viewId, const QStringList &texts) {
            jobs.append({id, viewId, texts});
        })
        , m_url(url)
    {
        setBody(body);
    }

    void setBody(const QString &body)
    {
        // The whole document is replaced, so elements bound before belong to the old one until the
        // next walk. The html and body tags are written out because the expected paths start with
        // them.
        page.mainFrame()->setHtml(QStringLiteral("<html><head></head><body>") + body + QStringLiteral("</body></html>"),
                                  QUrl(m_url));
    }
    QWebElement root() const { return page.mainFrame()->documentElement(); }
    QWebElement body() const { return page.mainFrame()->findFirstElement(QStringLiteral("body")); }
    QString bodyMarkup() const { return body().toInnerXml(); }
    // With collect true, texts not yet known become elements and go out as a job; with false,
    // known ones are only bound to the page again. Returns the job's key when one was sent.
    QUuid walk(bool collect) { return translater.translatePage(ViewId, root(), m_url, collect); }
    QUuid walkAt(const QString &url, bool collect)
    {
        // Kept so that later calls of walk and setBody use the new address too. The page itself is
        // not loaded again; only the translater is told of the change.
        m_url = url;
        return translater.translatePage(ViewId, root(), url, collect);
    }
    // Answers the last job by bracketing every text.
    void answerLast()
    {
        // Built from the texts that were sent, so there is one answer per text in the same order,
        // which is how answers are matched. At least one job must have been recorded, as last()
        // needs a non-empty list.
        QStringList answers;
        for (const QString &text : jobs.last().texts)
            answers.append(bracketed(text));
        translater.setTranslations(jobs.last().id, answers);
    }
    // Reads live state that the markup does not show, such as a typed input value or whether a
    // handler has run.
    QVariant js(const QString &script) { return page.mainFrame()->evaluateJavaScript(script); }

    QWebPage page;
    QList<Job> jobs;
    // Counts the change reports. Tests compare it with a value saved just before the step, not
    // with a fixed total.
    int changes = 0;
    // Declared after jobs and changes because its callbacks write to both: members are built in
    // this order and destroyed in reverse, so both outlive it.
    ZuBPageTranslater translater;

private:
    QString m_url;
};

// Gives the masked markup form kept in the elements, not the decoded text found in a job.
QStringList textsOf(const QList<ZuBPageTranslater::ElementPtr> &elements)
{
    QStringList texts;
    for (const auto &element : elements)
        texts.append(element->text);
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to get its rows. Tests that need a page build their own Fixture, so no page state passes
// from one test to the next.
class TestZuBPageTranslater : public QObject
{
    Q_OBJECT

private slots:
    void collectedTexts_data();
    void collectedTexts();
    void plainTextTest_data();
    void plainTextTest();
    void escapeAsText_data();
    void escapeAsText();
    void plainText_data();
    void plainText();
    void paragraphWithBoldChild();
    void nestedRestoreExactly();
    void hostileAnswerShownAsText();
    void piecesStayInOwnText_data();
    void piecesStayInOwnText();
    void nbspSurvives();
    void markupInSourceStaysUntranslated();
    void unchangedMarkupIsNotSet();
    void secondWalkRebindsAndAddsNothing();
    void newAddressDropsJobs();
    void share();
    void showTwiceChangesOnce();
    void answerCountMismatch();
    void equalElementsInOneWalk();
};

void TestZuBPageTranslater::collectedTexts_data()
{
    // The body is the inner markup of the page, the texts are in masked form, and the paths are
    // the tag names from html down, joined without a separator.
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("paths");

    // The parent comes before its child, and the child's words appear only in the child's own
    // text.
    QTest::newRow("bold inside a paragraph")
        << "<p>Hello <b>world</b>!</p>" << QStringList{"Hello " + Mask + "!", "world"}
        << QStringList{"htmlbodyp", "htmlbodypb"};
    // The div holds nothing but white space and masks, so it gives no text. Both spans are
    // collected although they share one path.
    QTest::newRow("div of children only")
        << "<div> <span>a</span>\n<span>b</span> </div>" << QStringList{"a", "b"}
        << QStringList{"htmlbodydivspan", "htmlbodydivspan"};
    QTest::newRow("white space and bars") << "<p> \t|\n | </p><span>||</span><br>" << QStringList() << QStringList();
    QTest::newRow("comment before text") << "<p><!-- note -->Hi</p>" << QStringList{"<!-- note -->Hi"}
                                          << QStringList{"htmlbodyp"};
    QTest::newRow("comment alone") << "<p><!-- note --></p>" << QStringList() << QStringList();
    // The HTML parser adds the tbody, so it is part of the path although the source does not write
    // it.
    QTest::newRow("td yes, tr no")
        << "<table><tr><td>cell</td></tr></table>" << QStringList{"cell"}
        << QStringList{"htmlbodytabletbodytrtd"};
    QTest::newRow("not a text tag, descendants walked")
        << "<section>loose<p>inner</p></section>" << QStringList{"inner"} << QStringList{"htmlbodysectionp"};
    QTest::newRow("textarea is not a text tag") << "<form><textarea name=t>typed</textarea></form>" << QStringList()
                                                << QStringList();
    // An option without a value attribute submits its text as its value, so a translated text
    // would change what the form sends. Here only "One" is collected.
    QTest::newRow("option with and without value")
        << "<select><option value=1>One</option><option>Two</option></select>" << QStringList{"One"}
        << QStringList{"htmlbodyselectoption"};
    // The two i elements are equal in markup, yet each gets its own mask at its own place. They
    // are not collected themselves, so the paragraph is the only entry.
    QTest::newRow("identical siblings mask their own")
        << "<p><i>x</i> and <i>x</i>.</p>" << QStringList{Mask + " and " + Mask + "."} << QStringList{"htmlbodyp"};
    // The check sees the reference as written, so a no-break space counts as text where a plain
    // blank would not.
    QTest::newRow("nbsp and references count as text")
        << "<span>&nbsp;</span><span>&amp;</span>" << QStringList{"&nbsp;", "&amp;"}
        << QStringList{"htmlbodyspan", "htmlbodyspan"};
}

void TestZuBPageTranslater::collectedTexts()
{
    QFETCH(QString, body);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, paths);

    Fixture page(body);
    const QUuid key = page.walk(true);
    const auto elements = page.translater.elements();
    QCOMPARE(textsOf(elements), texts);
    QStringList gotPaths;
    for (const auto &element : elements)
        gotPaths.append(element->path);
    QCOMPARE(gotPaths, paths);
    // A walk that finds no text sends nothing and leaves no job waiting.
    if (texts.isEmpty()) {
        QCOMPARE(page.jobs.size(), 0);
        QCOMPARE(page.translater.jobCount(), 0);
    } else {
        QCOMPARE(page.jobs.size(), 1);
        QCOMPARE(page.jobs.at(0).id, key);
        QCOMPARE(page.jobs.at(0).viewId, ViewId);
        // Only the count is compared, because the job holds decoded text: the element text "&amp;"
        // is sent as "&".
        QCOMPARE(page.jobs.at(0).texts.size(), texts.size());
    }
}

void TestZuBPageTranslater::plainTextTest_data()
{
    QTest::addColumn<QString>("masked");
    QTest::addColumn<bool>("carries");
    QTest::newRow("mask and blanks") << " " + Mask + "\t|\n" + Mask << false;
    QTest::newRow("comment then text") << "<!-- a -->x" << true;
    QTest::newRow("two comments") << "<!-- a --> <!-- b -->" << false;
    // The x does not count here: the result is as if all from the first comment's start to the
    // last one's end were a single comment.
    QTest::newRow("text between comments") << "<!-- a -->x<!-- b -->" << false;
    // Tabs, newlines and bars are skipped, but a carriage return counts as text.
    QTest::newRow("carriage return inside") << "|\r|" << true;
    // Without its closing mark it is not taken as a comment, so its characters count as text.
    QTest::newRow("unclosed comment") << "<!-- a" << true;
    QTest::newRow("nbsp") << "&nbsp;" << true;
}

void TestZuBPageTranslater::plainTextTest()
{
    QFETCH(QString, masked);
    QFETCH(bool, carries);
    QCOMPARE(ZuBPageTranslater::carriesText(masked), carries);
}

void TestZuBPageTranslater::escapeAsText_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "text" << "text";
    QTest::newRow("markup") << "<img src=x onerror=window.p=1>" << "&lt;img src=x onerror=window.p=1&gt;";
    // Even a valid reference has its ampersand escaped, so the page shows the characters of the
    // answer: "&nbsp;" appears as those six characters, not as a space.
    QTest::newRow("references are text") << "a&nbsp;b &amp; &#39; &#x4e2d;"
                                         << "a&amp;nbsp;b &amp;amp; &amp;#39; &amp;#x4e2d;";
    QTest::newRow("bare ampersands") << "R&D & co &; &#; &x" << "R&amp;D &amp; co &amp;; &amp;#; &amp;x";
    // Quotes can stay because the result is set as element content, where they have no special
    // meaning; it would not do for an attribute value.
    QTest::newRow("quotes") << "\"a\" 'b'" << "\"a\" 'b'";
    // Masks must come through unchanged, since they mark where the child elements go back in.
    QTest::newRow("masks kept") << "a&" + Mask + "<b" << "a&amp;" + Mask + "&lt;b";
    // The character is written as the reference that the page's own markup uses for it, so the two
    // forms can be compared.
    QTest::newRow("no-break space") << "a\u00a0b" << "a&nbsp;b";
}

void TestZuBPageTranslater::escapeAsText()
{
    QFETCH(QString, answer);
    QFETCH(QString, escaped);
    QCOMPARE(ZuBPageTranslater::escapeAsText(answer), escaped);
}

void TestZuBPageTranslater::plainText_data()
{
    QTest::addColumn<QString>("masked");
    QTest::addColumn<QString>("text");
    QTest::newRow("the four references") << "&lt;b&gt; &amp; a&nbsp;b" << "<b> & a\u00a0b";
    // Each reference is decoded one time only: "&amp;lt;" gives "&lt;", not "<". Decoding the
    // ampersand first and the others after it would break this.
    QTest::newRow("decoded once") << "&amp;lt; &amp;amp;" << "&lt; &amp;";
    // Only the four references of the row above are decoded; others, and ampersands that start
    // none, stay as written.
    QTest::newRow("others kept") << "&copy; &#39; & &x;" << "&copy; &#39; & &x;";
    QTest::newRow("masks kept") << "a" + Mask + "&amp;" + Mask << "a" + Mask + "&" + Mask;
}

void TestZuBPageTranslater::plainText()
{
    QFETCH(QString, masked);
    QFETCH(QString, text);
    QCOMPARE(ZuBPageTranslater::plainTextOf(masked), text);
}

// The paragraph's pieces are replaced around the bold element, which keeps its markup and shows
// its own translation; switching back restores the page.
void TestZuBPageTranslater::paragraphWithBoldChild()
{
    Fixture page(QStringLiteral("<p>Hello <b class=\"k\">world</b>!</p>"));
    const QString before = page.bodyMarkup();
    page.walk(true);
    const auto elements = page.translater.elements();
    // One mask, so two pieces; an answer must split into the same number to be used.
    QCOMPARE(elements.at(0)->pieces, QStringList({"Hello ", "!"}));
    page.answerLast();
    page.walk(false);
    page.translater.showTranslated();
    QCOMPARE(page.bodyMarkup(), QStringLiteral("<p>[Hello ]<b class=\"k\">[world]</b>[!]</p>"));
    // The page now shows the translation, so this walk has to recognise the elements by their
    // translated text before they can be switched back.
    page.walk(false);
    page.translater.showUntranslated();
    QCOMPARE(page.bodyMarkup(), before);
}

// Three levels of text elements: every level shows its translation, and the body's markup comes
// back exactly.
void TestZuBPageTranslater::nestedRestoreExactly()
{
    Fixture page(QStringLiteral("<div>Top <p>Mid <span>Low <b>deep</b> end</span>.</p> tail</div>"
                                "<ul><li>one <a href=\"/x\">link</a></li><li>two</li></ul>"));
    const QString before = page.body().toOuterXml();
    page.walk(true);
    // The div, p, span, b, a and two li elements. The ul holds only its children, so it is not
    // among them.
    QCOMPARE(page.translater.elements().size(), 7);
    page.answerLast();
    page.walk(false);
    page.translater.showTranslated();
    QCOMPARE(page.bodyMarkup(),
             QStringLiteral("<div>[Top ]<p>[Mid ]<span>[Low ]<b>[deep]</b>[ end]</span>[.]</p>[ tail]</div>"
                            "<ul><li>[one ]<a href=\"/x\">[link]</a></li><li>[two]</li></ul>"));
    QCOMPARE(page.translater.translatedShare(), 1.0);
    page.walk(false);
    page.translater.showUntranslated();
    QCOMPARE(page.body().toOuterXml(), before);
    QCOMPARE(page.translater.translatedShare(), 0.0);
}

void TestZuBPageTranslater::hostileAnswerShownAsText()
{
    Fixture page(QStringLiteral("<p id=\"t\">Hello</p>"));
    page.walk(true);
    page.translater.setTranslations(page.jobs.last().id, {QStringLiteral("<img src=x onerror=window.p=1>")});
    page.walk(false);
    page.translater.showTranslated();
    // textContent gives the references back decoded, so it must equal the answer character for
    // character.
    QCOMPARE(page.js(QStringLiteral("document.getElementById('t').textContent")).toString(),
             QStringLiteral("<img src=x onerror=window.p=1>"));
    QCOMPARE(page.js(QStringLiteral("document.getElementsByTagName('img').length")).toInt(), 0);
    // An image's error handler would run later, from the event loop; without this wait the next
    // check could pass before the handler had its chance.
    QTest::qWait(50);
    QCOMPARE(page.js(QStringLiteral("typeof window.p")).toString(), QStringLiteral("undefined"));
    // Found again while shown, and switched back.
    page.walk(false);
    page.translater.showUntranslated();
    QCOMPARE(page.js(QStringLiteral("document.getElementById('t').textContent")).toString(), QStringLiteral("Hello"));
}

void TestZuBPageTranslater::piecesStayInOwnText_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("childText");
    // The paragraph's words ("Buy now") stand first in its child, in an attribute or as text.
    QTest::newRow("link title repeats the words")
        << "<p id=\"t\"><a id=\"c\" href=\"/cart\" title=\"Buy now\">Cart</a>Buy now</p>" << "Cart";
    QTest::newRow("child text repeats the words")
        << "<p id=\"t\"><b id=\"c\" class=\"Buy now\">Buy now</b>Buy now</p>" << "Buy now";
}

// A piece is replaced in the element's own text, never inside a child, and an answer holding
// quotes and an event handler stays text: no attribute of any element changes.
void TestZuBPageTranslater::piecesStayInOwnText()
{
    QFETCH(QString, body);
    QFETCH(QString, childText);
    Fixture page(body);
    const QString before = page.bodyMarkup();
    const QString child = page.body().findFirst(QStringLiteral("#c")).toOuterXml();
    page.walk(true);
    // The paragraph starts with its child, so its text starts with a mask and its first piece is
    // empty.
    QCOMPARE(page.jobs.last().texts, QStringList({Mask + "Buy now", childText}));
    // Put inside a tag or an attribute value, the quote would end the value and the rest would add
    // an onclick handler.
    const QString hostile = QStringLiteral("立即购买\" onclick=\"window.p=1\" x=\"<i>&amp;");
    // The child's answer does not fit its text, so the child keeps its markup.
    page.translater.setTranslations(page.jobs.last().id, {Mask + hostile, Mask + Mask});
    page.walk(false);
    page.translater.showTranslated();

    // Node type 3 is a text node: the whole answer must stand in one text node after the child.
    QCOMPARE(page.js(QStringLiteral("var t = document.getElementById('t'); t.lastChild.nodeType + ':' + t.lastChild.data"))
                 .toString(),
             QStringLiteral("3:") + hostile);
    QCOMPARE(page.body().findFirst(QStringLiteral("#c")).toOuterXml(), child);
    QCOMPARE(page.js(QStringLiteral("document.querySelectorAll('[onclick], [x], i').length")).toInt(), 0);
    QCOMPARE(page.translater.elements().first()->shown, true);

    // Found again while shown, and switched back to the page's own markup.
    page.walk(false);
    page.translater.showUntranslated();
    QCOMPARE(page.bodyMarkup(), before);
}

void TestZuBPageTranslater::nbspSurvives()
{
    Fixture page(QStringLiteral("<p id=\"t\">A&nbsp;B &amp; C</p>"));
    const QString before = page.bodyMarkup();
    page.walk(true);
    QCOMPARE(page.translater.elements().first()->text, QStringLiteral("A&nbsp;B &amp; C"));
    // The job gets the real no-break space and ampersand, while the element keeps the references
    // as the page's markup has them.
    QCOMPARE(page.jobs.last().texts, QStringList{"A\u00a0B & C"});
    // The answer is text: a reference in it is shown as written.
    page.translater.setTranslations(page.jobs.last().id, {QStringLiteral("甲\u00a0乙 & 丙 &amp; 丁&nbsp;")});
    page.walk(false);
    page.translater.showTranslated();
    QCOMPARE(page.js(QStringLiteral("document.getElementById('t').textContent")).toString(),
             QStringLiteral("甲\u00a0乙 & 丙 &amp; 丁&nbsp;"));
    page.walk(false);
    page.translater.showUntranslated();
    QCOMPARE(page.bodyMarkup(), before);
}

// Text that still holds markup (here a comment) is sent but never switched.
void TestZuBPageTranslater::markupInSourceStaysUntranslated()
{
    Fixture page(QStringLiteral("<p><!-- note -->Hi</p><span>Yo</span>"));
    const QString before = page.bodyMarkup();
    page.walk(true);
    QCOMPARE(page.jobs.last().texts, QStringList({"<!-- note -->Hi", "Yo"}));
    // The first answer has no mask and so is one piece like its source; the count fits, and it is
    // the comment in the source that keeps the paragraph as it is.
    page.translater.setTranslations(page.jobs.last().id, {QStringLiteral("<!-- x -->Ha<i>"), QStringLiteral("Yes")});
    page.walk(false);
    page.translater.showTranslated();
    QCOMPARE(page.bodyMarkup(), QStringLiteral("<p><!-- note -->Hi</p><span>Yes</span>"));
    page.walk(false);
    page.translater.showUntranslated();
    QCOMPARE(page.bodyMarkup(), before);
}

// An element whose translation equals its text is not rebuilt: a typed value stays.
void TestZuBPageTranslater::unchangedMarkupIsNotSet()
{
    Fixture page(QStringLiteral("<div id=\"d\">Name <input id=\"i\"></div><p id=\"o\">Other</p>"));
    // A typed value lives in the input element, not in its markup, so setting the div's markup
    // again would create a new, empty input.
    page.js(QStringLiteral("document.getElementById('i').value = 'typed'"));
    page.walk(true);
    QCOMPARE(page.jobs.last().texts, QStringList({"Name " + Mask, "Other"}));
    page.translater.setTranslations(page.jobs.last().id, {"Name " + Mask, QStringLiteral("Andere")});
    page.walk(false);
    page.translater.showTranslated();
    QCOMPARE(page.js(QStringLiteral("document.getElementById('i').value")).toString(), QStringLiteral("typed"));
    QCOMPARE(page.js(QStringLiteral("document.getElementById('o').textContent")).toString(), QStringLiteral("Andere"));
    // The element whose answer equals its text counts as translated too, although its markup was
    // not set.
    QCOMPARE(page.translater.translatedShare(), 1.0);
}

// collect false adds nothing, also when the page gained text; known texts are rebound, also one
// found by its translation.
void TestZuBPageTranslater::secondWalkRebindsAndAddsNothing()
{
    Fixture page(QStringLiteral("<p id=\"a\">Alpha</p><p id=\"b\">Beta</p>"));
    page.walk(true);
    page.answerLast();
    page.walk(false);
    page.translater.showTranslated();
    QCOMPARE(page.bodyMarkup(), QStringLiteral("<p id=\"a\">[Alpha]</p><p id=\"b\">[Beta]</p>"));

    // The page is rebuilt with the shown text and a new paragraph.
    page.setBody(QStringLiteral("<p id=\"a\">[Alpha]</p><p id=\"b\">Beta</p><p>Gamma</p>"));
    const int jobsBefore = page.jobs.size();
    page.walk(false);
    QCOMPARE(page.jobs.size(), jobsBefore);
    const auto elements = page.translater.elements();
    QCOMPARE(elements.size(), 2);
    // Compared with elements of the new document, so a binding left over from the old one would
    // fail here.
    QVERIFY(elements.at(0)->element == page.page.mainFrame()->findFirstElement(QStringLiteral("#a")));
    QVERIFY(elements.at(1)->element == page.page.mainFrame()->findFirstElement(QStringLiteral("#b")));
    // Only the first paragraph has to change back; the second already shows its source text.
    page.translater.showUntranslated();
    QCOMPARE(page.bodyMarkup(), QStringLiteral("<p id=\"a\">Alpha</p><p id=\"b\">Beta</p><p>Gamma</p>"));
    // Collecting now sends only the new paragraph.
    page.walk(true);
    QCOMPARE(page.jobs.size(), jobsBefore + 1);
    QCOMPARE(page.jobs.last().texts, QStringList{"Gamma"});
}

void TestZuBPageTranslater::newAddressDropsJobs()
{
    Fixture page(QStringLiteral("<p>Alpha</p>"));
    page.walk(true);
    const QUuid old = page.jobs.last().id;
    const int changes = page.changes;
    // The new address drops the waiting job even though nothing is collected, and the drop is
    // reported as one change.
    page.walkAt(QStringLiteral("http://shop.test/b"), false);
    QCOMPARE(page.translater.jobCount(), 0);
    QCOMPARE(page.changes, changes + 1);
    QCOMPARE(page.translater.url(), QStringLiteral("http://shop.test/b"));
    // An answer that arrives for a dropped job finds no match, so the switch below has nothing to
    // show.
    page.translater.setTranslations(old, {QStringLiteral("late")});
    page.translater.showTranslated();
    QCOMPARE(page.bodyMarkup(), QStringLiteral("<p>Alpha</p>"));
    // The same page again at the new address: a new job.
    page.walkAt(QStringLiteral("http://shop.test/b"), true);
    QCOMPARE(page.translater.jobCount(), 1);
    QVERIFY(page.jobs.last().id != old);
}

void TestZuBPageTranslater::share()
{
    Fixture page(QStringLiteral("<p>a</p><p>b</p><p>c</p>"));
    // With no elements the share is 1.0, not a division by zero: nothing is left to translate.
    QCOMPARE(page.translater.translatedShare(), 1.0);
    page.walk(true);
    QCOMPARE(page.translater.translatedShare(), 0.0);
    // Only the first answer splits like its source.
    page.translater.setTranslations(page.jobs.last().id, {QStringLiteral("A"), "B" + Mask, "C" + Mask});
    page.walk(false);
    page.translater.showTranslated();
    QCOMPARE(page.bodyMarkup(), QStringLiteral("<p>A</p><p>b</p><p>c</p>"));
    QVERIFY(qAbs(page.translater.translatedShare() - 1.0 / 3.0) < 1e-9);
    // The job can be answered again under the same id, and the new answers replace those that did
    // not fit.
    page.translater.setTranslations(page.jobs.last().id, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    page.walk(false);
    page.translater.showTranslated();
    QCOMPARE(page.translater.translatedShare(), 1.0);
    const int changes = page.changes;
    page.translater.clearShown();
    // One report for each of the three elements that were shown.
    QCOMPARE(page.changes, changes + 3);
    QCOMPARE(page.translater.translatedShare(), 0.0);
    QCOMPARE(page.bodyMarkup(), QStringLiteral("<p>A</p><p>B</p><p>C</p>")); // the page is not touched
}

void TestZuBPageTranslater::showTwiceChangesOnce()
{
    Fixture page(QStringLiteral("<p>ab</p>"));
    page.walk(true);
    // "ab" -> "[ab]" -> a second replacement would give "[[ab]]".
    page.answerLast();
    page.walk(false);
    const int changes = page.changes;
    page.translater.showTranslated();
    page.translater.showTranslated();
    QCOMPARE(page.bodyMarkup(), QStringLiteral("<p>[ab]</p>"));
    // The second call finds the element already shown, so it neither sets markup nor reports a
    // change.
    QCOMPARE(page.changes, changes + 1);
}

void TestZuBPageTranslater::answerCountMismatch()
{
    Fixture page(QStringLiteral("<p>a</p><p>b</p>"));
    page.walk(true);
    // Answers are matched by position: the one answer goes to the first text and the second stays
    // untranslated.
    page.translater.setTranslations(page.jobs.last().id, {QStringLiteral("A")});
    page.walk(false);
    page.translater.showTranslated();
    QCOMPARE(page.bodyMarkup(), QStringLiteral("<p>A</p><p>b</p>"));
    // The third answer has no text to go with and is ignored.
    page.translater.setTranslations(page.jobs.last().id, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("extra")});
    page.walk(false);
    page.translater.showTranslated();
    QCOMPARE(page.bodyMarkup(), QStringLiteral("<p>A</p><p>B</p>"));
}

// Two equal elements of one walk both become elements; a later walk binds both page elements to
// the first, and nothing new is collected.
void TestZuBPageTranslater::equalElementsInOneWalk()
{
    Fixture page(QStringLiteral("<p id=\"a\">same</p><p id=\"b\">same</p>"));
    page.walk(true);
    QCOMPARE(page.translater.elements().size(), 2);
    page.walk(true);
    QCOMPARE(page.jobs.size(), 1);
    const auto elements = page.translater.elements();
    // The first element is bound to paragraph a and then to b, and the last match stays. The
    // second element is not bound again and keeps b from the first walk.
    QCOMPARE(elements.at(0)->element.attribute(QStringLiteral("id")), QStringLiteral("b"));
    QCOMPARE(elements.at(1)->element.attribute(QStringLiteral("id")), QStringLiteral("b"));
}

// Starts a full GUI application, which QWebPage needs; a main without a GUI would not do here.
QTEST_MAIN(TestZuBPageTranslater)
#include "tst_zub_pagetranslater.moc"
