// Pings of the echo service of a server built on ZuAServer (each request handed from Ice's thread
// to a worker of its ZuServerDispatcher) beside the same pings to the same servant on a bare Ice
// adapter without a dispatcher (Ice's thread runs each request itself), both in this process on
// TCP 127.0.0.1, from a client communicator of their own with a number of threads calling at once.
// Rounds turn which contender goes first. Prints calls per second (min, median, max), the ratio of
// the medians and of each round, and the load average. With "new", each call comes on a
// connection of its own, closed after it: what accepting a connection costs beside the call.
//   bench_server_dispatch [calls, default 40000] [rounds, default 5] [client threads, default 8] [new]
#include "ZuAServer.h"
#include "ZuBenchSamples.h"
#include "ZuIceRuntime.h"
#include "ZuPingPang.h"
#include "ZuTestCerts.h"
#include "ZuTestSupport.h"

#include <Ice/Ice.h>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

const int PoolMax = 8;

// A server of the suite that serves its echo service and nothing else.
class EchoServer : public zuice::ZuAServer
{
public:
    EchoServer(long tcpPort, long udpPort, long sslPort)
        : ZuAServer("BenchEcho", "127.0.0.1", tcpPort, udpPort, sslPort, PoolMax)
    {
    }

    void onCreateAdapter(Ice::ObjectAdapterPtr) override {}
};

// The same servant on an adapter of a communicator without a dispatcher, with the same pool.
class BareServer
{
public:
    BareServer()
    {
        Ice::InitializationData data;
        data.properties = Ice::createProperties();
        data.properties->setProperty("Ice.ThreadPool.Server.SizeMax", std::to_string(PoolMax));
        m_ice = Ice::initialize(data);
        const Ice::ObjectAdapterPtr adapter = m_ice->createObjectAdapterWithEndpoints("Bare", "tcp -h 127.0.0.1 -p 0");
        adapter->add(new zuice::ZuPingPang, Ice::stringToIdentity("zupingpang"));
        adapter->activate();
        m_endpoint = adapter->getEndpoints().front()->toString();
    }
    ~BareServer() { m_ice->destroy(); }

    const std::string &Endpoint() const { return m_endpoint; }

private:
    Ice::CommunicatorPtr m_ice;
    std::string m_endpoint;
};

// calls pings of proxy, shared by threads threads of the client (each on a connection of its
// own, or each call on a new one when fresh); the seconds they take, or -1 when one failed.
double Pings(const Ice::CommunicatorPtr &client, const std::string &proxy, int calls, int threads, bool fresh)
{
    std::vector<zuice::PingPangPrx> proxies;
    for (int t = 0; t < threads; ++t) {
        proxies.push_back(zuice::PingPangPrx::uncheckedCast(
            client->stringToProxy(proxy)->ice_connectionId("bench" + std::to_string(t))));
        proxies.back()->ice_ping();
    }
    std::atomic<bool> failed{false};
    std::vector<std::thread> callers;
    QElapsedTimer timer;
    timer.start();
    for (int t = 0; t < threads; ++t) {
        callers.emplace_back([&, t] {
            try {
                for (int i = t; i < calls; i += threads) {
                    if (!fresh) {
                        proxies[std::size_t(t)]->ping("b");
                        continue;
                    }
                    const zuice::PingPangPrx once = proxies[std::size_t(t)]->ice_connectionId("once" + std::to_string(i));
                    once->ping("b");
                    once->ice_getCachedConnection()->close(Ice::ConnectionCloseGracefullyWithWait);
                }
            } catch (const Ice::Exception &) {
                failed = true;
            }
        });
    }
    for (std::thread &caller : callers)
        caller.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    return failed ? -1 : seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int calls = args.size() > 0 ? args.at(0).toInt() : 40000;
    const int rounds = args.size() > 1 ? args.at(1).toInt() : 5;
    const int threads = args.size() > 2 ? args.at(2).toInt() : 8;
    const bool fresh = args.size() > 3 && args.at(3) == QLatin1String("new");
    if (calls <= 0 || rounds <= 0 || threads <= 0 || (args.size() > 3 && !fresh)) {
        std::fprintf(stderr, "usage: bench_server_dispatch [calls] [rounds] [client threads] [new]\n");
        return 2;
    }

    // The server's IceSSL files, in the current folder as a server of the suite reads them.
    const zutest::ZuTestCertsFolder work;
    if (!work.IsValid()) {
        std::fprintf(stderr, "cannot make certificates: %s\n", qPrintable(work.Error()));
        return 1;
    }
    qputenv("ZU_LOG_DIR", (work.Path() + QStringLiteral("/log")).toLocal8Bit());

    const QList<quint16> ports = zutest::FreePorts(3);
    EchoServer server(ports[0], ports[1], ports[2]);
    if (!server.initialize()) {
        std::fprintf(stderr, "the server did not start: %s\n", server.getLog().c_str());
        return 1;
    }
    BareServer bare;
    const Ice::CommunicatorPtr client = Ice::initialize();
    const std::string suite = "zupingpang:tcp -h 127.0.0.1 -p " + std::to_string(ports[0]);
    const std::string plain = "zupingpang:" + bare.Endpoint();

    std::printf("bench_server_dispatch: %d echo calls from %d client threads on TCP 127.0.0.1%s, server pool of %d; "
                "%d rounds, alternating which contender goes first.\n",
                calls, threads, fresh ? ", each on a new connection" : "", PoolMax, rounds);
    std::printf("load average before: %s\n", qPrintable(zubench::LoadAverage()));
    std::fflush(stdout);

    // [0] the bare adapter, [1] the suite's server.
    zubench::Samples perSecond[2], ratios;
    for (int round = 0; round < rounds; ++round) {
        double seconds[2] = {0, 0};
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (round + turn) % 2;
            seconds[which] = Pings(client, which == 0 ? plain : suite, calls, threads, fresh);
            if (seconds[which] <= 0) {
                std::fprintf(stderr, "a call failed\n");
                client->destroy();
                return 1;
            }
        }
        perSecond[0].add(calls / seconds[0]);
        perSecond[1].add(calls / seconds[1]);
        ratios.add(seconds[1] / seconds[0]);
    }
    client->destroy();

    std::printf("  %-32s %s\n", "calls per second", "min median max");
    zubench::PrintRow("bare adapter (reference)", 32, perSecond[0], "%9.0f", 0);
    zubench::PrintRow("ZuAServer with its dispatcher", 32, perSecond[1], "%9.0f", perSecond[0].median());
    zubench::PrintRounds("time of the server / the reference, per round", ratios);
    std::printf("load average after: %s\n", qPrintable(zubench::LoadAverage()));
    return 0;
}
