// Runs a work site from a document and stores it every 200 ms, for the test that kills it while
// it stores. Usage: zuconf_clock_helper <document> <store path>
// Prints one line per finished store, until it is killed.

#include "ZuWorkSite/ZuWorkSite.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

using namespace zuconfiguration;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 2;

    ZuWorkSite site;
    if (!site.LoadFromFile(arguments.at(1)) || !site.StartClock())
        return 1;
    QTextStream out(stdout);
    for (;;) {
        QThread::msleep(200);
        if (!site.StoreToFile(arguments.at(2)))
            return 1;
        out << "stored" << Qt::endl;
    }
}
