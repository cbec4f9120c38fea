// Words per second through ClientTranslater (ten workers, each with its own Ice client) and the
// suite's ServerTranslater on 127.0.0.1 over SSL, beside the same words sent by one plain loop of
// transWord calls in batches of the same size on one proxy. A third run repeats the client's job,
// now answered from the word cache.
#include "ClientTranslater.h"
#include "IceSslSetup.h"
#include "ServerTranslater.h"
#include "ZuTestCerts.h"

#include <zubs.h>

#include <Ice/Ice.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

class MarkingListener : public ServerTranslaterListener
{
public:
    bool TranslateWord(const QString &text, QString &translation) override
    {
        translation = QLatin1Char('~') + text;
        return true;
    }
};

class BenchTranslater : public ClientTranslater
{
public:
    ~BenchTranslater() override { end(); }
};

double wordsPerSecond(int words, qint64 ns)
{
    return ns > 0 ? words * 1e9 / double(ns) : 0.0;
}

// One job through the client; returns the nanoseconds until its answer.
qint64 clientRun(BenchTranslater &client, const QStringList &words, double *share)
{
    QEventLoop loop;
    const auto connection = QObject::connect(
        &client, &ClientTranslater::sentencesTransOK, &loop,
        [&](QUuid, long, QStringList, double transPercent) {
            *share = transPercent;
            loop.quit();
        });
    QElapsedTimer timer;
    timer.start();
    client.translateSentences(QUuid::createUuid(), 1, words);
    loop.exec();
    const qint64 ns = timer.nsecsElapsed();
    QObject::disconnect(connection);
    return ns;
}

// The same words in batches on one plain proxy, one call after the other.
qint64 plainLoop(long tcpPort, long sslPort, const QStringList &words)
{
    zubs::IceSslSetup::registerPlugin();
    Ice::InitializationData data;
    data.properties = Ice::createProperties();
    zubs::IceSslSetup::setProperties(data.properties, "c");
    Ice::CommunicatorHolder ice(data);
    const std::string text = "theTranslater:tcp -h 127.0.0.1 -p " + std::to_string(tcpPort)
                             + ":ssl -h 127.0.0.1 -p " + std::to_string(sslPort);
    const zubs::zTranslaterPrx proxy = zubs::zTranslaterPrx::uncheckedCast(
        ice->stringToProxy(text)->ice_preferSecure(true)->ice_timeout(10000)->ice_invocationTimeout(10000));
    proxy->ice_ping(); // the connection is made outside the measurement, as the client's are warm

    QElapsedTimer timer;
    timer.start();
    for (int first = 0; first < words.size(); first += ClientTranslater::BatchSize) {
        zubs::zTransWordSeq batch;
        for (const QString &word : words.mid(first, ClientTranslater::BatchSize))
            batch.push_back(new zubs::zTransWord(word.toStdString()));
        const zubs::zTransWordSeq reply = proxy->transWord(batch);
        QStringList answers;
        for (const zubs::zTransWordPtr &answer : reply)
            answers.append(QString::fromStdString(answer->text));
    }
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTextStream out(stdout);

    QTemporaryDir work;
    QString error;
    if (!work.isValid() || !zutest::MakeTestCerts(work.filePath("certs"), &error)) {
        out << "cannot make certificates: " << error << Qt::endl;
        return 1;
    }
    QDir::setCurrent(work.path());
    qputenv("ZU_LOG_DIR", work.filePath("log").toLocal8Bit());

    ServerTranslater server("127.0.0.1", 0, 0, 0, new MarkingListener);
    if (!server.isServing()) {
        out << "the translation server did not start" << Qt::endl;
        return 1;
    }
    const long tcp = server.boundPort(TranslaterServer::Tcp);
    const long ssl = server.boundPort(TranslaterServer::Ssl);

    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(QStringLiteral("word%1").arg(i));

    double share = 0;
    double cachedShare = 0;
    qint64 clientNs = 0;
    qint64 cachedNs = 0;
    {
        BenchTranslater client;
        client.init("127.0.0.1", tcp, tcp, ssl, 10000);
        clientRun(client, {QStringLiteral("warmUp")}, &share); // connects the first worker
        clientNs = clientRun(client, words, &share);
        cachedNs = clientRun(client, words, &cachedShare);
    }
    const qint64 plainNs = plainLoop(tcp, ssl, words);

    const double plain = wordsPerSecond(count, plainNs);
    const double viaClient = wordsPerSecond(count, clientNs);
    out << "words: " << count << ", batches of " << ClientTranslater::BatchSize
        << ", loopback over SSL" << Qt::endl;
    out << QString::asprintf("plain transWord loop, one proxy      %12.0f words/s", plain) << Qt::endl;
    out << QString::asprintf("ClientTranslater, %2d workers         %12.0f words/s  (%.2fx plain, translated %.0f%%)",
                             ClientTranslater::WorkerCount, viaClient, plain > 0 ? viaClient / plain : 0.0,
                             share * 100)
        << Qt::endl;
    out << QString::asprintf("ClientTranslater, answered from cache %12.0f words/s  (translated %.0f%%)",
                             wordsPerSecond(count, cachedNs), cachedShare * 100)
        << Qt::endl;
    return 0;
}
