// Stores a big work site again and again, for the test that kills a store half-way.
// Usage: zuconf_store_helper <document> <first form> <second form>
// Writes the two forms of the document to their files, then stores them alternately to the
// document, printing one line per finished store, until it is killed.

#include "ZuConfigSamples.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace zuconfiguration;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;

    ZuWorkSite first;
    zutest::FillWorkSite(first, 30, 40, QStringLiteral("first"));
    ZuWorkSite second;
    zutest::FillWorkSite(second, 30, 40, QStringLiteral("second"));
    if (!first.StoreToFile(arguments.at(2)) || !second.StoreToFile(arguments.at(3)))
        return 1;

    QTextStream out(stdout);
    for (long round = 0;; ++round) {
        const ZuWorkSite &site = round % 2 == 0 ? first : second;
        if (!site.StoreToFile(arguments.at(1)))
            return 1;
        out << "stored " << round << Qt::endl;
    }
}
