// Copies one file with the transfer engine and prints the seconds it took:
//   bench_transfer disk <source folder> <name> <destination folder>
//   bench_transfer http <base URL> <name> <destination folder>
//   bench_transfer ice <server folder> <name> <destination folder>
// "ice" serves the server folder from an Ice file server of its own on 127.0.0.1 (IceSSL files
// in "certs" below the working directory) and downloads through it. Blocks of 102400 bytes.
#include "DiskFileDevice.h"
#include "FileDownloadThread.h"
#include "FileTransferThread.h"
#include "FileTransListenerT.h"
#include "HttpFileDevice.h"
#include "ZuFileTransfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>

#include <cstdio>
#include <memory>

using namespace zuft;

namespace {

long FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: bench_transfer disk|http|ice <source> <name> <destination>\n");
        return 2;
    }
    const QString mode = args.at(1);
    const std::string name = args.at(3).toStdString();
    QSharedPointer<IIODevice> destination(new DiskFileDevice(args.at(4)));

    // Reports only whether the copy finished.
    auto finished = std::make_shared<bool>(false);
    auto *listener = new FileTransListenerT<>(
        [finished](std::shared_ptr<File>, std::int64_t, std::int64_t, bool end, bool) {
            if (end)
                *finished = true;
        });

    std::unique_ptr<IFileSever> server;
    FileTransferThreadBase *thread = nullptr;
    QElapsedTimer timer;
    timer.start();
    const auto file = std::make_shared<File>(std::string(), name, 0, std::string());
    if (mode == QLatin1String("ice")) {
        const FileServerAddress address(QStringLiteral("127.0.0.1"), FreePort(), FreePort(), FreePort());
        server.reset(ZuFileTransfer::CreateServer("127.0.0.1", address.tcpPort, address.udpPort,
                                                  address.sslPort, *new DiskFileDevice(args.at(2)), 4));
        if (!server) {
            std::fprintf(stderr, "no Ice server: %s\n", ZuFileTransfer::message.c_str());
            return 1;
        }
        thread = new FileDownloadThread(destination, file, address, listener);
    } else {
        QSharedPointer<IIODevice> source(mode == QLatin1String("http")
                                             ? static_cast<IIODevice *>(new HttpFileDevice(args.at(2)))
                                             : new DiskFileDevice(args.at(2)));
        thread = new FileTransferThread(file, source, destination, listener, ThreadData::BlockSize);
    }
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%.3f\n", seconds);
    return *finished ? 0 : 1;
}
