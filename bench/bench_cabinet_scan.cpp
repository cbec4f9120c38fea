// The scan of uploaded working copies (WorkingCopyScan, what the cabinet's MD5 scan worker runs
// about twice a second) over 1,000 uploaded files of 1 MB each, each pass beside the plain work
// it stands for:
// - its first pass (every file hashed, by a fresh scan) beside one md5sum over the same files;
// - its second pass (nothing changed, so nothing is hashed again) beside an SQLite select of the
//   same rows on a connection of its own plus one stat per file.
// Rounds alternate which of a pair goes first; the files are read once before, so the disk is out
// of the comparison. Prints milliseconds (min, median, max), the ratio of the medians and of each
// round, and the load average.
//   bench_cabinet_scan [folder, default: a temporary one; needs 1 GB] [rounds, default 7]
#include "CabinetSchema.h"
#include "DBFile.h"
#include "DataBaseLocalMdb.h"
#include "FakeFileManager.h"
#include "FileTask.h"
#include "WorkingCopyScan.h"
#include "ZuBenchSamples.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace file_browser;

namespace {

constexpr int FileCount = 1000;
constexpr int FileSize = 1024 * 1024;
constexpr int FirstPassRounds = 3;

double TimedMs(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

// The plain work of a pass that hashes nothing: the rows of the file table, every column read,
// and one stat of each row's working copy. Returns how many files it found.
int SelectAndStat(const QString &database, const QString &folder)
{
    int found = 0;
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        connection.setDatabaseName(database);
        if (!connection.open())
            return -1;
        QSqlQuery query(connection);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("select %1 from %2 order by RegisterDate desc")
                            .arg(DBFile().FormatFieldNameList(), IDataBaseLocal::TableFile)))
            return -1;
        const QSqlRecord columns = query.record();
        const int key = columns.indexOf(QStringLiteral("KeyGuid"));
        const int extension = columns.indexOf(QStringLiteral("ExtensionName"));
        QStringList row;
        while (query.next()) {
            row.clear();
            for (int i = 0; i < columns.count(); ++i)
                row.append(query.value(i).toString());
            const QByteArray path =
                QFile::encodeName(folder + QLatin1Char('/') + row.at(key) + QLatin1Char('.') + row.at(extension));
            struct stat info;
            found += ::stat(path.constData(), &info) == 0;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return found;
}

void Md5sum(const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("md5sum -- *.bin")});
    process.waitForFinished(-1);
}

void PrintRow(const char *label, const zubench::Samples &ms, double reference)
{
    zubench::PrintRow(label, 40, ms, "%8.1f", reference);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<QTemporaryDir> temporary;
    QString folder = app.arguments().value(1);
    const int rounds = app.arguments().size() > 2 ? app.arguments().at(2).toInt() : 7;
    if (rounds <= 0) {
        std::fprintf(stderr, "usage: bench_cabinet_scan [folder] [rounds]\n");
        return 2;
    }
    if (folder.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>();
        folder = temporary->path();
    }
    const QString files = folder + QStringLiteral("/files");
    QDir().mkpath(files);
    const QString mdb = folder + QStringLiteral("/bench.mdb");
    QFile::remove(mdb);
    if (!CabinetSchema::CreateDatabaseFile(mdb)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(mdb));
        return 1;
    }
    DataBaseLocalMdb local(mdb, QString(), QString());
    local.MakesureTaskTable();
    FakeFileManager manager(files);

    std::printf("bench_cabinet_scan: %d uploaded files of %d bytes in %s; %d rounds of the first pass, %d of the "
                "second, alternating which of a pair goes first.\n",
                FileCount, FileSize, qPrintable(files), FirstPassRounds, rounds);
    std::fflush(stdout);
    QByteArray block(FileSize, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32 *>(block.data()), FileSize / 4);
    for (int i = 0; i < FileCount; ++i) {
        block.replace(0, 4, reinterpret_cast<const char *>(&i), 4);
        DBFile record;
        record.fileName = QStringLiteral("file%1").arg(i);
        record.extensionName = QStringLiteral("bin");
        record.registerDate = QDateTime::currentDateTime();
        record.fileSize = FileSize;
        record.flowStatus = DBFile::StatusUploaded;
        record.md5 = QString::fromLatin1(QCryptographicHash::hash(block, QCryptographicHash::Md5).toHex());
        QFile file(manager.GetDiskPath(record.GetDiskFileName()));
        if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        local.InsertDBFile(record);
        local.WriteFileData(record, QByteArray("stored"));
    }
    std::printf("load average before: %s\n", qPrintable(zubench::LoadAverage()));
    std::fflush(stdout);

    const auto neverStop = [] { return false; };
    Md5sum(files); // every file read once before anything is timed

    zubench::Samples firstPass, md5sum, firstRounds;
    std::unique_ptr<WorkingCopyScan> scan;
    for (int round = 0; round < FirstPassRounds; ++round) {
        double times[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const bool scanTurn = (k == 0) == (round % 2 == 0);
            if (scanTurn) {
                scan = std::make_unique<WorkingCopyScan>(&local, &manager); // nothing hashed yet
                times[0] = TimedMs([&] { scan->Run(nullptr, neverStop); });
            } else {
                times[1] = TimedMs([&] { Md5sum(files); });
            }
        }
        firstPass.add(times[0]);
        md5sum.add(times[1]);
        firstRounds.add(times[0] / times[1]);
    }

    zubench::Samples secondPass, plain, secondRounds;
    int found = 0;
    for (int round = 0; round < rounds; ++round) {
        double times[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const bool scanTurn = (k == 0) == (round % 2 == 0);
            if (scanTurn)
                times[0] = TimedMs([&] { scan->Run(nullptr, neverStop); });
            else
                times[1] = TimedMs([&] { found = SelectAndStat(mdb, files); });
        }
        secondPass.add(times[0]);
        plain.add(times[1]);
        secondRounds.add(times[0] / times[1]);
    }

    std::printf("\nmilliseconds                                   min   median      max  vs plain (medians)\n");
    PrintRow("scan, first pass (hashes every file)", firstPass, md5sum.median());
    PrintRow("md5sum over the same files", md5sum, md5sum.median());
    PrintRow("scan, second pass (nothing changed)", secondPass, plain.median());
    PrintRow("SQLite select of the rows + one stat each", plain, plain.median());
    zubench::PrintRounds("first pass / md5sum per round", firstRounds);
    zubench::PrintRounds("second pass / select + stat per round", secondRounds);
    std::printf("files found by select + stat: %d; restores scheduled by the scan (expected 0): %d\n", found,
                int(manager.tasks.size()));
    std::printf("load average after: %s\n", qPrintable(zubench::LoadAverage()));
    return manager.tasks.isEmpty() && found == FileCount ? 0 : 1;
}
