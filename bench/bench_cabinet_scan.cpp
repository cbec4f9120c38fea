// The scan of uploaded working copies (WorkingCopyScan, what the cabinet's MD5 scan worker runs
// about twice a second) over 1,000 uploaded files of 1 MB each, beside one md5sum over the same
// files. Prints, in milliseconds: the scan's first pass (every file is hashed), its second pass
// (no file changed, so none is hashed again) and md5sum's run. Both run on files already read
// once, so the disk is out of the comparison.
#include "CabinetSchema.h"
#include "DBFile.h"
#include "DataBaseLocalMdb.h"
#include "FakeFileManager.h"
#include "FileTask.h"
#include "WorkingCopyScan.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

using namespace file_browser;

namespace {

constexpr int FileCount = 1000;
constexpr int FileSize = 1024 * 1024;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    std::unique_ptr<QTemporaryDir> temporary;
    QString folder = app.arguments().value(1);
    if (folder.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>();
        folder = temporary->path();
    }
    const QString files = folder + QStringLiteral("/files");
    QDir().mkpath(files);
    const QString mdb = folder + QStringLiteral("/bench.mdb");
    QFile::remove(mdb);
    if (!CabinetSchema::CreateDatabaseFile(mdb)) {
        out << "cannot make " << mdb << "\n";
        return 1;
    }
    DataBaseLocalMdb local(mdb, QString(), QString());
    local.MakesureTaskTable();
    FakeFileManager manager(files);

    out << "writing " << FileCount << " files of " << FileSize << " bytes in " << files << "\n";
    out.flush();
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
            out << "cannot write " << file.fileName() << "\n";
            return 1;
        }
        local.InsertDBFile(record);
        local.WriteFileData(record, QByteArray("stored"));
    }

    WorkingCopyScan scan(&local, &manager);
    const auto timed = [](const std::function<void()> &run) {
        QElapsedTimer timer;
        timer.start();
        run();
        return timer.elapsed();
    };
    const qint64 first = timed([&] { scan.Run(nullptr, [] { return false; }); });
    const qint64 second = timed([&] { scan.Run(nullptr, [] { return false; }); });
    const qint64 md5sum = timed([&] {
        QProcess process;
        process.setWorkingDirectory(files);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("md5sum -- *.bin")});
        process.waitForFinished(-1);
    });
    out << "scan, first pass (hashes every file): " << first << " ms\n";
    out << "scan, second pass (nothing changed):  " << second << " ms\n";
    out << "md5sum over the same files:           " << md5sum << " ms\n";
    out << "restores scheduled (expected 0):      " << manager.tasks.size() << "\n";
    return manager.tasks.isEmpty() ? 0 : 1;
}
