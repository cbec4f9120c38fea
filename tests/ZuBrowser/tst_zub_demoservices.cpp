/*
 * Starts a word service and a currency service on free local ports once and runs every test
 * against them. The tables words() and amounts() go through ZuBWebTransTool, set up by config()
 * with the ports actually given, and compare what its signals carry. The table refusals() sends
 * raw bytes through exchange() instead, because it needs malformed, oversized or misdirected
 * requests, and checks the status line, the closing header and a piece of the body.
 */
#include "ZuBWebTransTool.h"
#include "ZuDemoCurrencyService.h"
#include "ZuDemoDictionary.h"
#include "ZuDemoWordService.h"

#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

// Shared by the service, the tool's configuration and, written out, the requests made by hand; the
// action header is this address followed by the method name.
const QString Namespace = QStringLiteral("http://tempuri.org/");

// The bytes a server sends back for request, up to its close.
QByteArray exchange(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000))
        return QByteArray();
    socket.write(request);
    QByteArray answer;
    // Each wait lasts at most 10 seconds and ends early when the server closes. Data that came
    // together with the close is fetched by the last readAll(). A failed connection gives an empty
    // answer, which then fails the comparison of the status line.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        answer += socket.readAll();
    return answer + socket.readAll();
}

// Content-Length is taken from the body, so the rows can pass a body of any size or form and still
// send a complete request.
QByteArray soapRequest(const QByteArray &action, const QByteArray &body)
{
    return "POST /CurrencyConvertor.asmx HTTP/1.0\r\nSOAPAction: " + action + "\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

// The run command's word and currency services (the demo dictionary, made-up rates), asked by
// the browser's own tool as the form panel asks it, and by hand for what the tool never sends.
class TestZuBDemoServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void words_data();
    void words();
    void amounts_data();
    void amounts();
    void refusals_data();
    void refusals();

private:
    ZuBWebTransTool::Config config() const;

    // Created in initTestCase() and kept for all rows.
    std::unique_ptr<ZuDemoWordService> m_words;
    std::unique_ptr<ZuDemoCurrencyService> m_currency;
};

void TestZuBDemoServices::initTestCase()
{
    // A proxy from the environment could otherwise come between the tool and the local services.
    qunsetenv("http_proxy");
    QHash<QString, QString> entries;
    QString error;
    QVERIFY2(ZuDemoDictionary::load(qEnvironmentVariable("ZU_TEST_SOURCE_DIR") + "/src/ZuBrowser/demo/dictionary.tsv",
                                    &entries, &error),
             qPrintable(error));
    m_words = std::make_unique<ZuDemoWordService>(entries);
    // Port 0 lets the system choose a free port, which is read back through port().
    QVERIFY2(m_words->listen(QHostAddress::LocalHost, 0), qPrintable(m_words->errorString()));
    m_currency = std::make_unique<ZuDemoCurrencyService>(Namespace);
    QVERIFY2(m_currency->listen(QHostAddress::LocalHost, 0), qPrintable(m_currency->errorString()));
}

// Needs both services to be listening, since it asks them for their ports.
ZuBWebTransTool::Config TestZuBDemoServices::config() const
{
    ZuBWebTransTool::Config config;
    config.wordBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_words->port());
    config.wordKey = QStringLiteral("demo");
    config.currencyHost = QStringLiteral("127.0.0.1");
    config.currencyPort = m_currency->port();
    config.currencyNamespace = Namespace;
    return config;
}

void TestZuBDemoServices::words_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("answer");
    QTest::newRow("Japanese to Chinese") << "お名前" << "auto" << "zh" << "姓名";
    QTest::newRow("Chinese to Japanese") << "姓名" << "zh" << "jp" << "お名前";
    QTest::newRow("one line each") << "お名前\n円" << "jp" << "zh" << "姓名\n日元";
    // Only the space at the end differs from the first row: a word is looked up as it stands,
    // without trimming.
    QTest::newRow("not in the dictionary") << "お名前 " << "auto" << "zh" << "error!";
    QTest::newRow("another language") << "お名前" << "auto" << "en" << "error!";
    QTest::newRow("empty word") << "" << "auto" << "zh" << "";
}

void TestZuBDemoServices::words()
{
    QFETCH(QString, word);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, answer);
    ZuBWebTransTool tool(config());
    QSignalSpy over(&tool, &ZuBWebTransTool::transOver);
    tool.translete(word, from, to);
    // The translation arrives later through the event loop, so the test has to wait for the
    // signal.
    QVERIFY(over.wait(10000));
    QCOMPARE(over.first().first().toString(), answer);
}

void TestZuBDemoServices::amounts_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("converted");
    // The rate from JPY to CNY is 0.048, and 1280 * 0.048 = 61.44.
    QTest::newRow("the shop's price") << "1280" << "JPY" << "CNY" << "61.44";
    QTest::newRow("dollars to yen") << "100" << "USD" << "JPY" << "15000";
    QTest::newRow("same currency") << "7" << "KRW" << "KRW" << "7";
    // The tool reports the service's fault as an amount of "0" and still sends its signal.
    QTest::newRow("unknown currency: fault") << "100" << "JPY" << "XXX" << "0";
}

void TestZuBDemoServices::amounts()
{
    QFETCH(QString, amount);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, converted);
    ZuBWebTransTool tool(config());
    QSignalSpy over(&tool, &ZuBWebTransTool::currencyOver);
    tool.currency(amount, from, to);
    // Unlike the translation, the conversion is finished when the call returns, so the signal is
    // counted without waiting.
    QCOMPARE(over.count(), 1);
    QCOMPARE(over.first().first().toString(), converted);
}

void TestZuBDemoServices::refusals_data()
{
    const QByteArray rate = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                            "<ConversionRate xmlns=\"http://tempuri.org/\"><FromCurrency>JPY</FromCurrency>"
                            "<ToCurrency>CNY</ToCurrency></ConversionRate></s:Body></s:Envelope>";
    QTest::addColumn<bool>("currency");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<QByteArray>("bodyHolds");
    // The quotes around the action must make no difference. The "<" after 0.048 makes sure that
    // the number ends there.
    QTest::newRow("quoted action") << true << soapRequest("\"http://tempuri.org/ConversionRate\"", rate)
                                   << QByteArray("HTTP/1.1 200 OK") << QByteArray("<ConversionRateResult>0.048<");
    // The body is the valid one, so the action alone causes the fault; the next row turns this
    // round.
    QTest::newRow("other action") << true << soapRequest("http://tempuri.org/Other", rate)
                                  << QByteArray("HTTP/1.1 500 ") << QByteArray("<faultcode>soap:Client</faultcode>");
    QTest::newRow("not SOAP") << true << soapRequest("http://tempuri.org/ConversionRate", "<x>")
                              << QByteArray("HTTP/1.1 500 ") << QByteArray("<faultstring>the request is not");
    QTest::newRow("GET of the service") << true << QByteArray("GET /CurrencyConvertor.asmx HTTP/1.0\r\n\r\n")
                                        << QByteArray("HTTP/1.1 405 ") << QByteArray();
    QTest::newRow("other path") << false << QByteArray("GET /other HTTP/1.0\r\n\r\n") << QByteArray("HTTP/1.1 404 ")
                                << QByteArray();
    QTest::newRow("no request line") << false << QByteArray("hello\r\n\r\n") << QByteArray("HTTP/1.1 400 ")
                                     << QByteArray();
    // There is no blank line to end the head, so the refusal has to come from its length and
    // cannot wait for the rest.
    QTest::newRow("head too long") << false
                                   << "GET /public/2.0/bmt/translate?q=" + QByteArray(20000, 'a') + " HTTP/1.0\r\n"
                                   << QByteArray("HTTP/1.1 400 ") << QByteArray();
    // The action is unknown too, which alone would give 500; the expected 400 shows that the size
    // is checked first.
    QTest::newRow("body too long") << true << soapRequest("x", QByteArray(2 * 1024 * 1024, 'a'))
                                   << QByteArray("HTTP/1.1 400 ") << QByteArray();
}

void TestZuBDemoServices::refusals()
{
    QFETCH(bool, currency);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, statusLine);
    QFETCH(QByteArray, bodyHolds);
    const QByteArray answer = exchange(currency ? m_currency->port() : m_words->port(), request);
    QVERIFY2(answer.startsWith(statusLine), answer.left(200).constData());
    QVERIFY2(answer.contains("\r\nConnection: close\r\n"), answer.left(200).constData());
    // Rows without an expected piece pass an empty one, which any answer contains, so for them
    // only the status line and the header count.
    QVERIFY2(answer.contains(bodyHolds), answer.constData());
}

QTEST_MAIN(TestZuBDemoServices)
#include "tst_zub_demoservices.moc"
