// Copies one file with the transfer engine and prints the seconds it took:
//   bench_transfer disk <source folder> <name> <destination folder> [cached]
//   bench_transfer http <base URL> <name> <destination folder>
//   bench_transfer ice <server folder> <name> <destination folder>
//   bench_transfer ice-server <folder> <tcp port> <ssl port>
//   bench_transfer ice-client <host> <tcp port> <ssl port> tcp|ssl <name> <destination folder>
//   bench_transfer bound
// "disk" copies between two disk devices; with "cached" the source device has read the file once
// before the clock starts, so its MD5 (the check text of every block) is known. "ice" serves the
// server folder from an Ice file server of its own on 127.0.0.1 and downloads through it.
// "ice-server" serves a folder on 127.0.0.1 until its standard input closes (it prints "ready");
// "ice-client" downloads from such a server, or through a relay in front of it: "tcp" as the
// engine's own download threads do, "ssl" the same copy over the secure endpoint. IceSSL files are
// read from "certs" below the working directory. Blocks of 102400 bytes, at most the default bound
// of bytes in flight, which "bound" prints in MB.
#include "DiskFileDevice.h"
#include "FileDownloadThread.h"
#include "FileTransferThread.h"
#include "FileTransListenerT.h"
#include "HttpFileDevice.h"
#include "IFileClient.h"
#include "ZuFileTransfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

using namespace zuft;

namespace {

long FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

std::unique_ptr<IFileSever> Serve(const QString &folder, long tcpPort, long sslPort)
{
    std::unique_ptr<IFileSever> server(ZuFileTransfer::CreateServer(
        "127.0.0.1", tcpPort, FreePort(), sslPort, *new DiskFileDevice(folder), 8));
    if (!server)
        std::fprintf(stderr, "no Ice server: %s\n", ZuFileTransfer::message.c_str());
    return server;
}

// Runs thread until it is gone; true when the copy finished.
bool Run(FileTransferThreadBase *thread, const std::shared_ptr<bool> &finished)
{
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec();
    // The thread deletes itself through this loop: let it go, with the devices it holds.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return *finished;
}

int Usage()
{
    std::fprintf(stderr, "usage: bench_transfer disk|http|ice <source> <name> <destination> [cached]\n"
                         "       bench_transfer ice-server <folder> <tcp port> <ssl port>\n"
                         "       bench_transfer ice-client <host> <tcp port> <ssl port> tcp|ssl "
                         "<name> <destination>\n"
                         "       bench_transfer bound\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args.at(1) == QLatin1String("bound")) {
        std::printf("%lld\n", static_cast<long long>(FileTransferThreadBase::DefaultInFlightBound >> 20));
        return 0;
    }
    if (args.size() < 5)
        return Usage();
    const QString mode = args.at(1);

    if (mode == QLatin1String("ice-server")) {
        const std::unique_ptr<IFileSever> server = Serve(args.at(2), args.at(3).toLong(), args.at(4).toLong());
        if (!server)
            return 1;
        std::printf("ready\n");
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }

    const bool client = mode == QLatin1String("ice-client");
    if ((client && args.size() != 8) || (!client && args.size() != 5 && args.size() != 6))
        return Usage();
    const std::string name = args.at(client ? 6 : 3).toStdString();
    QSharedPointer<IIODevice> destination(new DiskFileDevice(args.at(client ? 7 : 4)));
    const auto file = std::make_shared<File>(std::string(), name, 0, std::string());

    // Reports only whether the copy finished.
    auto finished = std::make_shared<bool>(false);
    auto *listener = new FileTransListenerT<>(
        [finished](std::shared_ptr<File>, std::int64_t, std::int64_t, bool end, bool) {
            if (end)
                *finished = true;
        });

    std::unique_ptr<IFileSever> server;
    FileTransferThreadBase *thread = nullptr;
    QSharedPointer<IIODevice> source;
    if (mode == QLatin1String("disk")) {
        source.reset(new DiskFileDevice(args.at(2)));
        if (args.size() == 6 && args.at(5) == QLatin1String("cached"))
            source->Read(0, 1, file);
    }
    // From here on everything counts: making the Ice clients and servers too.
    QElapsedTimer timer;
    timer.start();
    if (mode == QLatin1String("ice")) {
        const long tcpPort = FreePort(), sslPort = FreePort();
        server = Serve(args.at(2), tcpPort, sslPort);
        if (!server)
            return 1;
        thread = new FileDownloadThread(destination, file,
                                        FileServerAddress(QStringLiteral("127.0.0.1"), tcpPort, 0, sslPort),
                                        listener);
    } else if (client) {
        const FileServerAddress address(args.at(2), args.at(3).toLong(), 0, args.at(4).toLong());
        if (args.at(5) == QLatin1String("tcp")) {
            thread = new FileDownloadThread(destination, file, address, listener);
        } else {
            // The engine's download threads use the plain endpoint; the same copy over SSL.
            source.reset(ZuFileTransfer::CreateClient(address.host.toStdString(), address.tcpPort,
                                                      address.udpPort, address.sslPort,
                                                      DeliveryTwowaySecure, ThreadData::ClientTimeoutMs));
            if (!source) {
                std::fprintf(stderr, "no Ice client: %s\n", ZuFileTransfer::message.c_str());
                return 1;
            }
        }
    } else if (mode == QLatin1String("http")) {
        source.reset(new HttpFileDevice(args.at(2)));
    } else if (mode != QLatin1String("disk")) {
        return Usage();
    }
    if (!thread)
        thread = new FileTransferThread(file, source, destination, listener, ThreadData::BlockSize);
    const bool done = Run(thread, finished);
    std::printf("%.3f\n", timer.nsecsElapsed() / 1e9);
    return done ? 0 : 1;
}
