// Saves and loads a record file of 10,000 records and, in the same run, parses and writes the same
// file with a bare QDomDocument; prints seconds (min, median, max of the rounds, interleaved) and
// the ratio of the records' save + load to the bare parse + write, in wall-clock time and in the
// CPU time of the one thread that does it all (steadier on a busy machine). The SHA-256 of the
// written file shows that its bytes do not change between builds (the hash seed is fixed, as
// attributes are written in the order of a hash).
//   bench_records [records, default 10000] [rounds, default 9]
#include "ZuFieldObjXml.h"
#include "ZuFieldsObject.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <ctime>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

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

// The bare reference: parse the file into a DOM and write the DOM out as the records do.
bool ParseAndWrite(const QString &from, const QString &to)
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

QByteArray Sha256(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
               : QByteArray();
}

struct Times
{
    std::vector<double> values;

    void Add(double seconds) { values.push_back(seconds); }
    double Min() const { return *std::min_element(values.cbegin(), values.cend()); }
    double Max() const { return *std::max_element(values.cbegin(), values.cend()); }
    double Median() const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
};

// Wall-clock and CPU time of the calling thread, from start on.
class Clock
{
public:
    Clock() { Restart(); }
    void Restart()
    {
        _wall.start();
        _cpu = CpuNow();
    }
    double Wall() const { return _wall.nsecsElapsed() / 1e9; }
    double Cpu() const { return CpuNow() - _cpu; }

private:
    static double CpuNow()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + now.tv_nsec / 1e9;
    }

    QElapsedTimer _wall;
    double _cpu = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_HASH_SEED", "0");
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("records.xml"));
    const QString rewritten = dir.filePath(QStringLiteral("dom.xml"));

    CatalogueRecord catalogue;
    Fill(catalogue, count);
    // [0] wall-clock, [1] CPU time.
    Times save[2], load[2], sum[2], parse[2];
    QByteArray hash;
    for (int round = 0; round <= rounds; ++round) {
        Clock clock;
        if (!ZuFieldObjXml::saveToXml(saved, catalogue, QStringLiteral("Catalogue")))
            return 1;
        const double saveTimes[2] = {clock.Wall(), clock.Cpu()};

        CatalogueRecord loaded;
        clock.Restart();
        if (!ZuFieldObjXml::loadFromXml(saved, loaded, QStringLiteral("Catalogue"))
            || loaded.entries.size() != count)
            return 1;
        const double loadTimes[2] = {clock.Wall(), clock.Cpu()};

        clock.Restart();
        if (!ParseAndWrite(saved, rewritten))
            return 1;
        const double parseTimes[2] = {clock.Wall(), clock.Cpu()};
        hash = Sha256(saved);
        if (round == 0)
            continue; // warm-up
        for (int k = 0; k < 2; ++k) {
            save[k].Add(saveTimes[k]);
            load[k].Add(loadTimes[k]);
            sum[k].Add(saveTimes[k] + loadTimes[k]);
            parse[k].Add(parseTimes[k]);
        }
    }

    std::printf("%d records, %d rounds, file of %lld bytes, sha256 %s\n", count, rounds,
                static_cast<long long>(QFile(saved).size()), hash.constData());
    for (int k = 0; k < 2; ++k) {
        std::printf("%-32s %8s %8s %8s %8s\n", k == 0 ? "wall-clock" : "CPU time of the thread",
                    "min s", "median s", "max s", "vs DOM");
        const double reference = parse[k].Median();
        auto row = [reference](const char *label, const Times &t) {
            std::printf("%-32s %8.3f %8.3f %8.3f %8.2f\n", label, t.Min(), t.Median(), t.Max(),
                        t.Median() / reference);
        };
        row("records: save", save[k]);
        row("records: load", load[k]);
        row("records: save + load", sum[k]);
        row("QDomDocument: parse + write", parse[k]);
    }
    return 0;
}
