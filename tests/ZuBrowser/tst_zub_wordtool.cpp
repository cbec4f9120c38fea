#include "SoapTestServer.h"
#include "ZuBTestWebServer.h"
#include "ZuBWebTransTool.h"
#include "ZuTestLogCapture.h"
#include "ZuTestSupport.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

using Request = ZuBTestWebServer::Request;
using Reply = ZuBTestWebServer::Reply;

// wordAnswers and wordUnreachable search the logs for this exact text, so it has to be a string
// that cannot turn up there by chance.
const QString Key = QStringLiteral("Ab3dEf7hIj1lMn5pQr9tUv2x");

Reply json(const QByteArray &body)
{
    Reply reply;
    reply.contentType = "application/json";
    reply.body = body;
    return reply;
}

// The word service: the answer depends on the word asked.
Reply wordService(const Request &request)
{
    const QString word = request.query(QStringLiteral("q"));
    if (word == QLatin1String("three"))
        return json(R"({"from":"en","to":"zh","trans_result":[{"src":"x","dst":"a"},{"dst":"b"},{"dst":"c"}]})");
    // The first entry has no dst, so a correct answer is "b" alone, without an empty line in front
    // of it.
    if (word == QLatin1String("nodst"))
        return json(R"({"errorCode":0,"trans_result":[{"src":"x"},{"dst":"b"}]})");
    if (word == QLatin1String("refused"))
        return json(R"({"errorCode":1,"error_msg":"bad key"})");
    // Here errorCode is a string and there is no error_msg; it still has to count as a refusal.
    if (word == QLatin1String("refusedText"))
        return json(R"({"errorCode":"52003"})");
    if (word == QLatin1String("nolist"))
        return json(R"({"errorCode":0})");
    // This goes out labelled application/json as well, so the tool can notice the problem only by
    // parsing the body.
    if (word == QLatin1String("notjson"))
        return json("<html>busy</html>");
    // Valid JSON whose top level is an array; the entry with dst in it must not be mistaken for a
    // result.
    if (word == QLatin1String("array"))
        return json(R"([{"dst":"a"}])");
    if (word == QLatin1String("servererror")) {
        // The body alone would be a good answer; the status of 500 is what must make the result
        // empty.
        Reply reply = json(R"({"trans_result":[{"dst":"a"}]})");
        reply.status = 500;
        return reply;
    }
    if (word == QLatin1String("silent")) {
        Reply reply;
        reply.mode = Reply::Silent;
        return reply;
    }
    // The word comes back behind a fixed character, so the answer shows which word it belongs to:
    // "one" gives "译one". The word is pasted in without JSON escaping, so a test word with a quote
    // or a backslash would break the body.
    return json(R"({"trans_result":[{"dst":"译)" + word.toUtf8() + R"("}]})");
}

QByteArray soapEnvelope(const QByteArray &body)
{
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + body + "</s:Body></s:Envelope>";
}

// The namespace here has to match currencyNamespace in configFor, since the answer is meant to be
// read as the reply to that request.
QByteArray rateAnswer(const QByteArray &rate)
{
    return SoapTestServer::HttpAnswer(200, "OK", soapEnvelope("<ConversionRateResponse xmlns=\"urn:cur/\">"
                                                              "<ConversionRateResult>" + rate + "</ConversionRateResult>"
                                                              "</ConversionRateResponse>"));
}

// Each test fills in just the side it uses: word tests pass 1 as the currency port, and currency
// tests pass a word address on port 1. The trailing slash of the namespace matters, because the
// SOAP action is expected to be namespace and operation name joined directly.
ZuBWebTransTool::Config configFor(const QString &wordBase, quint16 currencyPort)
{
    ZuBWebTransTool::Config config;
    config.wordBaseUrl = wordBase;
    config.wordKey = Key;
    config.currencyHost = QStringLiteral("127.0.0.1");
    config.currencyPort = currencyPort;
    config.currencyNamespace = QStringLiteral("urn:cur/");
    return config;
}

} // namespace

class TestZuBWordTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wordAnswers_data();
    void wordAnswers();
    void wordRequest_data();
    void wordRequest();
    void wordUnreachable();
    void wordSilentServer();
    void severalWordsAtOnce();
    void currency_data();
    void currency();
    void currencySilentServer();
    void currencyUnreachable();
    void defaultsFromSettings();

private:
    std::unique_ptr<ZuBTestWebServer> m_words;
};

void TestZuBWordTool::initTestCase()
{
    // A proxy set in the environment could come between the tests and the loopback servers, so it
    // is removed before the first request.
    qunsetenv("http_proxy");
    m_words = std::make_unique<ZuBTestWebServer>(wordService);
    QVERIFY(m_words->start());
}

void TestZuBWordTool::wordAnswers_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");
    // The dst values are joined by line feeds, and an answer without errorCode counts as a
    // success.
    QTest::newRow("three results, no errorCode") << "three" << "a\nb\nc";
    QTest::newRow("first without dst") << "nodst" << "b";
    QTest::newRow("errorCode 1") << "refused" << "error!";
    QTest::newRow("errorCode as text") << "refusedText" << "error!";
    // An errorCode of 0 is no refusal, so a missing list gives an empty text and not "error!".
    QTest::newRow("errorCode 0 without trans_result") << "nolist" << "";
    QTest::newRow("not JSON") << "notjson" << "";
    QTest::newRow("JSON array") << "array" << "";
    QTest::newRow("HTTP 500") << "servererror" << "";
    QTest::newRow("Chinese") << "中文" << "译中文";
}

void TestZuBWordTool::wordAnswers()
{
    QFETCH(QString, word);
    QFETCH(QString, expected);
    zutest::ZuTestLogCapture log;
    ZuBWebTransTool tool(configFor(m_words->baseUrl(), 1));
    // The spy is attached before the request so that the signal cannot be missed.
    QSignalSpy over(&tool, &ZuBWebTransTool::transOver);
    tool.translete(word, QStringLiteral("auto"), QStringLiteral("zh"));
    // wait succeeds only for a signal emitted while it runs; an answer emitted inside translete
    // itself would make this fail.
    QVERIFY(over.wait(10000));
    QCOMPARE(over.first().first().toString(), expected);
    // Whatever the outcome of the row, refusals and HTTP errors included, the key must not appear
    // in any of the three kinds of log.
    for (zulog::FileKind kind : {zulog::KindInfo, zulog::KindTrace, zulog::KindError}) {
        for (const QString &message : log.messages(kind))
            QVERIFY2(!message.contains(Key), qPrintable(message));
    }
}

void TestZuBWordTool::wordRequest_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QByteArray>("target");
    // The word is percent-encoded as UTF-8: 中 becomes %E4%B8%AD, the space %20 and the ampersand
    // %26. Left raw, the ampersand would end q after "a" and turn "b" into a parameter of its own.
    QTest::newRow("Chinese, encoded") << "中文 a&b" << QByteArray("/public/2.0/bmt/translate?client_id=" + Key.toLatin1()
                                                                  + "&q=%E4%B8%AD%E6%96%87%20a%26b&from=en&to=jp");
    // An empty word is still sent to the service, with q present but empty.
    QTest::newRow("empty word") << "" << QByteArray("/public/2.0/bmt/translate?client_id=" + Key.toLatin1()
                                                    + "&q=&from=en&to=jp");
}

void TestZuBWordTool::wordRequest()
{
    QFETCH(QString, word);
    QFETCH(QByteArray, target);
    ZuBWebTransTool tool(configFor(m_words->baseUrl(), 1));
    QSignalSpy over(&tool, &ZuBWebTransTool::transOver);
    tool.translete(word, QStringLiteral("en"), QStringLiteral("jp"));
    QVERIFY(over.wait(10000));
    // The server is shared and keeps the requests of earlier tests and rows, so the one just
    // answered is the last.
    const Request request = m_words->requests().last();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, target);
    // Decoding q again must give back the word exactly, which checks the encoding from the other
    // side.
    QCOMPARE(request.query(QStringLiteral("q")), word);
}

void TestZuBWordTool::wordUnreachable()
{
    zutest::ZuTestLogCapture log;
    ZuBWebTransTool tool(configFor(QStringLiteral("http://127.0.0.1:%1").arg(zutest::FreePort()), 1));
    QSignalSpy over(&tool, &ZuBWebTransTool::transOver);
    tool.translete(QStringLiteral("x"), QStringLiteral("auto"), QStringLiteral("jp"));
    QVERIFY(over.wait(10000));
    QCOMPARE(over.first().first().toString(), QString());
    // One failed lookup is logged as one error. The address of the request contains the key, so
    // the message is checked for it too.
    QCOMPARE(log.messages(zulog::KindError).size(), 1);
    QVERIFY(!log.messages(zulog::KindError).first().contains(Key));
}

void TestZuBWordTool::wordSilentServer()
{
    ZuBWebTransTool::Config config = configFor(m_words->baseUrl(), 1);
    // Far below the default of 10000 ms, so that the limit of 5000 ms further down shows that this
    // setting was the one applied.
    config.wordTimeoutMs = 500;
    ZuBWebTransTool tool(config);
    QSignalSpy over(&tool, &ZuBWebTransTool::transOver);
    QElapsedTimer timer;
    timer.start();
    tool.translete(QStringLiteral("silent"), QStringLiteral("auto"), QStringLiteral("jp"));
    QVERIFY(over.wait(10000));
    QCOMPARE(over.first().first().toString(), QString());
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

void TestZuBWordTool::severalWordsAtOnce()
{
    ZuBWebTransTool tool(configFor(m_words->baseUrl(), 1));
    QSignalSpy over(&tool, &ZuBWebTransTool::transOver);
    // All three requests are started before the event loop runs again, so they are open together
    // and one must not cancel or replace another.
    for (const QString &word : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
        tool.translete(word, QStringLiteral("auto"), QStringLiteral("jp"));
    QTRY_COMPARE_WITH_TIMEOUT(over.count(), 3, 10000);
    QStringList answers;
    for (const QList<QVariant> &answer : over)
        answers.append(answer.first().toString());
    // The answers may arrive in any order. Sorted, "a\nb\nc" comes first, since 译 has a higher
    // character code, and "译one" precedes "译two".
    answers.sort();
    QCOMPARE(answers, QStringList({"a\nb\nc", "译one", "译two"}));
}

void TestZuBWordTool::currency_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("expected");
    // The result is amount times rate: 100 * 0.0523 = 5.23.
    QTest::newRow("100 at 0.0523") << "100" << rateAnswer("0.0523") << "5.23";
    // The product is written with six significant digits, so 12345678 turns into 1.23457e+07.
    QTest::newRow("12345678 at 1") << "12345678" << rateAnswer("1") << "1.23457e+07";
    // The rate is valid here, so the "0" comes from the amount alone; the next row is the reverse
    // case.
    QTest::newRow("amount not a number") << "abc" << rateAnswer("2") << "0";
    QTest::newRow("rate not a number") << "5" << rateAnswer("n/a") << "0";
    QTest::newRow("fault") << "100"
                           << SoapTestServer::HttpAnswer(500, "Internal Server Error",
                                                         soapEnvelope("<s:Fault><faultcode>s:Server</faultcode>"
                                                                      "<faultstring>down</faultstring></s:Fault>"))
                           << "0";
    QTest::newRow("not SOAP") << "100" << SoapTestServer::HttpAnswer(200, "OK", "<html/>") << "0";
}

void TestZuBWordTool::currency()
{
    QFETCH(QString, amount);
    QFETCH(QByteArray, answer);
    QFETCH(QString, expected);
    // The answer is captured by value, so the server holds its own copy of the row's bytes.
    SoapTestServer server([answer](const QByteArray &) { return SoapTestServer::Answer{answer}; });
    QVERIFY(server.Start());
    ZuBWebTransTool tool(configFor(QStringLiteral("http://127.0.0.1:1"), server.Port()));
    QSignalSpy over(&tool, &ZuBWebTransTool::currencyOver);
    tool.currency(amount, QStringLiteral("JPY"), QStringLiteral("CNY"));
    QCOMPARE(over.count(), 1); // before currency returned
    QCOMPARE(over.first().first().toString(), expected);
    // These checks run for each row, so a request is expected even for the amount "abc", and for
    // the rows whose answer is unusable.
    const QByteArray request = server.Requests().first();
    QVERIFY(request.startsWith("POST /CurrencyConvertor.asmx "));
    // The action is the namespace "urn:cur/" followed by "ConversionRate", written without quotes.
    QVERIFY(request.contains("SOAPAction: urn:cur/ConversionRate\r\n"));
    QVERIFY(request.contains(">JPY</FromCurrency>"));
    QVERIFY(request.contains(">CNY</ToCurrency>"));
    // indexOf finds the first occurrence of each name, so this compares the opening tags: the
    // source currency has to come before the target.
    QVERIFY(request.indexOf("FromCurrency") < request.indexOf("ToCurrency"));
}

void TestZuBWordTool::currencySilentServer()
{
    SoapTestServer server([](const QByteArray &) { return SoapTestServer::Answer{QByteArray(), SoapTestServer::Answer::Silent}; });
    QVERIFY(server.Start());
    ZuBWebTransTool::Config config = configFor(QStringLiteral("http://127.0.0.1:1"), server.Port());
    config.currencyTimeoutMs = 500;
    ZuBWebTransTool tool(config);
    QSignalSpy over(&tool, &ZuBWebTransTool::currencyOver);
    QElapsedTimer timer;
    timer.start();
    tool.currency(QStringLiteral("100"), QStringLiteral("JPY"), QStringLiteral("CNY"));
    // currency blocks until it has a result or gives up, so the time can be read straight after
    // the call. With the default of 10000 ms the limit would be exceeded.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(over.count(), 1);
    QCOMPARE(over.first().first().toString(), QStringLiteral("0"));
}

void TestZuBWordTool::currencyUnreachable()
{
    ZuBWebTransTool tool(configFor(QStringLiteral("http://127.0.0.1:1"), zutest::FreePort()));
    QSignalSpy over(&tool, &ZuBWebTransTool::currencyOver);
    tool.currency(QStringLiteral("100"), QStringLiteral("JPY"), QStringLiteral("CNY"));
    // A refused connection is reported in the same way as a timeout: one signal, emitted before
    // the call returns, carrying "0".
    QCOMPARE(over.count(), 1);
    QCOMPARE(over.first().first().toString(), QStringLiteral("0"));
}

void TestZuBWordTool::defaultsFromSettings()
{
    // Built without a Config, unlike the other tools in these tests, so the values compared are
    // the tool's own defaults.
    ZuBWebTransTool tool;
    QCOMPARE(tool.config().wordTimeoutMs, 10000);
    QCOMPARE(tool.config().currencyTimeoutMs, 10000);
    QCOMPARE(tool.config().currencyPort, 80);
    QCOMPARE(tool.config().wordKey, QString()); // never built in
}

// The test class has Q_OBJECT and is defined in this .cpp, so its moc output must be included
// after it or the slots would not link.
QTEST_MAIN(TestZuBWordTool)
#include "tst_zub_wordtool.moc"
