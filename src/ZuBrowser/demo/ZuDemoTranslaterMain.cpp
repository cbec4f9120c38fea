// The demo translation server of the run command: the suite's translation server with the demo
// dictionary, serving the browser's translation client until it is asked to stop (SIGTERM or
// SIGINT). Its IceSSL files are read from "certs" in the working folder.
//
//   ZuDemoTranslater <dictionary.tsv> [host [tcp udp ssl]]     (127.0.0.1 10005 10005 10006)
#include "ZuDemoDictionary.h"
#include "ZuDemoQuitOnSignal.h"

#include "ServerTranslater.h"

#include <QCoreApplication>
#include <QTextStream>

#include <memory>

namespace {

long portArgument(const QStringList &arguments, int index, long fallback)
{
    return arguments.size() > index ? arguments.at(index).toLong() : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        err << "usage: ZuDemoTranslater <dictionary.tsv> [host [tcp udp ssl]]\n";
        return 2;
    }
    QHash<QString, QString> entries;
    QString error;
    if (!ZuDemoDictionary::load(arguments.at(1), &entries, &error)) {
        err << error << "\n";
        return 1;
    }
    const QString host = arguments.value(2, QStringLiteral("127.0.0.1"));
    const long tcp = portArgument(arguments, 3, 10005);
    const long udp = portArgument(arguments, 4, 10005);
    const long ssl = portArgument(arguments, 5, 10006);

    const ZuDemoQuitOnSignal stop;
    if (!stop.isValid()) {
        err << "cannot make the signal pipe\n";
        return 1;
    }

    const int words = entries.size();
    auto server = std::make_unique<ServerTranslater>(host.toStdString(), tcp, udp, ssl,
                                                     new ZuDemoDictionary(std::move(entries)));
    if (!server->isServing()) {
        err << "the translation server did not start (ports in use, or no certs folder here?)\n";
        return 1;
    }
    QTextStream(stdout) << "translation server on " << host << " tcp " << tcp << " udp " << udp << " ssl " << ssl
                        << ", " << words << " texts\n";
    const int code = app.exec();
    server.reset();
    return code;
}
