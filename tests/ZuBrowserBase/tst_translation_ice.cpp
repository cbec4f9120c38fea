/*
 * Exercises the Ice translation client and server against each other over loopback: which
 * transport a request takes, what the caller gets back when a call fails, which trace lines are
 * logged, and how often the servant consults its listener. A test fills a Script, hands it to a
 * TestTranslaterListener owned by the server side, and afterwards reads from that same Script what
 * was asked. Servers are started on port 0 and their real ports read back with boundPort, while
 * zutest::FreePort supplies ports meant to refuse connections. A client has to be initialised
 * before its words can reach a server. The servant tests at the end skip the network and call
 * transWord directly.
 */
#include "CertsWorkDir.h"
#include "FakeTranslaterServer.h"
#include "ServerTranslater.h"
#include "TestTranslaterListener.h"
#include "ZuTestLogCapture.h"
#include "ZuTestSupport.h"
#include "ZuTransClient.h"
#include "zServerTranslater.h"

#include <Ice/LocalException.h>
#include <QElapsedTimer>
#include <QtTest>

#include <memory>

using Script = TestTranslaterListener::Script;

// Qt Test runs the private slots in declaration order, and a slot ending in _data supplies the
// rows for the slot of the same name, which then runs once per row.
class TestTranslationIce : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void roundTrip_data();
    void roundTrip();
    void faults_data();
    void faults();
    void prefersSsl();
    void neverInitialisedReturnsItsInput();
    void withoutCertificatesNothingStarts();
    void busyPortIsReported();
    void servantAsksOncePerText_data();
    void servantAsksOncePerText();

private:
    // Held from initTestCase to cleanupTestCase, so that each test in between finds the
    // certificates both Ice sides need to start.
    std::unique_ptr<CertsWorkDir> m_work;
};

void TestTranslationIce::initTestCase()
{
    m_work = std::make_unique<CertsWorkDir>();
    // A failure here makes Qt Test skip the remaining tests, so a missing certificate folder shows
    // up once with its own error and not as a string of connection failures.
    QVERIFY2(m_work->isValid(), qPrintable(m_work->error()));
}

void TestTranslationIce::cleanupTestCase()
{
    m_work.reset();
}

void TestTranslationIce::roundTrip_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("expected");

    const QStringList words{"ケース", "送料無料", "中文", "", " World"};
    // The third and fourth words have no dictionary entry and come back as empty strings, not as
    // their originals. The leading space of " World" has to survive both ways.
    const QStringList expected{"手机壳", "包邮", "", "", " 世界"};
    QTest::newRow("ssl, tcp port closed") << "ssl" << words << expected;
    QTest::newRow("tcp, ssl port closed") << "tcp" << words << expected;
    QTest::newRow("empty request") << "ssl" << QStringList{} << QStringList{};
}

// The suite's client and server on loopback; the other port of the client points nowhere, so the
// answer proves the transport of the row.
void TestTranslationIce::roundTrip()
{
    QFETCH(QString, transport);
    QFETCH(QStringList, words);
    QFETCH(QStringList, expected);

    auto script = std::make_shared<Script>();
    script->dictionary = {{"ケース", "手机壳"}, {"送料無料", "包邮"}, {" World", " 世界"}};
    ServerTranslater server("127.0.0.1", 0, 0, 0, new TestTranslaterListener(script));
    QVERIFY(server.isServing());

    const long closed = zutest::FreePort();
    const long tcp = transport == "tcp" ? server.boundPort(TranslaterServer::Tcp) : closed;
    const long ssl = transport == "ssl" ? server.boundPort(TranslaterServer::Ssl) : closed;
    zubs::ZuTransClient client("127.0.0.1", tcp, server.boundPort(TranslaterServer::Udp), ssl, 5000);
    QVERIFY(client.Initialize("theTranslater"));

    QStringList translations;
    QVERIFY(client.TranslateWords(words, translations));
    QCOMPARE(translations, expected);
    // The listener sees each word, in request order, including the empty one and the one it cannot
    // translate: neither side filters the request.
    QCOMPARE(script->asked(), words);
}

void TestTranslationIce::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("exception"); // empty: no exception, a failed result
    // Matched as a prefix of the first trace line, so a row can leave the end of Ice's message
    // open, as the time-out row does.
    QTest::addColumn<QString>("logged");

    // A failed call names the server ({address}) and Ice's reason.
    QTest::newRow("server down") << "down" << "::Ice::ConnectionRefusedException"
                                 << "翻译服务器{address}调用失败：::Ice::ConnectionRefusedException: connection refused";
    QTest::newRow("late server") << "late" << "::Ice::InvocationTimeoutException"
                                 << "翻译服务器{address}调用失败：::Ice::InvocationTimeoutException: ";
    QTest::newRow("wrong length") << "short" << QString() << "trans_error_0";
}

void TestTranslationIce::faults()
{
    QFETCH(QString, fault);
    QFETCH(QString, exception);
    QFETCH(QString, logged);

    const int timeout = 300;
    auto script = std::make_shared<Script>();
    script->prefix = "译";
    script->delayMs = 20000; // far beyond the client's timeout
    std::unique_ptr<ServerTranslater> late;
    std::unique_ptr<FakeTranslaterServer> shortReplies;
    // Nobody listens on this port unless a branch below replaces it, which is all the "down" row
    // needs.
    long tcp = zutest::FreePort();
    if (fault == "late") {
        late = std::make_unique<ServerTranslater>("127.0.0.1", 0, 0, 0, new TestTranslaterListener(script));
        tcp = late->boundPort(TranslaterServer::Tcp);
    } else if (fault == "short") {
        shortReplies = std::make_unique<FakeTranslaterServer>(
            [](const zubs::zTransWordSeq &words, const Ice::Current &) {
                // Drops the last word, so three words sent give two back. The request must not be
                // empty, or end() - 1 would be invalid.
                return zubs::zTransWordSeq(words.begin(), words.end() - 1);
            });
        tcp = shortReplies->tcpPort();
    }

    zutest::ZuTestLogCapture log;
    const long ssl = zutest::FreePort();
    zubs::ZuTransClient client("127.0.0.1", tcp, tcp, ssl, timeout);
    // The ports are known only at run time, so the row carries a placeholder that is filled in
    // here.
    logged.replace(QStringLiteral("{address}"), QStringLiteral("127.0.0.1 (tcp %1, ssl %2)").arg(tcp).arg(ssl));
    QVERIFY(client.Initialize("theTranslater")); // never contacts the server

    const QStringList words{"Hello", "世界", "ケース"};
    QString thrown;
    // Filled beforehand so that the wrong-length row can prove the list is overwritten with the
    // input and not merely left alone.
    QStringList translations{"stale"};
    bool ok = true;
    QElapsedTimer timer;
    timer.start();
    try {
        ok = client.TranslateWords(words, translations);
    } catch (const Ice::LocalException &e) {
        thrown = QString::fromStdString(e.ice_id());
    }
    const qint64 elapsed = timer.elapsed();
    // Comes before the checks because a failing QCOMPARE returns from the function at once, which
    // would leave the delayed call held.
    script->release();

    QCOMPARE(thrown, exception);
    if (exception.isEmpty()) {
        QVERIFY(!ok);
        QCOMPARE(translations, words);
        QCOMPARE(client.TranslateWords(words), words);
    }
    const QStringList messages = log.messages(zulog::KindTrace);
    QVERIFY2(!messages.isEmpty() && messages.first().startsWith(logged), qPrintable(messages.join('\n')));
    // The limit is 5 * 300 = 1500 ms, far less than the listener's 20000 ms delay, so the call
    // must have ended by the client's own time-out.
    QVERIFY2(elapsed < 5 * timeout, qPrintable(QString::number(elapsed)));
}

// With both endpoints open the client talks SSL; the plain endpoint is only a fall-back.
void TestTranslationIce::prefersSsl()
{
    // Echoes the request, so the text returned is the same over either transport and only the
    // recorded call tells which one was used.
    FakeTranslaterServer server([](const zubs::zTransWordSeq &words, const Ice::Current &) {
        return words;
    });
    zubs::ZuTransClient client("127.0.0.1", server.tcpPort(), server.tcpPort(), server.sslPort(), 5000);
    QVERIFY(client.Initialize("theTranslater"));
    QCOMPARE(client.TranslateWords({"Hello"}), QStringList{"Hello"});
    QCOMPARE(server.calls().size(), 1);
    QVERIFY(server.calls().at(0).secure);
}

void TestTranslationIce::neverInitialisedReturnsItsInput()
{
    zubs::ZuTransClient client("127.0.0.1", 1, 1, 1, 0);
    const QStringList words{"Hello", "世界"};
    QCOMPARE(client.TranslateWords(words), words);
    QStringList translations;
    // Both overloads hand the input back, but only this one also tells the caller, through its
    // result, that nothing was translated.
    QVERIFY(!client.TranslateWords(words, translations));
    QCOMPARE(translations, words);
}

void TestTranslationIce::withoutCertificatesNothingStarts()
{
    CertsWorkDir empty(false);
    QVERIFY(empty.isValid());
    zutest::ZuTestLogCapture log;

    {
        zubs::ZuTransClient client("127.0.0.1", 10005, 10005, 10006, 1000);
        QVERIFY(!client.Initialize("theTranslater"));
        QCOMPARE(client.TranslateWords({"Hello"}), QStringList{"Hello"});
    }
    auto script = std::make_shared<Script>();
    {
        ServerTranslater server("127.0.0.1", 0, 0, 0, new TestTranslaterListener(script));
        QVERIFY(!server.isServing());
        QCOMPARE(server.boundPort(TranslaterServer::Tcp), 0L);
    }
    // The inner scope has destroyed the server by now. A count of 1 means only the local pointer
    // is left, so a failed start does not leak the listener it was given.
    QCOMPARE(script.use_count(), 1L); // the listener went with the servant

    const QList<QString> messages = log.messages(zulog::KindTrace);
    // One line comes from the client and three from the server. The TranslateWords call on the
    // uninitialised client adds none.
    QCOMPARE(messages.size(), 4);
    // Ice's reason and the folder it looked in, not only the exception's name.
    QVERIFY2(messages.at(0).startsWith("ice客户端初始化异常::Ice::PluginInitializationException: "), qPrintable(messages.at(0)));
    QVERIFY2(messages.at(0).contains("IceSSL"), qPrintable(messages.at(0)));
    QVERIFY2(messages.at(0).endsWith(QStringLiteral("（证书目录 %1）").arg(QDir::current().absoluteFilePath("certs"))),
             qPrintable(messages.at(0)));
    QCOMPARE(messages.at(1), QStringLiteral("ice服务器异常"));
    QVERIFY(messages.at(2).startsWith("ice服务器初始化异常::Ice::"));
    QCOMPARE(messages.at(3), QStringLiteral("tanslate_server_error"));
}

// A set-up that fails after the communicator was made reports it and leaves no server behind.
void TestTranslationIce::busyPortIsReported()
{
    auto script = std::make_shared<Script>();
    script->prefix = "译";
    ServerTranslater first("127.0.0.1", 0, 0, 0, new TestTranslaterListener(script));
    QVERIFY(first.isServing());
    const long port = first.boundPort(TranslaterServer::Tcp);

    zutest::ZuTestLogCapture log;
    {
        // Asks for the TCP port that the first server still holds, so binding fails although the
        // certificates are fine.
        ServerTranslater second("127.0.0.1", port, 0, 0, new TestTranslaterListener(script));
        QVERIFY(!second.isServing());
    }
    QCOMPARE(log.messages(zulog::KindTrace),
             QList<QString>({"ice服务器异常", "ice服务器初始化异常::Ice::SocketException",
                             "tanslate_server_error"}));

    // The failed second server must not have disturbed the first. With the SSL port closed, the
    // answer can only come over the contested TCP port.
    zubs::ZuTransClient client("127.0.0.1", port, port, zutest::FreePort(), 5000);
    QVERIFY(client.Initialize("theTranslater"));
    QCOMPARE(client.TranslateWords({"Hello"}), QStringList{"译Hello"});
}

void TestTranslationIce::servantAsksOncePerText_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("failOnce");
    QTest::addColumn<QStringList>("writeNothing");
    QTest::addColumn<QStringList>("expected");
    // Counts calls to the listener, not distinct texts.
    QTest::addColumn<int>("asked");

    QTest::newRow("empty request") << QStringList{} << QStringList{} << QStringList{}
                                   << QStringList{} << 0;
    QTest::newRow("same text three times") << QStringList{"a", "a", "a"} << QStringList{}
                                           << QStringList{} << QStringList{"A", "A", "A"} << 1;
    // The first "a" fails, "b" succeeds and the second "a" is asked again and succeeds, which
    // makes 3 calls. The late success also fills position 0, because both positions share one
    // answer.
    QTest::newRow("failed text asked again") << QStringList{"a", "b", "a"} << QStringList{"a"}
                                             << QStringList{} << QStringList{"A", "B", "A"} << 3;
    // A failure is not remembered: "x" fails, "y" fails and "x" is tried again, so 3 calls are
    // made for two distinct texts.
    QTest::newRow("no translation at all") << QStringList{"x", "y", "x"} << QStringList{}
                                           << QStringList{} << QStringList{"", "", ""} << 3;
    // An answer that succeeds without writing anything counts as answered and gives an empty text,
    // unlike a failure.
    QTest::newRow("answer without writing is empty")
        << QStringList{"a", "w"} << QStringList{} << QStringList{"w"} << QStringList{"A", ""} << 2;
}

void TestTranslationIce::servantAsksOncePerText()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, failOnce);
    QFETCH(QStringList, writeNothing);
    QFETCH(QStringList, expected);
    QFETCH(int, asked);

    auto script = std::make_shared<Script>();
    script->dictionary = {{"a", "A"}, {"b", "B"}};
    script->failOnce = QSet<QString>(failOnce.begin(), failOnce.end());
    script->writeNothing = QSet<QString>(writeNothing.begin(), writeNothing.end());
    const zServerTranslaterPtr servant = new zServerTranslater(new TestTranslaterListener(script));

    zubs::zTransWordSeq request;
    // Each position gets its own object even for a repeated text, so any sharing found in the
    // reply was made by the servant.
    for (const QString &word : words)
        request.push_back(new zubs::zTransWord(word.toStdString()));
    const zubs::zTransWordSeq reply = servant->transWord(request, Ice::emptyCurrent);

    QCOMPARE(int(reply.size()), words.size());
    for (int i = 0; i < words.size(); ++i) {
        QCOMPARE(QString::fromStdString(reply[i]->text), expected.at(i));
        // For "a", "b", "a" the last position gives first = 0, so replies 2 and 0 must be the same
        // object. A text that occurs once is compared with itself.
        const int first = words.indexOf(words.at(i));
        QCOMPARE(reply[i].get(), reply[first].get()); // repeated texts share one answer
    }
    QCOMPARE(script->askedCount(), asked);
}

// Provides a main with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestTranslationIce)
#include "tst_translation_ice.moc"
