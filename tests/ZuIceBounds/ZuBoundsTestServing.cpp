/*
 * Turns the process into one of four servers, chosen by a variable in its environment, and keeps
 * it running until its standard input ends. The limit on descriptors is applied first, then the
 * chosen server is made and started, and "ready" is printed for the parent. One of the four
 * pointers is filled, which later tells whose log to write. The exit code is 0 after a served run,
 * 1 when the server did not start and 3 when the limit could not be set.
 */
#include "ZuBoundsTestServing.h"

#include "ZuBoundsTestKinds.h"

#include "DiskFileDevice.h"
#include "ServerTranslater.h"
#include "ZuAServer.h"
#include "ZuFileTransfer.h"
#include "ZuServerClientCreator.h"
#include "ZuTilloraServer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace zuboundstest {

namespace {

// The server base with nothing added.
class PlainServer : public zuice::ZuAServer
{
public:
    PlainServer(const std::string &host, long tcpPort, long udpPort, long sslPort)
        : zuice::ZuAServer("Plain", host, tcpPort, udpPort, sslPort, PoolMax)
    {
    }

    void onCreateAdapter(Ice::ObjectAdapterPtr) override {}
};

// Translates every text into itself.
class SameText : public ServerTranslaterListener
{
public:
    bool TranslateWord(const QString &text, QString &translation) override
    {
        translation = text;
        return true;
    }
};

} // namespace

// Call it before the tests run and go on with them when it answers -1. An unset variable splits
// into one empty part, not six, and so gives -1.
int ZuBoundsTestServing::runIfAsked()
{
    // "kind;host;tcp;udp;ssl;folder"
    const QList<QByteArray> parts = qgetenv(ServeVariable).split(';');
    if (parts.size() != 6)
        return -1;
    const Kind kind = static_cast<Kind>(parts[0].toInt());
    const std::string host = parts[1].toStdString();
    const long tcp = parts[2].toLong();
    const long udp = parts[3].toLong();
    const long ssl = parts[4].toLong();
    const QByteArray descriptorLimit = qgetenv(DescriptorLimitVariable);
    if (!descriptorLimit.isEmpty()) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // Lowers the soft limit and keeps the hard one. This comes before any server is made, so
        // that the server already finds the limit in place when it starts.
        limit.rlim_cur = rlim_t(descriptorLimit.toLong());
        if (limit.rlim_cur > limit.rlim_max || ::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 3;
    }
    std::unique_ptr<zuice::ZuISever> farm;
    std::unique_ptr<PlainServer> base;
    std::unique_ptr<zuft::IFileSever> files;
    std::unique_ptr<ServerTranslater> translater;
    bool started = false;
    std::string log;
    switch (kind) {
    case Kind::Farm:
        farm.reset(tillora::ZuServerClientCreator::CreateServer(host, tcp, udp, ssl, PoolMax, host, 0, nullptr));
        // The cast to a reference throws if CreateServer made another type, rather than go on
        // without the idle bound.
        dynamic_cast<tillora::ZuTilloraServer &>(*farm).setIdleBound(IdleBound);
        started = farm->initialize();
        log = farm->getLog();
        break;
    case Kind::Base:
        base = std::make_unique<PlainServer>(host, tcp, udp, ssl);
        base->setIdleBound(IdleBound);
        started = base->initialize();
        log = base->getLog();
        break;
    case Kind::File:
        // This server has no separate start: a null pointer is the failure, and the reason is read
        // from the static message.
        files.reset(zuft::ZuFileTransfer::CreateServer(host, tcp, udp, ssl,
                                                       *new zuft::DiskFileDevice(QString::fromLocal8Bit(parts[5])),
                                                       PoolMax));
        started = bool(files);
        log = zuft::ZuFileTransfer::message;
        break;
    case Kind::Translation:
        translater = std::make_unique<ServerTranslater>(host, tcp, udp, ssl, new SameText);
        // log stays empty for this kind, so a failed start prints nothing from here.
        started = translater->isServing();
        break;
    }
    if (!started) {
        std::fputs(log.c_str(), stderr);
        return 1;
    }
    std::puts("ready");
    // Output to a pipe is buffered in blocks: without the flush the parent would not see the word
    // and would give up on the child.
    std::fflush(stdout);
    char byte = 0;
    // Blocks until the parent closes its end; bytes that arrive are dropped. The server works on
    // its own threads meanwhile.
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    // What the server logged (the translation server logs to the process's error output).
    log = farm ? farm->getLog() : base ? base->getLog() : files ? files->getLog() : std::string();
    std::fputs(log.c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace zuboundstest
