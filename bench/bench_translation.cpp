// Words through ClientTranslater (ten workers, each with its own Ice client) beside the same words
// sent by one bare loop of transWord calls in batches of the same size on one proxy, and by ten
// such loops at once (the ceiling of ten calls in flight), all over SSL
// on 127.0.0.1 to a server in a process of its own that takes a set time per call (5 ms by
// default, as a remote server would) and marks each word. Rounds turn which contender goes first;
// each round sends words none has sent before, so the client's word cache answers none.
// Prints seconds (min, median, max), words per second of the medians, the ratio of the medians
// and of each round, the CPU time of this process per run (the server's is not in it), the load
// average, and one more client run of words it has translated before (answered from its cache).
//   bench_translation [words, default 100000] [rounds, default 5] [ms per call, default 5]
#include "ClientTranslater.h"
#include "IceSslSetup.h"
#include "TranslaterServer.h"
#include "ZuBenchSamples.h"
#include "ZuTestCerts.h"

#include <zubs.h>

#include <Ice/Ice.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Answers each word with "~" and the word, after a pause of the set length per call.
class SlowTranslater : public zubs::zTranslater
{
public:
    explicit SlowTranslater(int delayMs)
        : m_delayMs(delayMs)
    {
    }

    zubs::zTransWordSeq transWord(const zubs::zTransWordSeq &words, const Ice::Current &) override
    {
        QThread::msleep(m_delayMs);
        zubs::zTransWordSeq answers;
        answers.reserve(words.size());
        for (const zubs::zTransWordPtr &word : words)
            answers.push_back(new zubs::zTransWord(word ? "~" + word->text : std::string()));
        return answers;
    }

private:
    const int m_delayMs;
};

// The server process: serves until its standard input closes. Prints "tcp=<port> ssl=<port>".
int Serve(int delayMs)
{
    TranslaterServer server("127.0.0.1", 0, 0, 0);
    if (!server.Start(new SlowTranslater(delayMs)))
        return 1;
    std::printf("tcp=%ld ssl=%ld\n", server.boundPort(TranslaterServer::Tcp), server.boundPort(TranslaterServer::Ssl));
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    return 0;
}

class BenchTranslater : public ClientTranslater
{
public:
    ~BenchTranslater() override { end(); }
};

struct Run
{
    double seconds = 0;
    double cpu = 0;
    int answered = 0;
};

// One job through the client, from the request to its answer.
Run ClientRun(BenchTranslater &client, const QStringList &words)
{
    Run run;
    QEventLoop loop;
    QStringList answer;
    const auto connection = QObject::connect(&client, &ClientTranslater::sentencesTransOK, &loop,
                                             [&](QUuid, long, QStringList sentences, double) {
                                                 answer = sentences;
                                                 loop.quit();
                                             });
    const double cpu = zubench::ProcessCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    client.translateSentences(QUuid::createUuid(), 1, words);
    loop.exec();
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.cpu = zubench::ProcessCpuSeconds() - cpu;
    QObject::disconnect(connection);
    for (int i = 0; i < answer.size() && i < words.size(); ++i)
        run.answered += answer.at(i) == QLatin1Char('~') + words.at(i);
    return run;
}

// The bare reference: one proxy, the batches one after the other.
class BareLoop
{
public:
    BareLoop(long tcpPort, long sslPort)
    {
        Ice::InitializationData data;
        data.properties = Ice::createProperties();
        zubs::IceSslSetup::setProperties(data.properties, "c");
        m_ice = Ice::initialize(data);
        const std::string text = "theTranslater:tcp -h 127.0.0.1 -p " + std::to_string(tcpPort)
                                 + ":ssl -h 127.0.0.1 -p " + std::to_string(sslPort);
        m_proxy = zubs::zTranslaterPrx::uncheckedCast(
            m_ice->stringToProxy(text)->ice_preferSecure(true)->ice_timeout(10000)->ice_invocationTimeout(10000));
        m_proxy->ice_ping(); // connected before the first measurement, as the client's workers are
    }
    ~BareLoop() { m_ice->destroy(); }

    // The answers are taken as text, as the client takes them, and checked after the clock.
    Run Translate(const QStringList &words)
    {
        Run run;
        QStringList answers;
        answers.reserve(words.size());
        const double cpu = zubench::ProcessCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        for (int first = 0; first < words.size(); first += ClientTranslater::BatchSize) {
            zubs::zTransWordSeq batch;
            for (int i = first; i < words.size() && i < first + ClientTranslater::BatchSize; ++i)
                batch.push_back(new zubs::zTransWord(words.at(i).toStdString()));
            const zubs::zTransWordSeq reply = m_proxy->transWord(batch);
            for (const zubs::zTransWordPtr &answer : reply)
                answers.append(QString::fromStdString(answer->text));
        }
        run.seconds = timer.nsecsElapsed() / 1e9;
        run.cpu = zubench::ProcessCpuSeconds() - cpu;
        for (int i = 0; i < answers.size() && i < words.size(); ++i)
            run.answered += answers.at(i) == QLatin1Char('~') + words.at(i);
        return run;
    }

private:
    Ice::CommunicatorPtr m_ice;
    zubs::zTranslaterPrx m_proxy;
};

// The ceiling of ten calls in flight: ten bare loops at once, each on its own proxy and
// communicator, each sending every tenth batch.
class ParallelBareLoops
{
public:
    ParallelBareLoops(int loops, long tcpPort, long sslPort)
    {
        for (int i = 0; i < loops; ++i)
            m_loops.push_back(std::make_unique<BareLoop>(tcpPort, sslPort));
    }

    Run Translate(const QStringList &words)
    {
        const int loops = int(m_loops.size());
        QVector<QStringList> shares(loops);
        for (int first = 0, batch = 0; first < words.size(); first += ClientTranslater::BatchSize, ++batch)
            shares[batch % loops] += words.mid(first, ClientTranslater::BatchSize);
        QVector<Run> runs(loops);
        std::vector<std::unique_ptr<QThread>> threads;
        const double cpu = zubench::ProcessCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < loops; ++i) {
            threads.emplace_back(QThread::create([&, i] { runs[i] = m_loops[std::size_t(i)]->Translate(shares.at(i)); }));
            threads.back()->start();
        }
        for (const auto &thread : threads)
            thread->wait();
        Run run;
        run.seconds = timer.nsecsElapsed() / 1e9;
        run.cpu = zubench::ProcessCpuSeconds() - cpu;
        for (const Run &part : runs)
            run.answered += part.answered;
        return run;
    }

private:
    std::vector<std::unique_ptr<BareLoop>> m_loops;
};

QStringList Words(int count, int round)
{
    QStringList words;
    words.reserve(count);
    for (int i = 0; i < count; ++i)
        words.append(QStringLiteral("word%1 r%2").arg(i).arg(round));
    return words;
}

void PrintRow(const char *label, const zubench::Samples &seconds, const zubench::Samples &cpu, int words,
              double reference)
{
    std::printf("  %-30s %s  %10.0f  %6.2f   %s\n", label, qPrintable(zubench::MinMedianMax(seconds, "%7.3f")),
                words / seconds.median(), reference / seconds.median(), qPrintable(zubench::MinMedianMax(cpu, "%6.3f")));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--serve"))
        return Serve(args.value(1).toInt());

    const int count = args.size() > 0 ? args.at(0).toInt() : 100000;
    const int rounds = args.size() > 1 ? args.at(1).toInt() : 5;
    const int delayMs = args.size() > 2 ? args.at(2).toInt() : 5;
    if (count <= 0 || rounds <= 0 || delayMs < 0) {
        std::fprintf(stderr, "usage: bench_translation [words] [rounds] [ms per call]\n");
        return 2;
    }

    const zutest::ZuTestCertsFolder work;
    if (!work.IsValid()) {
        std::fprintf(stderr, "cannot make certificates: %s\n", qPrintable(work.Error()));
        return 1;
    }
    qputenv("ZU_LOG_DIR", (work.Path() + QStringLiteral("/log")).toLocal8Bit());
    zubs::IceSslSetup::registerPlugin();

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), QString::number(delayMs)});
    if (!server.waitForReadyRead(30000)) {
        std::fprintf(stderr, "the translation server did not start\n");
        return 1;
    }
    const QByteArray ports = server.readLine();
    const long tcp = ports.mid(ports.indexOf("tcp=") + 4).split(' ').value(0).toLong();
    const long ssl = ports.mid(ports.indexOf("ssl=") + 4).trimmed().toLong();

    std::printf("bench_translation: %d words (one sentence each), batches of %d, over SSL on 127.0.0.1 to a server "
                "process taking %d ms per call; %d rounds, alternating which contender goes first, new words "
                "each round.\n",
                count, ClientTranslater::BatchSize, delayMs, rounds);
    std::printf("load average before: %s\n", qPrintable(zubench::LoadAverage()));
    std::fflush(stdout);

    int wrong = 0;
    // [0] the bare loop, [1] the client, [2] ten bare loops at once.
    zubench::Samples seconds[3], cpu[3], perRound, ceilingPerRound;
    Run cached;
    {
        BenchTranslater client;
        client.init("127.0.0.1", tcp, tcp, ssl, 10000);
        BareLoop bare(tcp, ssl);
        ParallelBareLoops parallel(ClientTranslater::WorkerCount, tcp, ssl);
        // Warm-up: connects every worker and proxy and grows the server's threads.
        ClientRun(client, Words(ClientTranslater::WorkerCount * ClientTranslater::BatchSize, -1));
        bare.Translate(Words(ClientTranslater::BatchSize, -2));
        parallel.Translate(Words(ClientTranslater::WorkerCount * ClientTranslater::BatchSize, -3));

        for (int round = 0; round < rounds; ++round) {
            const QStringList words = Words(count, round);
            Run runs[3];
            for (int k = 0; k < 3; ++k) {
                const int which = (k + round) % 3; // each contender goes first, second and third in turn
                runs[which] = which == 0 ? bare.Translate(words)
                              : which == 1 ? ClientRun(client, words)
                                           : parallel.Translate(words);
            }
            for (int i = 0; i < 3; ++i) {
                seconds[i].add(runs[i].seconds);
                cpu[i].add(runs[i].cpu);
                wrong += count - runs[i].answered;
            }
            perRound.add(runs[0].seconds / runs[1].seconds);
            ceilingPerRound.add(runs[0].seconds / runs[2].seconds);
        }
        cached = ClientRun(client, Words(count, 0));
        wrong += count - cached.answered;
    }
    server.closeWriteChannel();
    server.waitForFinished(30000);

    const double reference = seconds[0].median();
    std::printf("\n                                   seconds: min  median     max     words/s  vs bare   "
                "CPU s of this process: min median max\n");
    PrintRow("bare transWord loop, one proxy", seconds[0], cpu[0], count, reference);
    char label[64];
    std::snprintf(label, sizeof label, "ClientTranslater, %d workers", ClientTranslater::WorkerCount);
    PrintRow(label, seconds[1], cpu[1], count, reference);
    std::snprintf(label, sizeof label, "%d bare loops at once (ceiling)", ClientTranslater::WorkerCount);
    PrintRow(label, seconds[2], cpu[2], count, reference);
    zubench::PrintRounds("client vs bare per round", perRound, true);
    zubench::PrintRounds("ceiling vs bare per round", ceilingPerRound, true);
    std::printf("client, words translated before (from its cache): %.3f s, %.0f words/s, CPU %.3f s\n",
                cached.seconds, count / cached.seconds, cached.cpu);
    std::printf("answers not as the server gave them: %d\n", wrong);
    std::printf("load average after: %s\n", qPrintable(zubench::LoadAverage()));
    return wrong == 0 ? 0 : 1;
}
