// Saving and loading a record file of 10,000 records beside a bare QDomDocument that parses and
// writes the same file. Every contender of every round runs in a fresh process of this program,
// which first does the same untimed work for either (the records are made, saved and loaded once,
// and the file parsed and written once by QDom), so both start from the same heap, grown by both;
// rounds alternate which contender goes first. Each timed part ends with what it made destroyed
// (the loaded records, the parsed document), so that both count alike. Prints seconds (min, median, max) of wall-clock and of the CPU time of the timed thread,
// the ratio of the medians and of each round, the load average, whether the records' file came
// out as the same bytes in every process (each has its own hash seed), and the instructions of the
// timed part of one run of each under callgrind (a steadier measure on a busy machine).
//   bench_records [records, default 10000] [rounds, default 5] [--no-callgrind]
#include "ZuBenchProcess.h"
#include "ZuBenchSamples.h"
#include "ZuFieldObjXml.h"
#include "ZuFieldsObject.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <cstdio>

namespace {

// One entry, with the field types the suite's records use.
struct EntryRecord : ZuFieldsObject
{
    long id = 0;
    int size = 0;
    short kind = 0;
    QString name;
    QString path;
    QDateTime created;
    QDateTime modified;
    double price = 0;
    float rate = 0;
    QUuid key;
    bool hidden = false;

    void LoopFields(FieldsLooper &looper) const override
    {
        looper.Visit(QStringLiteral("id"), id) && looper.Visit(QStringLiteral("size"), size)
            && looper.Visit(QStringLiteral("kind"), kind) && looper.Visit(QStringLiteral("name"), name)
            && looper.Visit(QStringLiteral("path"), path)
            && looper.Visit(QStringLiteral("created"), created)
            && looper.Visit(QStringLiteral("modified"), modified)
            && looper.Visit(QStringLiteral("price"), price) && looper.Visit(QStringLiteral("rate"), rate)
            && looper.Visit(QStringLiteral("key"), key) && looper.Visit(QStringLiteral("hidden"), hidden);
    }
};

struct CatalogueRecord : ZuFieldsObject
{
    QString title;
    QDateTime published;
    QList<EntryRecord *> entries;

    CatalogueRecord() = default;
    CatalogueRecord(const CatalogueRecord &) = delete;
    ~CatalogueRecord() override { qDeleteAll(entries); }

    void LoopFields(FieldsLooper &looper) const override
    {
        looper.Visit(QStringLiteral("title"), title) && looper.Visit(QStringLiteral("published"), published);
    }

    void LoopObjectArrays(ArrayLooper fn) const override
    {
        auto proxy = ZuMakeArrayProxy(entries);
        fn(QStringLiteral("Entries"), proxy, ZuNewItemCreator<EntryRecord>());
    }
};

const QString RootName = QStringLiteral("Catalogue");

void Fill(CatalogueRecord &catalogue, int count)
{
    catalogue.title = QStringLiteral("发布目录");
    catalogue.published = QDateTime(QDate(2024, 3, 31), QTime(1, 59, 58));
    const QDateTime start(QDate(2015, 1, 1), QTime(0, 0, 0));
    for (int i = 0; i < count; ++i) {
        auto *entry = new EntryRecord;
        entry->id = 1000000 + i;
        entry->size = i * 37 % 1000003;
        entry->kind = short(i % 7);
        entry->name = QStringLiteral("文件%1.dll").arg(i);
        entry->path = QStringLiteral("bin/plugins/module%1/文件%2.dll").arg(i % 50).arg(i);
        // Spread over ten years, so daylight-saving changes are among them where the zone has
        // them.
        entry->created = start.addSecs(qint64(i) * 31547);
        entry->modified = entry->created.addSecs(3600 + i % 86400);
        entry->price = 12.5 + i * 0.01;
        entry->rate = float(i % 100) / 3.0f;
        entry->key = QUuid::createUuidV5(QUuid(), QString::number(i));
        entry->hidden = i % 11 == 0;
        catalogue.entries.append(entry);
    }
}

QByteArray Sha256(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
               : QByteArray();
}

// Wall-clock and CPU time of the calling thread since construction.
class Clock
{
public:
    Clock()
        : m_cpu(zubench::ThreadCpuSeconds())
    {
        m_wall.start();
    }
    double Wall() const { return m_wall.nsecsElapsed() / 1e9; }
    double Cpu() const { return zubench::ThreadCpuSeconds() - m_cpu; }

private:
    QElapsedTimer m_wall;
    double m_cpu;
};

// The timed parts. Never inlined: callgrind counts inside them by name.
Q_NEVER_INLINE bool TimedRecordsSave(const CatalogueRecord &catalogue, const QString &path)
{
    return ZuFieldObjXml::saveToXml(path, catalogue, RootName);
}

// Both contenders count alike: what a timed part makes (the loaded records here, the document
// there) is destroyed inside it.
Q_NEVER_INLINE bool TimedRecordsLoad(const QString &path, int count)
{
    CatalogueRecord loaded;
    return ZuFieldObjXml::loadFromXml(path, loaded, RootName) && loaded.entries.size() == count;
}

// The bare reference: parse the file into a DOM and write the DOM out as the records do.
bool DomParseAndWrite(const QString &from, const QString &to)
{
    QFile in(from);
    QDomDocument document;
    if (!in.open(QIODevice::ReadOnly) || !document.setContent(&in, false))
        return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream stream(&out);
    stream.setCodec("UTF-8");
    document.save(stream, 4, QDomNode::EncodingFromTextStream);
    stream.flush();
    return out.commit();
}

Q_NEVER_INLINE bool TimedDomParseAndWrite(const QString &from, const QString &to)
{
    return DomParseAndWrite(from, to);
}

// One contender in this process: the same untimed start for either, then its timed part.
// Prints "wall=… cpu=… [save=… load=…] sha256=…" on one line.
int RunContender(const QString &contender, int count, const QString &folder)
{
    const QString input = folder + QStringLiteral("/input-%1.xml").arg(QCoreApplication::applicationPid());
    const QString output = folder + QStringLiteral("/%1-%2.xml").arg(contender).arg(QCoreApplication::applicationPid());
    CatalogueRecord catalogue;
    Fill(catalogue, count);
    {
        CatalogueRecord warm;
        if (!ZuFieldObjXml::saveToXml(input, catalogue, RootName)
            || !ZuFieldObjXml::loadFromXml(input, warm, RootName) || warm.entries.size() != count
            || !DomParseAndWrite(input, output))
            return 1;
    }

    if (contender == QLatin1String("records")) {
        const Clock total;
        if (!TimedRecordsSave(catalogue, output))
            return 1;
        const double saveWall = total.Wall();
        if (!TimedRecordsLoad(output, count))
            return 1;
        const double wall = total.Wall();
        const double cpu = total.Cpu();
        std::printf("wall=%.6f cpu=%.6f save=%.6f load=%.6f sha256=%s\n", wall, cpu, saveWall, wall - saveWall,
                    Sha256(output).constData());
    } else if (contender == QLatin1String("dom")) {
        const Clock total;
        if (!TimedDomParseAndWrite(input, output))
            return 1;
        const double wall = total.Wall();
        const double cpu = total.Cpu();
        std::printf("wall=%.6f cpu=%.6f sha256=%s\n", wall, cpu, Sha256(output).constData());
    } else {
        return 2;
    }
    QFile::remove(input);
    QFile::remove(output);
    return 0;
}

struct Contender
{
    QString name;
    QString label;
    zubench::Samples wall;
    zubench::Samples cpu;
    zubench::Samples save;
    zubench::Samples load;
    QSet<QString> hashes;
};

void PrintRow(const char *label, const zubench::Samples &samples, double reference)
{
    zubench::PrintRow(label, 30, samples, "%8.3f", reference);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child"))
        return RunContender(args.value(1), args.value(2).toInt(), args.value(3));

    const bool callgrind = !args.removeAll(QStringLiteral("--no-callgrind"));
    const int count = args.size() > 0 ? args.at(0).toInt() : 10000;
    const int rounds = args.size() > 1 ? args.at(1).toInt() : 5;
    QTemporaryDir folder;
    if (count <= 0 || rounds <= 0 || !folder.isValid()) {
        std::fprintf(stderr, "usage: bench_records [records] [rounds] [--no-callgrind]\n");
        return 2;
    }

    std::printf("bench_records: %d records saved and loaded, beside QDomDocument parsing and writing the same "
                "file; %d rounds.\nEach contender runs in a fresh process after the same untimed start (records "
                "made, saved and loaded once, the file parsed and written once by QDom); rounds alternate which goes first.\n",
                count, rounds);
    std::printf("load average before: %s\n", qPrintable(zubench::LoadAverage()));
    std::fflush(stdout);

    Contender records{QStringLiteral("records"), QStringLiteral("records: save + load"), {}, {}, {}, {}, {}};
    Contender dom{QStringLiteral("dom"), QStringLiteral("QDomDocument: parse + write"), {}, {}, {}, {}, {}};
    zubench::Samples perRound;
    for (int round = 0; round < rounds; ++round) {
        Contender *order[2] = {&records, &dom};
        if (round % 2)
            std::swap(order[0], order[1]);
        for (Contender *contender : order) {
            const zubench::ChildRun run = zubench::RunSelf(
                {QStringLiteral("--child"), contender->name, QString::number(count), folder.path()});
            if (!run.ok) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(contender->name), qPrintable(run.error));
                return 1;
            }
            contender->wall.add(zubench::Word(run.output, "wall").toDouble());
            contender->cpu.add(zubench::Word(run.output, "cpu").toDouble());
            contender->save.add(zubench::Word(run.output, "save").toDouble());
            contender->load.add(zubench::Word(run.output, "load").toDouble());
            contender->hashes.insert(zubench::Word(run.output, "sha256"));
        }
        perRound.add(records.wall.values().last() / dom.wall.values().last());
    }

    const double domWall = dom.wall.median();
    const double domCpu = dom.cpu.median();
    std::printf("\nwall-clock, s                         min   median      max  vs DOM (medians)\n");
    PrintRow("records: save + load", records.wall, domWall);
    PrintRow("  of which save", records.save, domWall);
    PrintRow("  of which load", records.load, domWall);
    PrintRow("QDomDocument: parse + write", dom.wall, domWall);
    std::printf("CPU time of the timed thread, s\n");
    PrintRow("records: save + load", records.cpu, domCpu);
    PrintRow("QDomDocument: parse + write", dom.cpu, domCpu);
    zubench::PrintRounds("records / DOM per round (wall)", perRound);
    std::printf("records' file the same bytes in all %d processes (each with its own hash seed): %s\n", rounds,
                records.hashes.size() == 1 ? "yes" : "no");

    if (callgrind) {
        const QStringList child{QStringLiteral("--child")};
        const QStringList size{QString::number(count), folder.path()};
        zubench::PrintInstructions("timed part of one run each",
                                   {"records", child + QStringList{records.name} + size, QStringLiteral("*TimedRecords*")},
                                   {"DOM", child + QStringList{dom.name} + size, QStringLiteral("*TimedDom*")});
    }
    std::printf("load average after: %s\n", qPrintable(zubench::LoadAverage()));
    return 0;
}
