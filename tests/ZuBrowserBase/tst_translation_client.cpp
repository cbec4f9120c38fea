#include "CertsWorkDir.h"
#include "ClientTranslater.h"
#include "FakeTranslaterServer.h"
#include "ServerTranslater.h"
#include "TestTranslaterListener.h"
#include "TransWordCache.h"
#include "ZuTestLogCapture.h"
#include "ZuTestSupport.h"
#include "zServerTranslater.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <QtTest>

#include <limits>
#include <memory>

using Script = TestTranslaterListener::Script;

namespace {

// The translation client is a process-wide singleton in the browser; tests make their own.
class TestTranslater : public ClientTranslater
{
public:
    TestTranslater() = default;
    ~TestTranslater() override { end(); }
};

struct Answer
{
    QUuid transID;
    long sentencesID;
    QStringList sentences;
    double transPercent;
};

struct Failure
{
    QUuid transID;
    long sentencesID;
    QString reason;
};

// Holds every call that comes in until count calls have come in (or holdMs has passed), then lets
// all through. A worker makes one call at a time, so the first count calls come from count workers
// busy at once, however fast or slow the client hands batches out.
class CallGate
{
public:
    CallGate(int count, int holdMs)
        : m_count(count)
        , m_holdMs(holdMs)
    {
    }

    void pass()
    {
        QMutexLocker locker(&m_mutex);
        if (++m_arrived >= m_count)
            m_allIn.wakeAll();
        const QDeadlineTimer deadline(m_holdMs);
        while (m_arrived < m_count && m_allIn.wait(&m_mutex, deadline)) {
        }
    }

private:
    const int m_count;
    const int m_holdMs;
    QMutex m_mutex;
    QWaitCondition m_allIn;
    int m_arrived = 0;
};

} // namespace

class TestTranslationClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void endToEnd_data();
    void endToEnd();
    void batching_data();
    void batching();
    void noTranslatablePieceNoAnswer();
    void secondInitChangesNothing();
    void faults_data();
    void faults();
    void endReportsWhatCameBack();

private:
    std::unique_ptr<TestTranslater> startClient(long tcp, long ssl, int timeout);

    std::unique_ptr<CertsWorkDir> m_work;
    QList<Answer> m_answers;
    QList<Failure> m_failures;
};

void TestTranslationClient::initTestCase()
{
    m_work = std::make_unique<CertsWorkDir>();
    QVERIFY2(m_work->isValid(), qPrintable(m_work->error()));
}

void TestTranslationClient::cleanupTestCase()
{
    m_work.reset();
}

void TestTranslationClient::init()
{
    m_answers.clear();
    m_failures.clear();
}

std::unique_ptr<TestTranslater> TestTranslationClient::startClient(long tcp, long ssl, int timeout)
{
    auto client = std::make_unique<TestTranslater>();
    connect(client.get(), &ClientTranslater::sentencesTransOK, this,
            [this](QUuid transID, long sentencesID, QStringList sentences, double transPercent) {
                QCOMPARE(QThread::currentThread(), thread()); // delivered queued
                m_answers.append({transID, sentencesID, sentences, transPercent});
            });
    connect(client.get(), &ClientTranslater::sentencesTransFailed, this,
            [this](QUuid transID, long sentencesID, QString reason) {
                QCOMPARE(QThread::currentThread(), thread()); // delivered queued
                m_failures.append({transID, sentencesID, reason});
            });
    client->init("127.0.0.1", tcp, tcp, ssl, timeout);
    return client;
}

void TestTranslationClient::endToEnd_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QStringList>("sentences");
    QTest::addColumn<QStringList>("expected");

    // Each row has its own pieces: the word cache lives as long as the process.
    QTest::newRow("tcp") << "tcp"
                         << QStringList{"iPhone8ケース", "送料無料！", "2,980円", "", "中文句子"}
                         << QStringList{"苹果8手机壳", "包邮！", "2,980日元", "", "中文句子"};
    QTest::newRow("ssl") << "ssl"
                         << QStringList{"Galaxyカバー", "在庫あり。", "1,500ドル", "", "简体字"}
                         << QStringList{"三星保护套", "有货。", "1,500美元", "", "简体字"};
}

// The suite's client and server over loopback: the client's other port points nowhere. Four of the
// five pieces sent have a translation; the fifth is not cached and is asked again next time.
void TestTranslationClient::endToEnd()
{
    QFETCH(QString, transport);
    QFETCH(QStringList, sentences);
    QFETCH(QStringList, expected);

    auto script = std::make_shared<Script>();
    script->dictionary = {{"iPhone8", "苹果8"}, {"ケース", "手机壳"}, {"送料無料", "包邮"},
                          {"円", "日元"}, {"Galaxy", "三星"}, {"カバー", "保护套"},
                          {"在庫あり", "有货"}, {"ドル", "美元"}};
    ServerTranslater server("127.0.0.1", 0, 0, 0, new TestTranslaterListener(script));
    QVERIFY(server.isServing());
    const long closed = zutest::FreePort();
    auto client = startClient(transport == "tcp" ? server.boundPort(TranslaterServer::Tcp) : closed,
                              transport == "ssl" ? server.boundPort(TranslaterServer::Ssl) : closed,
                              5000);

    const QUuid first = QUuid::createUuid();
    const long viewId = std::numeric_limits<long>::max() - 5;
    client->translateSentences(first, viewId, sentences);
    QTRY_COMPARE_WITH_TIMEOUT(m_answers.size(), 1, 30000);
    QCOMPARE(m_answers.at(0).transID, first);
    QCOMPARE(m_answers.at(0).sentencesID, viewId);
    QCOMPARE(m_answers.at(0).sentences, expected);
    QCOMPARE(m_answers.at(0).transPercent, 0.8);
    QCOMPARE(script->askedCount(), 5);

    const QUuid second = QUuid::createUuid();
    client->translateSentences(second, 7, sentences);
    QTRY_COMPARE_WITH_TIMEOUT(m_answers.size(), 2, 30000);
    QCOMPARE(m_answers.at(1).transID, second);
    QCOMPARE(m_answers.at(1).sentencesID, 7L);
    QCOMPARE(m_answers.at(1).sentences, expected);
    QCOMPARE(m_answers.at(1).transPercent, 0.8);
    QCOMPARE(script->asked().mid(5), QStringList{sentences.last()});
}

void TestTranslationClient::batching_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("perSentence"); // translatable pieces of each sentence
    QTest::addColumn<QList<int>>("batches"); // sorted sizes
    QTest::addColumn<int>("connections");

    QTest::newRow("600") << 600 << 1 << QList<int>{100, 250, 250} << 3;
    const QList<int> full = QVector<int>(40, 250).toList();
    QTest::newRow("10000") << 10000 << 1 << full << 10;
    // Batches end inside sentences: a sentence is whole again only once all its pieces are back.
    QTest::newRow("3000 in sentences of 3") << 3000 << 3 << full.mid(0, 12) << 10;
}

// Batches go out to idle workers, each over its own connection; a second job of the same words
// sends none of them.
void TestTranslationClient::batching()
{
    QFETCH(int, words);
    QFETCH(int, perSentence);
    QFETCH(QList<int>, batches);
    QFETCH(int, connections);

    auto script = std::make_shared<Script>();
    script->prefix = "译";
    const zServerTranslaterPtr servant = new zServerTranslater(new TestTranslaterListener(script));
    // No answer before as many calls are out as there are connections to see (a client that
    // cannot have that many out fails the count after 20 s, well within its 30 s call time-out).
    CallGate gate(connections, 20000);
    FakeTranslaterServer server([servant, &gate](const zubs::zTransWordSeq &request, const Ice::Current &current) {
        gate.pass();
        return servant->transWord(request, current);
    });
    auto client = startClient(server.tcpPort(), zutest::FreePort(), 30000);

    QStringList sentences;
    QStringList expected;
    for (int i = 0; i < words / perSentence; ++i) {
        QStringList pieces;
        QStringList translated;
        for (int j = 0; j < perSentence; ++j) {
            // "a, b, c": the commas are pieces of their own, and the words after them keep their space.
            const QString word = QStringLiteral("%1batch%2word%3").arg(j ? " " : "").arg(words).arg(i * perSentence + j);
            pieces.append(word);
            translated.append("译" + word);
        }
        sentences.append(pieces.join(','));
        expected.append(translated.join(','));
    }
    client->translateSentences(QUuid::createUuid(), 1, sentences);
    QTRY_COMPARE_WITH_TIMEOUT(m_answers.size(), 1, 30000);
    QCOMPARE(m_answers.at(0).sentences, expected);
    QCOMPARE(m_answers.at(0).transPercent, 1.0);

    QList<int> sizes;
    QSet<QString> links;
    for (const FakeTranslaterServer::Call &call : server.calls()) {
        sizes.append(call.size);
        links.insert(call.connection);
    }
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, batches);
    QCOMPARE(links.size(), connections);
    QCOMPARE(script->askedCount(), words);

    server.clearCalls();
    client->translateSentences(QUuid::createUuid(), 2, sentences);
    QTRY_COMPARE_WITH_TIMEOUT(m_answers.size(), 2, 30000);
    QCOMPARE(m_answers.at(1).sentences, expected);
    QCOMPARE(m_answers.at(1).transPercent, 1.0);
    for (const FakeTranslaterServer::Call &call : server.calls())
        QCOMPARE(call.size, 0);
    QCOMPARE(script->askedCount(), words);
}

void TestTranslationClient::noTranslatablePieceNoAnswer()
{
    zutest::ZuTestLogCapture log;
    auto client = startClient(zutest::FreePort(), zutest::FreePort(), 1000);
    client->translateSentences(QUuid::createUuid(), 1, {"123", "！？", "", "4 5", "#&!*!&#"});
    QTRY_VERIFY_WITH_TIMEOUT(!log.messages(zulog::KindInfo).isEmpty(), 30000);
    QVERIFY(log.messages(zulog::KindInfo).at(0).startsWith("翻译完毕：0:"));
    QCoreApplication::processEvents(); // an answer would be queued by now
    QVERIFY(m_answers.isEmpty());
}

// The client is set up once: a later init (here naming a closed port) neither replaces the
// workers nor restarts the thread.
void TestTranslationClient::secondInitChangesNothing()
{
    auto script = std::make_shared<Script>();
    script->prefix = "译";
    ServerTranslater server("127.0.0.1", 0, 0, 0, new TestTranslaterListener(script));
    QVERIFY(server.isServing());
    auto client = startClient(server.boundPort(TranslaterServer::Tcp), server.boundPort(TranslaterServer::Ssl), 5000);
    const long closed = zutest::FreePort();
    client->init("127.0.0.1", closed, closed, closed, 100);
    client->translateSentences(QUuid::createUuid(), 3, {"onceonly"});
    QTRY_COMPARE(m_answers.size(), 1);
    QCOMPARE(m_answers.at(0).sentences, QStringList{"译onceonly"});
}

void TestTranslationClient::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("failure"); // the reason given for a job that reached no server
    QTest::newRow("server down") << "down" << "翻译服务器127.0.0.1:{ssl}没有回答（连接被拒绝）";
    QTest::newRow("late server") << "late" << "翻译服务器127.0.0.1:{ssl}没有回答（超时）";
    QTest::newRow("wrong length") << "short" << QString();
}

// A batch that fails (9 failed calls, or a reply of the wrong length) comes back untranslated,
// uncounted and uncached, and ending the client under the fault returns promptly.
void TestTranslationClient::faults()
{
    QFETCH(QString, fault);
    QFETCH(QString, failure);
    const int timeout = 200;

    auto lateScript = std::make_shared<Script>();
    lateScript->prefix = "译";
    lateScript->delayMs = 30000;
    std::unique_ptr<ServerTranslater> late;
    std::unique_ptr<FakeTranslaterServer> shortReplies;
    long tcp = zutest::FreePort();
    long ssl = zutest::FreePort();
    if (fault == "late") {
        late = std::make_unique<ServerTranslater>("127.0.0.1", 0, 0, 0,
                                                  new TestTranslaterListener(lateScript));
        tcp = late->boundPort(TranslaterServer::Tcp);
        ssl = late->boundPort(TranslaterServer::Ssl);
    } else if (fault == "short") {
        shortReplies = std::make_unique<FakeTranslaterServer>(
            [](const zubs::zTransWordSeq &words, const Ice::Current &) {
                return zubs::zTransWordSeq(words.begin(), words.end() - 1);
            });
        tcp = shortReplies->tcpPort();
    }

    zutest::ZuTestLogCapture log;
    const QString address = QStringLiteral("127.0.0.1 (tcp %1, ssl %2)").arg(tcp).arg(ssl);
    const QString refused = QStringLiteral("翻译服务器%1调用失败：::Ice::ConnectionRefusedException").arg(address);
    auto refusals = [&log, &refused] {
        return log.messages(zulog::KindTrace).filter(refused).size();
    };
    auto client = startClient(tcp, ssl, timeout);
    const QStringList sentences{fault + "alpha", fault + " beta gamma！"};
    const QUuid job = QUuid::createUuid();
    client->translateSentences(job, 1, sentences);
    QTRY_COMPARE_WITH_TIMEOUT(m_answers.size(), 1, 30000);
    QCOMPARE(m_answers.at(0).sentences, sentences);
    QCOMPARE(m_answers.at(0).transPercent, 0.0);
    if (fault == "down")
        QCOMPARE(refusals(), 9);
    else if (fault == "late")
        QTRY_COMPARE_WITH_TIMEOUT(lateScript->askedCount(), 9, 30000);
    else
        QCOMPARE(shortReplies->calls().size(), 1);

    // A job that reached no server is logged as failed, naming the server; one it reached
    // (with a reply of the wrong length) as finished.
    auto jobLines = [&log] {
        QStringList lines;
        for (const zutest::ZuTestLogCapture::Entry &entry : log.entries()) {
            if (entry.message.startsWith(QStringLiteral("翻译完毕")) || entry.message.startsWith(QStringLiteral("翻译失败")))
                lines << entry.message;
        }
        return lines;
    };
    QTRY_COMPARE_WITH_TIMEOUT(jobLines().size(), 1, 30000);
    const QString jobLine = jobLines().first();
    if (fault == "short")
        QVERIFY2(jobLine.startsWith(QStringLiteral("翻译完毕：2:")), qPrintable(jobLine));
    else
        QVERIFY2(jobLine.startsWith(QStringLiteral("翻译失败：翻译服务器%1没有回答，2段原文未翻译：::Ice::").arg(address)),
                 qPrintable(jobLine));
    // Such a job is also told to the receivers, after its answer, with a reason a user can read.
    QCoreApplication::sendPostedEvents(); // the line is written after the signals
    if (failure.isEmpty()) {
        QCOMPARE(m_failures.size(), 0);
    } else {
        QCOMPARE(m_failures.size(), 1);
        QCOMPARE(m_failures.at(0).transID, job);
        QCOMPARE(m_failures.at(0).sentencesID, 1L);
        QCOMPARE(m_failures.at(0).reason, QString(failure).replace(QStringLiteral("{ssl}"), QString::number(ssl)));
    }

    // End while the next job is under way.
    client->translateSentences(QUuid::createUuid(), 2, {fault + "delta"});
    if (fault == "down")
        QTRY_VERIFY_WITH_TIMEOUT(refusals() > 9, 30000);
    else if (fault == "late")
        QTRY_VERIFY_WITH_TIMEOUT(lateScript->askedCount() > 9, 30000);
    QElapsedTimer timer;
    timer.start();
    client->end();
    // Far below the late server's 30 s: the calls in flight were broken off.
    QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
    lateScript->release();

    // Nothing of the failed job was cached: a working server is asked for every piece.
    auto script = std::make_shared<Script>();
    script->prefix = "译";
    ServerTranslater good("127.0.0.1", 0, 0, 0, new TestTranslaterListener(script));
    auto second = startClient(good.boundPort(TranslaterServer::Tcp),
                              good.boundPort(TranslaterServer::Ssl), 5000);
    // The ended client may have reported its last job on the way out: deliver that first.
    QCoreApplication::sendPostedEvents();
    m_answers.clear();
    m_failures.clear();
    second->translateSentences(QUuid::createUuid(), 3, sentences);
    QTRY_COMPARE_WITH_TIMEOUT(m_answers.size(), 1, 30000);
    QCOMPARE(m_answers.at(0).sentences,
             QStringList({"译" + fault + "alpha", "译" + fault + " beta gamma！"}));
    QCOMPARE(m_answers.at(0).transPercent, 1.0);
    QCOMPARE(script->asked(), QStringList({fault + "alpha", fault + " beta gamma"}));
}

// Ended while waiting for its second batch, the client reports the job with the first batch.
void TestTranslationClient::endReportsWhatCameBack()
{
    QStringList sentences;
    for (int i = 0; i < 2 * ClientTranslater::BatchSize; ++i)
        sentences.append(QStringLiteral("hold%1x").arg(i));
    auto script = std::make_shared<Script>();
    script->prefix = "译";
    script->blockOn = sentences.at(ClientTranslater::BatchSize);
    ServerTranslater server("127.0.0.1", 0, 0, 0, new TestTranslaterListener(script));
    auto client = startClient(server.boundPort(TranslaterServer::Tcp),
                              server.boundPort(TranslaterServer::Ssl), 60000);

    client->translateSentences(QUuid::createUuid(), 5, sentences);
    // The first batch has come back once its answers are in the process-wide cache, and the
    // second is held by the server.
    const QStringList firstBatch = sentences.mid(0, ClientTranslater::BatchSize);
    QTRY_VERIFY_WITH_TIMEOUT(!TransWordCache::instance().lookup(firstBatch).contains(QString()), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(script->asked().contains(sentences.at(ClientTranslater::BatchSize)), 30000);
    QElapsedTimer timer;
    timer.start();
    client->end();
    // Far below the call's time-out of 60 s: the call in flight was broken off.
    QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
    script->release();

    QTRY_COMPARE_WITH_TIMEOUT(m_answers.size(), 1, 30000);
    const Answer &answer = m_answers.at(0);
    QCOMPARE(answer.sentencesID, 5L);
    QCOMPARE(answer.sentences.size(), sentences.size());
    for (int i = 0; i < sentences.size(); ++i) {
        const bool firstBatch = i < ClientTranslater::BatchSize;
        QCOMPARE(answer.sentences.at(i), firstBatch ? "译" + sentences.at(i) : sentences.at(i));
    }
    QCOMPARE(answer.transPercent, 1.0);
}

QTEST_GUILESS_MAIN(TestTranslationClient)
#include "tst_translation_client.moc"
