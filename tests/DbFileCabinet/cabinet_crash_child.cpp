// The child program of the kill-and-reopen tests: it opens a writing or reading cabinet in its
// working folder and drives one file through it, printing each stage it reaches on its own line,
// until the file has arrived; the test kills it at chosen moments and starts it again.
//
//   cabinet_crash_child writer <folder> <service port> <tcp> <udp> <ssl> [<disk file>]
//       adds the disk file (first run only), waits until it is stored, submits it, waits until it
//       is uploaded; prints "added <key>", "stored", "submitted", "uploaded".
//   cabinet_crash_child reader <folder> <service port> <tcp> <udp> <ssl> <key> [<md5>]
//       waits until the file has been downloaded and written out whole (in the version with that
//       MD5, when given); prints "done".
//   cabinet_crash_child delete <folder> <service port> <tcp> <udp> <ssl> <key>
//       a writing cabinet that deletes the file, when it still has it ("deleted"), then asks for
//       web scans again and again and prints "settled" once no deletion is pending.
#include "CabinetPrompts.h"
#include "DataBaseLocalMdb.h"
#include "DBFile.h"
#include "FileManagerDBReader.h"
#include "FileManagerDBWriter.h"
#include "FileMD5.h"
#include "FileTask.h"
#include "IUiFileFiller.h"
#include "IUiTreeFiller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace file_browser;

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Answers Yes and opens nothing.
class QuietPrompts : public CabinetPrompts
{
public:
    bool AskYesNo(const QString &, const QString &) override { return true; }
    void Inform(const QString &, const QString &) override {}
    void OpenWithDesktop(const QString &) override {}
};

class FirstFolder : public IUiTreeFiller
{
public:
    void *AddFolderItem(void *, const QString &, qint64 treeId, int) override
    {
        if (!handle)
            handle = treeId;
        return nullptr;
    }
    qint64 handle = 0;
};

class FileHandles : public IUiFileFiller
{
public:
    explicit FileHandles(const QUuid &key)
        : m_key(key)
    {
    }
    void AddFolderItem(const QString &, qint64) override {}
    void AddFileItem(const QString &diskFileName, const QString &, const QString &, const QList<int> &, qint64 dataId,
                     const FileUiState &) override
    {
        if (diskFileName.startsWith(m_key.toString()))
            handle = dataId;
    }
    qint64 handle = 0;

private:
    QUuid m_key;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 7)
        return 2;
    const bool isReader = args.at(1) == QLatin1String("reader");
    const bool deleting = args.at(1) == QLatin1String("delete");
    QDir::setCurrent(args.at(2));

    InitParam param;
    param.userId = QStringLiteral("crash");
    param.moduleId = QStringLiteral("test");
    param.webService.host = QStringLiteral("127.0.0.1");
    param.webService.port = args.at(3).toInt();
    param.webService.contract = QStringLiteral("Cabinet");
    param.webService.path = QStringLiteral("/Cabinet.svc");
    param.webService.nameSpace = QStringLiteral("urn:cabinet/");
    param.fileServer = zuft::FileServerAddress(QStringLiteral("127.0.0.1"), args.at(4).toLong(), args.at(5).toLong(),
                                               args.at(6).toLong());
    param.templateMdbPath = QDir::current().filePath(QStringLiteral("template.mdb"));
    param.mdbPath = QDir::current().filePath(QStringLiteral("writer.mdb"));
    param.isReader = isReader;

    std::unique_ptr<FileManagerDB> manager;
    if (isReader)
        manager = std::make_unique<FileManagerDBReader>(param);
    else
        manager = std::make_unique<FileManagerDBWriter>(param);
    manager->SetPrompts(std::make_shared<QuietPrompts>());
    const QString mdb = isReader ? manager->GetFilesFolder() + QStringLiteral("/crashtest.mdb") : param.mdbPath;
    DataBaseLocalMdb db(mdb, QString(), QString());

    FirstFolder folder;
    manager->FillTree(folder);
    QUuid key;
    if (isReader) {
        key = QUuid(args.value(7));
    } else if (deleting) {
        key = QUuid(args.value(7));
        const std::unique_ptr<DBFile> known(db.GetDBFile(key, nullptr));
        if (known) {
            FileHandles rows(known->keyGuid);
            manager->FillFolder(reinterpret_cast<CatalogTreeItem *>(quintptr(folder.handle)), rows);
            if (!manager->DeleteFile(reinterpret_cast<CatalogTreeItem *>(quintptr(folder.handle)),
                                     reinterpret_cast<DBFile *>(quintptr(rows.handle))))
                return 3;
            say(QStringLiteral("deleted"));
        }
    } else {
        const std::unique_ptr<DBFile> known(db.GetDBFiles(nullptr, 1, 1, {}, nullptr).value(0));
        if (known) {
            key = known->keyGuid;
        } else {
            if (!manager->AddFile(reinterpret_cast<CatalogTreeItem *>(quintptr(folder.handle)), args.value(7), nullptr))
                return 3;
            const std::unique_ptr<DBFile> added(db.GetDBFiles(nullptr, 1, 1, {}, nullptr).value(0));
            key = added->keyGuid;
        }
        say(QStringLiteral("added ") + key.toString());
    }

    QString stage;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (deleting) {
            manager->ScanWebNow();
            if (stage.isEmpty() && db.GetTaskCountByStatus(nullptr, {WebDelete}, {}) == 0) {
                stage = QStringLiteral("settled");
                say(stage);
            }
            return;
        }
        const std::unique_ptr<DBFile> file(db.GetDBFile(key, nullptr));
        if (!file)
            return;
        const int pending = db.GetTaskCountByStatus(&key, {}, {});
        if (isReader) {
            const QString copy = manager->GetDiskPath(file->GetDiskFileName());
            const QString wanted = args.value(8);
            if (file->downloadCount >= 1 && (wanted.isEmpty() || file->md5 == wanted)
                && db.GetTaskCountByStatus(&key, {WebToLocal, Download, LocalDbToDisk}, {}) == 0
                && FileMD5(copy).GetMD5Str() == file->md5) {
                say(QStringLiteral("done"));
                app.quit();
            }
            return;
        }
        const bool storedNow = !db.IsFileDataEmpty(key) && db.GetTaskCountByStatus(&key, {DiskToLocalDb}, {}) == 0;
        if (stage.isEmpty() && storedNow) {
            stage = QStringLiteral("stored");
            say(stage);
        }
        if (stage == QLatin1String("stored")) {
            if (file->flowStatus == DBFile::StatusNotUploaded) {
                FileHandles rows(key);
                manager->FillFolder(reinterpret_cast<CatalogTreeItem *>(quintptr(folder.handle)), rows);
                if (!manager->UploadFile(reinterpret_cast<DBFile *>(quintptr(rows.handle)), nullptr))
                    return;
            }
            stage = QStringLiteral("submitted");
            say(stage);
        }
        if (stage == QLatin1String("submitted") && file->flowStatus == DBFile::StatusUploaded && pending == 0) {
            say(QStringLiteral("uploaded"));
            app.quit();
        }
    });
    poll.start(20);
    app.exec();
    manager->EndThreads();
    return 0;
}
