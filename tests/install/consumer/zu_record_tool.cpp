// Writes or reads a record file through the suite's base library:
//     zu_record_tool write <file.xml>
//     zu_record_tool read <file.xml>
// The installed headers are included by their own names, as the README shows.
#include <ZuFieldObjXml.h>
#include <ZuFieldsObject.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

namespace {

// A shop with its name, its number of branches and its turnover.
struct ShopRecord : ZuFieldsObject
{
    QString name;
    int branches = 0;
    double turnover = 0;
    QDateTime opened;

    void LoopFields(FieldsLooper &looper) const override
    {
        looper.Visit(QStringLiteral("name"), name) && looper.Visit(QStringLiteral("branches"), branches)
            && looper.Visit(QStringLiteral("turnover"), turnover) && looper.Visit(QStringLiteral("opened"), opened);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setCodec("UTF-8");
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args.at(1) != QLatin1String("write") && args.at(1) != QLatin1String("read"))) {
        err << "usage: zu_record_tool write|read <file.xml>\n";
        return 2;
    }
    if (args.at(1) == QLatin1String("write")) {
        ShopRecord shop;
        shop.name = QStringLiteral("樱花杂货店");
        shop.branches = 3;
        shop.turnover = 1234.5;
        shop.opened = QDateTime(QDate(2014, 7, 1), QTime(8, 5, 9));
        if (!ZuFieldObjXml::saveToXml(args.at(2), shop, QStringLiteral("shop"))) {
            err << "cannot write " << args.at(2) << "\n";
            return 1;
        }
        return 0;
    }
    ShopRecord shop;
    if (!ZuFieldObjXml::loadFromXml(args.at(2), shop, QStringLiteral("shop"))) {
        err << "cannot read " << args.at(2) << "\n";
        return 1;
    }
    out << shop.name << ' ' << shop.branches << ' ' << shop.turnover << ' '
        << shop.opened.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << '\n';
    return 0;
}
