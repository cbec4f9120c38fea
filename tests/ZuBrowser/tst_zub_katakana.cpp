#include "TransUsername.h"
#include "ZuBTestWebServer.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QTimer>
#include <QWebView>
#include <QtTest>

#include <memory>

namespace {

using Request = ZuBTestWebServer::Request;
using Reply = ZuBTestWebServer::Reply;

// The conversion site's contract: the form "form1" with the field "text1"; in the answer, the
// first form holds a table whose first table holds a header row and a row of result cells, each
// with a link. The fake's cells are the name's pieces between "^", put in as markup.
QByteArray formPage(const QByteArray &results = QByteArray())
{
    return "<html><body><form name=\"form1\" action=\"/katakana.php\" method=\"get\">"
           "<input name=\"text1\"><input type=\"submit\">" + results + "</form></body></html>";
}

QByteArray answerPage(const QString &name)
{
    QByteArray cells;
    for (const QString &piece : name.split(QLatin1Char('^')))
        cells += "<td><a href=\"#\">" + piece.toUtf8() + "</a></td>";
    return formPage("<table><tr><td><table><tr><th>読み</th></tr><tr>" + cells + "</tr></table></td></tr></table>");
}

// Delays of the form page and of the answers, set by the tests.
struct Delays
{
    QAtomicInt form{0};
    QAtomicInt answer{0};
};

} // namespace

class TestZuBKatakana : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void split_data();
    void split();
    void quoteInName();
    void firstCallAwaitsThePage();
    void lateAnswerGivesEmpty();
    void callWhileBusy();
    void pageWithoutResults();
    void processWideInstance();

private:
    QUrl pageUrl() const { return QUrl(m_server->baseUrl() + "/katakana.php"); }

    std::shared_ptr<Delays> m_delays = std::make_shared<Delays>();
    std::unique_ptr<ZuBTestWebServer> m_server;
};

void TestZuBKatakana::initTestCase()
{
    qunsetenv("http_proxy");
    const std::shared_ptr<Delays> delays = m_delays;
    m_server = std::make_unique<ZuBTestWebServer>([delays](const Request &request) {
        if (request.path() != "/katakana.php") {
            Reply missing = ZuBTestWebServer::page("<html><body>no</body></html>");
            missing.status = 404;
            return missing;
        }
        if (!request.target.contains("text1=")) {
            Reply form = ZuBTestWebServer::page(formPage());
            form.delayMs = delays->form.loadAcquire();
            return form;
        }
        Reply answer = ZuBTestWebServer::page(answerPage(request.query(QStringLiteral("text1"))));
        answer.delayMs = delays->answer.loadAcquire();
        return answer;
    });
    QVERIFY(m_server->start());
}

void TestZuBKatakana::init()
{
    m_delays->form.storeRelease(0);
    m_delays->answer.storeRelease(0);
}

void TestZuBKatakana::split_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("katakana");
    QTest::newRow("cut at the parenthesis") << "アイウ（aiu）" << "アイウ";
    QTest::newRow("cut at the bar") << "アイウ|x" << "アイウ";
    QTest::newRow("no mark") << "カキク" << "カキク";
    QTest::newRow("bar inside parenthesis") << "アイウ（a|b）" << "アイウ";
    QTest::newRow("bar before parenthesis") << "ア|イ（ウ）" << "ア";
    QTest::newRow("two cells") << "アイ（a）^ウエ|b" << "アイウエ";
    QTest::newRow("link markup read as text") << "<b>ア</b>イ（x）" << "アイ";
    QTest::newRow("references read as text") << "ア&amp;イ" << "ア&イ";
}

void TestZuBKatakana::split()
{
    QFETCH(QString, name);
    QFETCH(QString, katakana);
    TransUsername converter(pageUrl());
    QCOMPARE(converter.trans(name), katakana);
}

// The name reaches the page's field exactly, quotes, backslash and separators included (a
// one-line field drops the line break itself).
void TestZuBKatakana::quoteInName()
{
    const QString name = QStringLiteral("O'Brien \"Jr\" \\ a\nb \u2028</script>");
    TransUsername converter(pageUrl());
    const QString answer = converter.trans(name);
    const QString field = QString(name).remove(QLatin1Char('\n'));
    QCOMPARE(m_server->requests().last().query(QStringLiteral("text1")), field);
    // The fake puts the name in as markup, where "</script>" is an end tag.
    QCOMPARE(answer, QStringLiteral("O'Brien \"Jr\" \\ ab \u2028"));
}

void TestZuBKatakana::firstCallAwaitsThePage()
{
    m_delays->form.storeRelease(1000);
    TransUsername converter(pageUrl());
    QCOMPARE(converter.trans(QStringLiteral("サシス")), QStringLiteral("サシス"));
    // Later calls do not wait for the form page again.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(converter.trans(QStringLiteral("タチ")), QStringLiteral("タチ"));
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
}

// An answer slower than the wait gives an empty text, not the previous name's katakana.
void TestZuBKatakana::lateAnswerGivesEmpty()
{
    TransUsername converter(pageUrl());
    QCOMPARE(converter.trans(QStringLiteral("アア")), QStringLiteral("アア"));
    m_delays->answer.storeRelease(4000);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(converter.trans(QStringLiteral("イイ")), QString());
    QVERIFY2(timer.elapsed() >= TransUsername::WaitMs - 100, qPrintable(QString::number(timer.elapsed())));
    m_delays->answer.storeRelease(0);
    QCOMPARE(converter.trans(QStringLiteral("ウウ")), QStringLiteral("ウウ"));
}

void TestZuBKatakana::callWhileBusy()
{
    m_delays->answer.storeRelease(500);
    TransUsername converter(pageUrl());
    QString nested = QStringLiteral("not called");
    bool wasBusy = false;
    QElapsedTimer nestedTime;
    QTimer::singleShot(100, &converter, [&]() {
        wasBusy = converter.isBusy();
        nestedTime.start();
        nested = converter.trans(QStringLiteral("ネスト"));
        nestedTime.invalidate();
    });
    QCOMPARE(converter.trans(QStringLiteral("マミ")), QStringLiteral("マミ"));
    QVERIFY(wasBusy);
    QCOMPARE(nested, QString());
    QVERIFY(!converter.isBusy());
    QCOMPARE(m_server->requests().last().query(QStringLiteral("text1")), QStringLiteral("マミ"));
}

void TestZuBKatakana::pageWithoutResults()
{
    QWebView view;
    view.setHtml(QStringLiteral("<html><body><form><table><tr><td>no inner table</td></tr></table></form></body></html>"));
    QCOMPARE(TransUsername::readAnswer(view), QString());
    view.setHtml(QStringLiteral("<html><body><p>nothing</p></body></html>"));
    QCOMPARE(TransUsername::readAnswer(view), QString());
}

void TestZuBKatakana::processWideInstance()
{
    TransUsername *first = &TransUsername::instance();
    QCOMPARE(&TransUsername::instance(), first);
    QVERIFY(!first->isVisible());
    QPointer<TransUsername> guard(first);
    TransUsername::destroyInstance();
    QVERIFY(guard.isNull());
    QVERIFY(&TransUsername::instance() != nullptr);
    TransUsername::destroyInstance();
}

QTEST_MAIN(TestZuBKatakana)
#include "tst_zub_katakana.moc"
