// The demo's outside services of the run command, for the browser's word and currency tool:
// the word service (the demo dictionary, Japanese and Chinese both ways) and the currency
// service (SOAP, made-up demo rates), each on its own port, until the program is asked to stop
// (SIGTERM or SIGINT).
//
//   ZuDemoServices <dictionary.tsv> [host [word-port currency-port [namespace]]]
//                                   (127.0.0.1 8124 8125 http://tempuri.org/)
#include "ZuDemoCurrencyService.h"
#include "ZuDemoDictionary.h"
#include "ZuDemoQuitOnSignal.h"
#include "ZuDemoWordService.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2 || arguments.size() > 6) {
        err << "usage: ZuDemoServices <dictionary.tsv> [host [word-port currency-port [namespace]]]\n";
        return 2;
    }
    QHash<QString, QString> entries;
    QString error;
    if (!ZuDemoDictionary::load(arguments.at(1), &entries, &error)) {
        err << error << "\n";
        return 1;
    }
    const QHostAddress host(arguments.value(2, QStringLiteral("127.0.0.1")));
    bool wordOk = true;
    bool currencyOk = true;
    const quint16 wordPort = arguments.value(3, QStringLiteral("8124")).toUShort(&wordOk);
    const quint16 currencyPort = arguments.value(4, QStringLiteral("8125")).toUShort(&currencyOk);
    const QString nameSpace = arguments.value(5, QStringLiteral("http://tempuri.org/"));
    if (host.isNull() || !wordOk || !currencyOk) {
        err << "the host must be an address and the ports numbers\n";
        return 2;
    }

    const ZuDemoQuitOnSignal stop;
    if (!stop.isValid()) {
        err << "cannot make the signal pipe\n";
        return 1;
    }
    ZuDemoWordService words(entries);
    if (!words.listen(host, wordPort)) {
        err << "the word service cannot listen on port " << wordPort << ": " << words.errorString() << "\n";
        return 1;
    }
    ZuDemoCurrencyService currency(nameSpace);
    if (!currency.listen(host, currencyPort)) {
        err << "the currency service cannot listen on port " << currencyPort << ": " << currency.errorString() << "\n";
        return 1;
    }
    QTextStream(stdout) << "word service http://" << host.toString() << ":" << words.port() << ZuDemoWordService::Path
                        << ", currency service http://" << host.toString() << ":" << currency.port()
                        << ZuDemoCurrencyService::Path << " (namespace " << nameSpace << ")\n";
    return app.exec();
}
