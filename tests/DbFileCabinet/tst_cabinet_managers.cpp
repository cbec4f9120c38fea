// The reading and writing file managers with all their workers, against the test's own web
// service and an Ice file server on loopback: the user operations and their rights, handles, the
// folder cache and its notices, status texts, shutdown, two cabinets in one process, and a file's
// whole road from one side to the other and back.
#include "CabinetArchive.h"
#include "CabinetPrompts.h"
#include "CabinetSchema.h"
#include "CabinetTestFiles.h"
#include "DataBaseLocalMdb.h"
#include "CabinetTestServers.h"
#include "FileManagerDBReader.h"
#include "FileManagerDBWriter.h"
#include "FileTask.h"
#include "ZuBaseFunction.h"
#include "IDBTaskThread.h"
#include "IFileTransferListener.h"
#include "IRightCheck.h"
#include "IUiFileFiller.h"
#include "IUiTreeFiller.h"
#include "ZuSmartList.h"
#include "ZuTestSupport.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using namespace file_browser;
using namespace cabinettest;

namespace {

// What the managers told their listener, one line per notice ("added t d", "changed d",
// "deleted t d", "warnings t n", "status", "transfer d").
struct NoticeLog
{
    // Guards lines. It is mutable because Count is const and still has to hold it while it walks
    // the list.
    mutable QMutex lock;
    QStringList lines;
    void Add(const QString &line)
    {
        QMutexLocker locker(&lock);
        lines.append(line);
    }
    // Counts by the start of a line, so the caller chooses how narrow the question is: "changed"
    // counts the changes of all files, "changed 12" those of lines that begin so, "deleted 3 12" a
    // deletion in folder 3.
    int Count(const QString &prefix) const
    {
        QMutexLocker locker(&lock);
        int count = 0;
        for (const QString &line : lines)
            count += line.startsWith(prefix) ? 1 : 0;
        return count;
    }
};

// Turns callbacks into lines of a shared log. The log is held by shared pointer, so the test can
// read it whatever has become of the manager and of this listener.
class RecordingListener : public IFileTransferListener
{
public:
    explicit RecordingListener(std::shared_ptr<NoticeLog> log)
        : m_log(std::move(log))
    {
    }
    // The log keeps just the handle; the key and the two byte figures are dropped, so a test can
    // tell that a transfer was reported but not how far it had come.
    void OnFileTransfer(qint64 dataId, const QUuid &, qint64, qint64) override
    {
        m_log->Add(QStringLiteral("transfer %1").arg(dataId));
    }
    void OnStatusBarChanged() override { m_log->Add(QStringLiteral("status")); }
    void OnTreeWarningCountChanged(qint64 treeId, long count) override
    {
        m_log->Add(QStringLiteral("warnings %1 %2").arg(treeId).arg(count));
    }
    void OnFileChanged(qint64 dataId) override { m_log->Add(QStringLiteral("changed %1").arg(dataId)); }
    void OnFileAdded(qint64 treeId, qint64 dataId) override
    {
        m_log->Add(QStringLiteral("added %1 %2").arg(treeId).arg(dataId));
    }
    void OnFileDeleted(qint64 treeId, qint64 dataId) override
    {
        m_log->Add(QStringLiteral("deleted %1 %2").arg(treeId).arg(dataId));
    }

private:
    std::shared_ptr<NoticeLog> m_log;
};

// Answers every question with answer and notes what was shown and opened.
class ScriptedPrompts : public CabinetPrompts
{
public:
    // What the prompts of one test share. The test keeps its own reference in m_prompts, sets
    // answer before the call that asks, and reads shown and opened afterwards. The lock lets
    // prompts be called from other threads than the test's.
    struct Record
    {
        QMutex lock;
        bool answer = true;
        QStringList shown;
        QStringList opened;
    };
    explicit ScriptedPrompts(std::shared_ptr<Record> record)
        : m_record(std::move(record))
    {
    }
    // Questions and plain messages go into the same list, so shown.size() counts both. The title
    // is not recorded.
    bool AskYesNo(const QString &, const QString &text) override
    {
        QMutexLocker locker(&m_record->lock);
        m_record->shown.append(text);
        return m_record->answer;
    }
    void Inform(const QString &, const QString &text) override
    {
        QMutexLocker locker(&m_record->lock);
        m_record->shown.append(text);
    }
    // Notes the path in place of opening anything, so no desktop program starts during a test.
    void OpenWithDesktop(const QString &path) override
    {
        QMutexLocker locker(&m_record->lock);
        m_record->opened.append(path);
    }

private:
    std::shared_ptr<Record> m_record;
};

// A rights hook that allows what its sets name.
class SetRightCheck : public IRightCheck
{
public:
    // The statuses 7 and 8 lie outside the range -1 to 2 that the rows without a hook use. An
    // action allowed at 7 or 8 therefore shows that the hook was asked, and one refused at 0 or 2
    // shows that it replaces the built-in rule.
    bool CheckGoback(int status) override { return status == 7; }
    bool CheckModify(int status) override { return status == 7; }
    bool CheckUpload(int status) override { return status == 7; }
    bool CheckDelete(int status) override { return status == 8; }
};

struct FolderRow
{
    QString title;
    qint64 handle;
    int warnings;
};

// Collects the tree as a flat list in the order the manager adds the folders. The parent item is
// ignored, so a subfolder is found by its title just like a top-level one.
class TreeRows : public IUiTreeFiller
{
public:
    // The returned pointer stands for the new item and is the same for all folders. It only has to
    // be non-null, since nothing here reads it back when it comes in as a parent.
    void *AddFolderItem(void *, const QString &title, qint64 treeId, int warningCount) override
    {
        rows.append({title, treeId, warningCount});
        return &rows;
    }
    // The first folder with the title wins, and 0 means that there is none. Tests check the handle
    // against 0 before they turn it into a pointer.
    qint64 Handle(const QString &title) const
    {
        for (const FolderRow &row : rows) {
            if (row.title == title)
                return row.handle;
        }
        return 0;
    }
    QList<FolderRow> rows;
};

struct FileRow
{
    QString name;
    QString extension;
    QList<int> actions;
    qint64 handle;
    FileUiState state;
};

// Collects one folder's content: the titles of its subfolders and, for its files, the full row
// with the actions offered. The handle of a subfolder is not kept; it comes from TreeRows.
class FolderRows : public IUiFileFiller
{
public:
    void AddFolderItem(const QString &title, qint64) override { folders.append(title); }
    void AddFileItem(const QString &, const QString &fileName, const QString &extension, const QList<int> &actions,
                     qint64 dataId, const FileUiState &state) override
    {
        files.append({fileName, extension, actions, dataId, state});
    }
    QStringList folders;
    QList<FileRow> files;
};

} // namespace

// Runs the managers against servers that live for the whole run and a work folder that lives for
// one test row. QtTest calls init and cleanup around each row, and the slots ending in _data
// supply the rows. Tests that look at queued tasks or exact notices call EndThreads first, so that
// no worker consumes a task or adds a notice. Tests of a file's road leave the workers running and
// poll the databases, the service and the disk with the QTRY macros.
class TestCabinetManagers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void formatSize_data();
    void formatSize();
    void addFileStoresItAndNamesItWhole();
    void writerRights_data();
    void writerRights();
    void readerRights_data();
    void readerRights();
    void deleteFile_data();
    void deleteFile();
    void uploadFile_data();
    void uploadFile();
    void gobackFile_data();
    void gobackFile();
    void uploadAllWithNothingAllowed();
    void folders();
    void unknownHandlesAreRefused();
    void notices();
    void statusTexts();
    void refusedReaderIds_data();
    void refusedReaderIds();
    void endThreadsTwice();
    void twoCabinetsEachSeeAllPages();
    void fileTravelsBothWays();
    void serverKeepingRightCodeAsSent_data();
    void serverKeepingRightCodeAsSent();
    void heldDownloadLeavesTheWorkingCopy();
    void sizesOf2GiBAndMore();

private:
    InitParam param(const QString &user, bool reader);
    std::unique_ptr<FileManagerDBWriter> writer(IRightCheck *rights = nullptr);
    std::unique_ptr<FileManagerDBReader> reader(const QString &user = QStringLiteral("reader"),
                                                IRightCheck *rights = nullptr);
    // The handle of a top-level folder and its file rows.
    qint64 folderHandle(FileManagerDB &manager, const QString &title);
    QList<FileRow> filesOf(FileManagerDB &manager, qint64 folder);
    QString diskFile(const QString &name, const QByteArray &content);
    DBFile stored(const QString &mdbPath, const QUuid &key);
    void setStatus(const QString &mdbPath, const QUuid &key, int status);
    // Puts a version of a file on the file server and its record on the web service.
    void publish(DBFile record, const QByteArray &content);
    // Adds a file "a.txt" holding content to the folder, ends the workers (nothing moves any more)
    // and gives the file the status; its handle, 0 when it could not be added.
    qint64 addStillFile(FileManagerDB &manager, qint64 folder, const QByteArray &content, int status);

    std::unique_ptr<CabinetTestServers> m_servers;
    // Points into m_servers and owns nothing, so it is valid from initTestCase until
    // cleanupTestCase.
    FakeCabinetService *m_service = nullptr;
    // Holds the databases, the disk files and the readers' folder of one row. It is replaced in
    // init, so rows share no files.
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_template;
    std::shared_ptr<NoticeLog> m_notices;
    std::shared_ptr<ScriptedPrompts::Record> m_prompts;
};

// When a check fails here QtTest runs none of the test functions, so the tests can use m_service
// without testing it for null.
void TestCabinetManagers::initTestCase()
{
    m_servers = std::make_unique<CabinetTestServers>();
    QVERIFY2(m_servers->IsValid(), qPrintable(m_servers->Error()));
    m_service = &m_servers->Service();
}

// The borrowed pointer is cleared before its owner goes.
void TestCabinetManagers::cleanupTestCase()
{
    m_service = nullptr;
    m_servers.reset();
}

// Runs before each row of each test. The order matters: the folder comes first, then the current
// folder is moved into it, then the template is made and filled, and the writer's database is
// copied from the filled template.
void TestCabinetManagers::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    // A link is enough, because the certificates belong to m_servers, which outlives the work
    // folder.
    QVERIFY(QFile::link(m_servers->Certs().CertsPath(), m_work->filePath(QStringLiteral("certs"))));
    QVERIFY(QDir::setCurrent(m_work->path()));
    m_template = m_work->filePath(QStringLiteral("template.mdb"));
    QVERIFY(CabinetSchema::CreateDatabaseFile(m_template));
    // The database object is a temporary that dies at the end of this statement, so its connection
    // is closed before the file is copied below. The null parent makes "Docs" a top-level folder.
    DataBaseLocalMdb(m_template, QString(), QString()).InsertDBTree(
        CatalogTreeItem(QUuid::createUuid(), QUuid(), QStringLiteral("Docs"), 0));
    // Copying, not creating a second database, gives both sides a "Docs" row with the same key. A
    // record that names this key as its folder then finds its place in the writer's database and
    // in one made from the template.
    QVERIFY(QFile::copy(m_template, m_work->filePath(QStringLiteral("writer.mdb"))));
    m_notices = std::make_shared<NoticeLog>();
    m_prompts = std::make_shared<ScriptedPrompts::Record>();
    // The service outlives the row, so records that an earlier row put there have to go before the
    // new one counts files.
    m_service->Clear();
}

// QtTest calls this after the test function has returned, when its local managers are destroyed.
// The wait comes first because a worker still running would have its database and files deleted
// under it.
void TestCabinetManagers::cleanup()
{
    QTRY_COMPARE(IDBTaskThread::LiveCount(), 0);
    // Steps out of the work folder before it is deleted. The folder of the certificates belongs to
    // m_servers and exists until the end of the run.
    QDir::setCurrent(m_servers->Certs().Path());
    m_work.reset();
}

// Gives both sides the same servers, template and notice log. The module "m" is joined to the user
// to name a reader's database, which is why the tests open "readerm.mdb" for the user "reader". A
// new listener is made for each manager, but all of them write to m_notices.
InitParam TestCabinetManagers::param(const QString &user, bool reader)
{
    InitParam init;
    init.userId = user;
    init.moduleId = QStringLiteral("m");
    init.webService = m_service->Address();
    init.fileServer = m_servers->FileServer().Address();
    init.templateMdbPath = m_template;
    init.mdbPath = m_work->filePath(QStringLiteral("writer.mdb"));
    init.listener = new RecordingListener(m_notices);
    init.isReader = reader;
    return init;
}

// The workers start in the constructor, so what init holds must be complete before it. The prompts
// are set before the test gets the manager, so questions raised by the test's own calls end up in
// m_prompts. With a null hook the built-in rights apply.
std::unique_ptr<FileManagerDBWriter> TestCabinetManagers::writer(IRightCheck *rights)
{
    InitParam init = param(QStringLiteral("writer"), false);
    init.rightCheck = rights;
    auto manager = std::make_unique<FileManagerDBWriter>(init);
    manager->SetPrompts(std::make_shared<ScriptedPrompts>(m_prompts));
    return manager;
}

// The user decides the name of the database, so two readers with different users in one test have
// separate cabinets, while two with the same user would share one.
std::unique_ptr<FileManagerDBReader> TestCabinetManagers::reader(const QString &user, IRightCheck *rights)
{
    InitParam init = param(user, true);
    init.rightCheck = rights;
    auto manager = std::make_unique<FileManagerDBReader>(init);
    manager->SetPrompts(std::make_shared<ScriptedPrompts>(m_prompts));
    return manager;
}

// Fills the whole tree to find one folder. The handle is the address of the manager's own object
// in integer form, so it means something to that manager alone and just as long as the object
// lives. It is 0 when no folder has the title.
qint64 TestCabinetManagers::folderHandle(FileManagerDB &manager, const QString &title)
{
    TreeRows rows;
    manager.FillTree(rows);
    return rows.Handle(title);
}

// Not a mere look: filling a folder also makes the manager cache its files, after which new
// records there are told to the listener. The test of the notices depends on this.
QList<FileRow> TestCabinetManagers::filesOf(FileManagerDB &manager, qint64 folder)
{
    FolderRows rows;
    manager.FillFolder(FromHandle<CatalogTreeItem>(folder), rows);
    return rows.files;
}

// Puts the file in a subfolder of its own, so it is distinct from the working copies the managers
// keep. A second call with the same name replaces the content.
QString TestCabinetManagers::diskFile(const QString &name, const QByteArray &content)
{
    const QString path = m_work->filePath(QStringLiteral("desktop/") + name);
    QDir().mkpath(QFileInfo(path).path());
    WriteFile(path, content);
    return path;
}

// Opens its own connection on each call and so reads what is in the database, not what a manager
// has cached. A missing record comes back as one with a null key, an empty MD5 and zeros. Polling
// for an MD5, an uploaded status or a count of 1 thus simply goes on, but status 0 does not prove
// that the record exists.
DBFile TestCabinetManagers::stored(const QString &mdbPath, const QUuid &key)
{
    const std::unique_ptr<DBFile> file(DataBaseLocalMdb(mdbPath, QString(), QString()).GetDBFile(key, nullptr));
    return file ? *file : DBFile(QUuid(), QUuid(), QString(), QString(), QDateTime(), 0, 0, QString(), 0, 0);
}

// Changes the database alone. A manager that has the file cached does not hear of it, so
// addStillFile sets the status of the cached object as well.
void TestCabinetManagers::setStatus(const QString &mdbPath, const QUuid &key, int status)
{
    DataBaseLocalMdb db(mdbPath, QString(), QString());
    const DBFile before = stored(mdbPath, key);
    DBFile after = before;
    after.flowStatus = status;
    db.UpdateDBFile(before, after);
}

// The archive is written before the record is put on the service. A running reader may scan at any
// moment, and a record that came first could send it to the file server for content that is not
// there yet.
void TestCabinetManagers::publish(DBFile record, const QByteArray &content)
{
    const QString path = diskFile(QStringLiteral("published.bin"), content);
    QByteArray archive;
    QString message;
    QVERIFY2(CabinetArchive::Pack(path, &archive, &message), qPrintable(message));
    // MD5 and size describe the plain content, not the packed archive, because the tests compare
    // them with the unpacked file. The record is a copy, so the caller's own keeps its old MD5.
    record.md5 = Md5Of(content);
    record.fileSize = content.size();
    QVERIFY(WriteFile(m_servers->FileServerRoot() + QLatin1Char('/') + record.GetDiskFileName(), archive));
    m_service->PutFile(record);
}

qint64 TestCabinetManagers::addStillFile(FileManagerDB &manager, qint64 folder, const QByteArray &content, int status)
{
    // The workers end first: none may store the new copy before the test looks at its tasks.
    manager.EndThreads();
    if (!manager.AddFile(FromHandle<CatalogTreeItem>(folder), diskFile(QStringLiteral("a.txt"), content), nullptr))
        return 0;
    // Taking the first row works because the callers pass a folder that was empty before.
    const qint64 handle = filesOf(manager, folder).first().handle;
    // The status goes into the database and then into the cached object. With only one of them
    // set, the manager would judge the rights by one value while the test read the other.
    setStatus(m_work->filePath(QStringLiteral("writer.mdb")), FromHandle<DBFile>(handle)->keyGuid, status);
    // The key was read through this same object, which the manager keeps for as long as the record
    // is cached, so the change is seen by its next call.
    FromHandle<DBFile>(handle)->flowStatus = status;
    return handle;
}

// The rows sit on both sides of the limits where the unit changes. The unit is chosen from the
// bytes before rounding, so 1048575 stays in KB: 1048575 / 1024 is 1023.999, which two decimals
// round to 1024.00KB.
void TestCabinetManagers::formatSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0B";
    QTest::newRow("1023") << qint64(1023) << "1023B";
    QTest::newRow("1024") << qint64(1024) << "1.00KB";
    QTest::newRow("1048575") << qint64(1048575) << "1024.00KB";
    QTest::newRow("1048576") << qint64(1048576) << "1.00M";
    QTest::newRow("1073741824") << qint64(1073741824) << "1.00G";
    // A negative number is below the first limit and is printed as plain bytes.
    QTest::newRow("-5") << qint64(-5) << "-5B";
    // 5 * 2^32 is 20 * 2^30. Its low 32 bits are all zero, so a calculation that lost the upper
    // half would give 0B here.
    QTest::newRow("5 * 2^32") << qint64(5) * (qint64(1) << 32) << "20.00G";
}

void TestCabinetManagers::formatSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(zubasefunction::FormatByteSize(bytes), text);
}

// Two names that differ before the last dot must both survive whole: "report.v1.docx" splits into
// the name "report.v1" and the extension "docx". Cutting at the first dot would make both files
// "report".
void TestCabinetManagers::addFileStoresItAndNamesItWhole()
{
    auto manager = writer();
    const qint64 docs = folderHandle(*manager, QStringLiteral("Docs"));
    QVERIFY(docs);
    QVERIFY(filesOf(*manager, docs).isEmpty());
    const QByteArray first = RandomBytes(5000, 1);
    QVERIFY(manager->AddFile(FromHandle<CatalogTreeItem>(docs), diskFile(QStringLiteral("report.v1.docx"), first), nullptr));
    QVERIFY(manager->AddFile(FromHandle<CatalogTreeItem>(docs), diskFile(QStringLiteral("report.v2.docx"), "two"), nullptr));
    // A path that does not exist is refused, and the row count of 2 below shows that the attempt
    // left no record behind.
    QVERIFY(!manager->AddFile(FromHandle<CatalogTreeItem>(docs), m_work->filePath(QStringLiteral("missing.txt")), nullptr));
    const QList<FileRow> rows = filesOf(*manager, docs);
    QCOMPARE(rows.size(), 2);
    QStringList names;
    for (const FileRow &row : rows)
        names.append(row.name + QLatin1Char('.') + row.extension);
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("report.v1.docx"), QStringLiteral("report.v2.docx")}));
    // The order of rows within a folder is not relied on, so the file is picked by name. Its 5000
    // bytes and MD5 are checked below.
    const FileRow row = rows.first().name == QLatin1String("report.v1") ? rows.first() : rows.last();
    // Action 0 goes with the right to upload and 2 with the right to delete, as the rows of
    // writerRights show; 1, the return, is the reader's.
    QCOMPARE(row.actions, (QList<int>{0, 2}));
    const DBFile *record = FromHandle<DBFile>(row.handle);
    const QString mdb = m_work->filePath(QStringLiteral("writer.mdb"));
    QCOMPARE(stored(mdb, record->keyGuid).md5, Md5Of(first));
    QCOMPARE(stored(mdb, record->keyGuid).fileSize, 5000);
    QCOMPARE(stored(mdb, record->keyGuid).flowStatus, int(DBFile::StatusNotUploaded));
    QCOMPARE(ReadFile(manager->GetDiskPath(record->GetDiskFileName())), first);
    // The disk-to-database worker stores the working copy and finishes its task.
    DataBaseLocalMdb db(mdb, QString(), QString());
    QTRY_VERIFY(!db.IsFileDataEmpty(record->keyGuid));
    QTRY_COMPARE(db.GetTaskCountByStatus(&record->keyGuid, {}, {}), 0);
}

// Without a hook the statuses 0 and -1 leave the file in the writer's hands, and 1 and 2 take it
// away. The last row uses 0 again with a hook that knows just 7 and 8: what the built-in rule
// allows is now refused.
void TestCabinetManagers::writerRights_data()
{
    QTest::addColumn<bool>("hook");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("modify");
    QTest::addColumn<QList<int>>("actions");
    QTest::newRow("not uploaded") << false << 0 << true << QList<int>{0, 2};
    QTest::newRow("returned") << false << -1 << true << QList<int>{0, 2};
    QTest::newRow("uploading") << false << 1 << false << QList<int>{};
    QTest::newRow("uploaded") << false << 2 << false << QList<int>{};
    QTest::newRow("hook allows modify and upload") << true << 7 << true << QList<int>{0};
    QTest::newRow("hook allows delete") << true << 8 << false << QList<int>{2};
    QTest::newRow("hook refuses") << true << 0 << false << QList<int>{};
}

void TestCabinetManagers::writerRights()
{
    QFETCH(bool, hook);
    QFETCH(int, status);
    QFETCH(bool, modify);
    QFETCH(QList<int>, actions);
    auto manager = writer(hook ? new SetRightCheck : nullptr);
    const DBFile file = RecordFor("x", status);
    QCOMPARE(manager->CanModifyFile(file), modify);
    // Modify and upload share one expected column, since both rules, built-in and hook, treat them
    // alike.
    QCOMPARE(manager->CanUploadFile(file), modify);
    QCOMPARE(manager->GetFileActions(file), actions);
    // This holds for status 7 too, where the hook would allow a return: the writing side does not
    // offer it whatever the hook says.
    QVERIFY(!manager->CanGobackFile(file));
    QVERIFY(manager->CanAddFile() && manager->CanUploadAll() && !manager->CanGobackAll());
    QCOMPARE(manager->GetTransferKind(), Upload);
}

// The last two rows are a pair: the hook allows 7, which the built-in rule has no use for, and
// refuses 2, which the built-in rule allows.
void TestCabinetManagers::readerRights_data()
{
    QTest::addColumn<bool>("hook");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("goback");
    QTest::newRow("uploaded") << false << 2 << true;
    QTest::newRow("returned") << false << -1 << false;
    QTest::newRow("not uploaded") << false << 0 << false;
    QTest::newRow("hook allows") << true << 7 << true;
    QTest::newRow("hook refuses") << true << 2 << false;
}

void TestCabinetManagers::readerRights()
{
    QFETCH(bool, hook);
    QFETCH(int, status);
    QFETCH(bool, goback);
    auto manager = reader(QStringLiteral("reader"), hook ? new SetRightCheck : nullptr);
    const DBFile file = RecordFor("x", status);
    QCOMPARE(manager->CanGobackFile(file), goback);
    QCOMPARE(manager->GetFileActions(file), goback ? QList<int>{1} : QList<int>{});
    // At status 7 the hook says yes to modify and upload, and the reading side still refuses both.
    // The hook narrows or widens the actions a side has; it does not lend it those of the other
    // side.
    QVERIFY(!manager->CanModifyFile(file) && !manager->CanUploadFile(file));
    QVERIFY(!manager->CanAddFile() && !manager->CanUploadAll() && manager->CanGobackAll());
    QCOMPARE(manager->GetTransferKind(), Download);
}

// A returned file has been on the server, so its deletion must be passed on with a WebDelete task.
// A file not yet uploaded is known here alone and needs none.
void TestCabinetManagers::deleteFile_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("webDelete");
    QTest::newRow("not uploaded") << 0 << false;
    QTest::newRow("returned") << -1 << true;
}

void TestCabinetManagers::deleteFile()
{
    QFETCH(int, status);
    QFETCH(bool, webDelete);
    auto manager = writer();
    const qint64 docs = folderHandle(*manager, QStringLiteral("Docs"));
    const qint64 handle = addStillFile(*manager, docs, "a", status);
    QVERIFY(handle);
    // A copy, because DeleteFile ends the object behind the handle and the key and disk name are
    // still needed for the checks after it.
    const DBFile record = *FromHandle<DBFile>(handle);
    const QString mdb = m_work->filePath(QStringLiteral("writer.mdb"));
    QVERIFY(manager->DeleteFile(FromHandle<CatalogTreeItem>(docs), FromHandle<DBFile>(handle)));
    QCOMPARE(m_notices->Count(QStringLiteral("deleted %1 %2").arg(docs).arg(handle)), 1);
    QVERIFY(!QFile::exists(manager->GetDiskPath(record.GetDiskFileName())));
    DataBaseLocalMdb db(mdb, QString(), QString());
    QCOMPARE(db.GetDBFile(record.keyGuid, nullptr), nullptr);
    // The workers have ended, so a queued WebDelete stays in the table and can be counted.
    QCOMPARE(db.GetTaskCountByStatus(&record.keyGuid, {WebDelete}, {}), webDelete ? 1 : 0);
    // The handle died with the record: it is refused from now on.
    QVERIFY(!manager->UploadFile(FromHandle<DBFile>(handle), nullptr));
    QVERIFY(filesOf(*manager, docs).isEmpty());
}

// The question is asked when the working copy differs from the record. The first row leaves it
// alone and expects no question; the other two edit it and answer No and Yes.
void TestCabinetManagers::uploadFile_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("changeCopy");
    QTest::addColumn<bool>("answer");
    QTest::newRow("returned, copy unchanged") << -1 << false << true;
    QTest::newRow("copy changed, No") << 0 << true << false;
    QTest::newRow("copy changed, Yes") << 0 << true << true;
}

// The answer decides which MD5 the record gets, not whether the file is submitted: UploadFile
// succeeds after No as well, and the record then keeps the MD5 of "original".
void TestCabinetManagers::uploadFile()
{
    QFETCH(int, status);
    QFETCH(bool, changeCopy);
    QFETCH(bool, answer);
    auto manager = writer();
    const qint64 docs = folderHandle(*manager, QStringLiteral("Docs"));
    const qint64 handle = addStillFile(*manager, docs, "original", status);
    QVERIFY(handle);
    const DBFile record = *FromHandle<DBFile>(handle);
    const QString mdb = m_work->filePath(QStringLiteral("writer.mdb"));
    if (changeCopy)
        WriteFile(manager->GetDiskPath(record.GetDiskFileName()), "edited on disk");
    // Has to be set before UploadFile, which asks and reads the answer within the call.
    m_prompts->answer = answer;
    QVERIFY(manager->UploadFile(FromHandle<DBFile>(handle), nullptr));
    QCOMPARE(m_prompts->shown.size(), changeCopy ? 1 : 0);
    const DBFile after = stored(mdb, record.keyGuid);
    // The status changes within the call, in the database and in the cached object, though no
    // worker is running. The file then no longer counts as the writer's to edit.
    QCOMPARE(after.flowStatus, int(DBFile::StatusUploading));
    QCOMPARE(after.md5, changeCopy && answer ? Md5Of("edited on disk") : Md5Of("original"));
    QCOMPARE(FromHandle<DBFile>(handle)->flowStatus, int(DBFile::StatusUploading));
    DataBaseLocalMdb db(mdb, QString(), QString());
    // Submitting queues a request and not the transfer itself: there is one UploadRequest and no
    // Upload yet.
    QCOMPARE(db.GetTaskCountByStatus(&record.keyGuid, {UploadRequest}, {}), 1);
    QCOMPARE(db.GetTaskCountByStatus(&record.keyGuid, {Upload}, {}), 0);
    // The working copy is still to be stored (the workers were ended): one store is pending.
    QCOMPARE(db.GetTaskCountByStatus(&record.keyGuid, {DiskToLocalDb}, {}), 1);
}

void TestCabinetManagers::gobackFile_data()
{
    QTest::addColumn<QString>("web"); // "up", "down", or the method the service refuses
    QTest::newRow("web down") << "down";
    QTest::newRow("web up") << "up";
    QTest::newRow("reason refused") << "InsertFlowTable";
    QTest::newRow("return refused") << "UpdateDbFile";
}

// A return is done within the call, with no worker's help, and must happen on both sides or on
// neither. The rows make the service fail as a whole or refuse one of the two steps, the reason or
// the new status.
void TestCabinetManagers::gobackFile()
{
    QFETCH(QString, web);
    const bool webDown = web != QLatin1String("up");
    auto manager = reader();
    const QString mdb = manager->GetFilesFolder() + QStringLiteral("/readerm.mdb");
    const qint64 docs = folderHandle(*manager, QStringLiteral("Docs"));
    manager->EndThreads();
    DBFile file = RecordFor("content");
    {
        DataBaseLocalMdb db(mdb, QString(), QString());
        TreeRows rows;
        // The list holds a single folder, "Docs" from the template, and the smart pointer takes it
        // over, so nothing of the list is left to free.
        const std::unique_ptr<CatalogTreeItem> folder(db.GetTreeList(nullptr, nullptr).first());
        // Without the key of "Docs" the record would belong to no folder shown, and filesOf below
        // would find no row.
        file.catalogTreeGuid = folder->keyGuid;
        db.InsertDBFile(file);
    }
    m_service->PutFile(file);
    // The record is put on the service before the failure is switched on. Files and FlowTables
    // still answer afterwards, because they look into the service's store from inside the process.
    if (web == QLatin1String("down"))
        m_service->SetFailing({QStringLiteral("*")});
    else if (webDown)
        m_service->SetRefused({web});
    const qint64 handle = filesOf(*manager, docs).first().handle;
    QCOMPARE(manager->GobackFile(FromHandle<DBFile>(handle), QStringLiteral("字迹不清"), nullptr), !webDown);
    const DBFile after = stored(mdb, file.keyGuid);
    // On failure the record stays uploaded, so the return can be tried again; on success both the
    // database and the cached object say returned.
    QCOMPARE(after.flowStatus, webDown ? int(DBFile::StatusUploaded) : int(DBFile::StatusReturned));
    QCOMPARE(FromHandle<DBFile>(handle)->flowStatus, after.flowStatus);
    // In the row "return refused" the service accepts the reason and refuses the status, and yet
    // no history row may be left there.
    QCOMPARE(m_service->FlowTables(file.keyGuid).size(), webDown ? 0 : 1);
    const QString tips = manager->GetFileTips(FromHandle<DBFile>(handle));
    QVERIFY(tips.startsWith(QStringLiteral("文件更新日期：")));
    // Without history the tips end with the status. After a return a blank line and the history
    // follow, ending with the reason given to GobackFile.
    if (webDown) {
        QVERIFY(tips.endsWith(QStringLiteral("状态：已上传")));
        QCOMPARE(m_service->Files().value(file.keyGuid).flowStatus, int(DBFile::StatusUploaded));
    } else {
        QVERIFY(tips.contains(QStringLiteral("状态：退回\n\n")));
        QVERIFY(tips.endsWith(QStringLiteral(" 退回，原因：字迹不清")));
        QCOMPARE(m_service->Files().value(file.keyGuid).flowStatus, int(DBFile::StatusReturned));
    }
}

void TestCabinetManagers::uploadAllWithNothingAllowed()
{
    auto manager = writer();
    manager->EndThreads();
    // Starting the manager may already have sent status notices, so the count is compared with
    // this one and not with zero.
    const int notices = m_notices->Count(QStringLiteral("status"));
    manager->UploadAll();
    QCOMPARE(m_prompts->shown, QStringList{QStringLiteral("没有需要上传的文件")});
    QCOMPARE(m_notices->Count(QStringLiteral("status")), notices);
}

// A folder may be deleted just when it holds neither files nor folders: "Full" holds a file and
// "Docs" holds folders, so both stay and "Empty" goes.
void TestCabinetManagers::folders()
{
    auto manager = writer();
    const qint64 docs = folderHandle(*manager, QStringLiteral("Docs"));
    QVERIFY(manager->AddFolder(FromHandle<CatalogTreeItem>(docs), QStringLiteral("Empty")));
    QVERIFY(manager->AddFolder(FromHandle<CatalogTreeItem>(docs), QStringLiteral("Full")));
    TreeRows tree;
    manager->FillTree(tree);
    const qint64 full = tree.Handle(QStringLiteral("Full"));
    QVERIFY(manager->AddFile(FromHandle<CatalogTreeItem>(full), diskFile(QStringLiteral("f.txt"), "f"), nullptr));
    // A folder holding files or folders is kept: deleting its row alone would lose them.
    QVERIFY(!manager->DeleteFolder(FromHandle<CatalogTreeItem>(full)));
    QVERIFY(!manager->DeleteFolder(FromHandle<CatalogTreeItem>(docs)));
    QVERIFY(manager->DeleteFolder(FromHandle<CatalogTreeItem>(tree.Handle(QStringLiteral("Empty")))));
    FolderRows rows;
    manager->FillFolder(FromHandle<CatalogTreeItem>(docs), rows);
    QCOMPARE(rows.folders, QStringList{QStringLiteral("Full")});
    // A second manager reads the same tree from the database.
    manager.reset();
    auto again = writer();
    TreeRows reread;
    again->FillTree(reread);
    QStringList titles;
    for (const FolderRow &row : reread.rows)
        titles.append(row.title);
    QCOMPARE(titles, (QStringList{QStringLiteral("Docs"), QStringLiteral("Full")}));
}

// The two objects are real but do not belong to the manager. It must look a pointer up among its
// own objects before it uses it; that same lookup is what refuses a handle whose record was
// deleted.
void TestCabinetManagers::unknownHandlesAreRefused()
{
    auto manager = writer();
    manager->EndThreads();
    CatalogTreeItem strayFolder;
    DBFile strayFile = RecordFor("stray", DBFile::StatusNotUploaded);
    const QString path = diskFile(QStringLiteral("x.txt"), "x");
    QVERIFY(!manager->AddFile(&strayFolder, path, nullptr));
    QVERIFY(!manager->AddFolder(&strayFolder, QStringLiteral("x")));
    QVERIFY(!manager->DeleteFolder(&strayFolder));
    QVERIFY(!manager->UpdateFile(&strayFile, path, nullptr));
    QVERIFY(!manager->UploadFile(&strayFile, nullptr));
    QVERIFY(!manager->DeleteFile(&strayFolder, &strayFile));
    QVERIFY(!manager->GobackFile(&strayFile, QStringLiteral("r"), nullptr));
    QVERIFY(!manager->OpenFile(&strayFile));
    QVERIFY(manager->GetFileTips(&strayFile).isEmpty());
    FolderRows rows;
    manager->FillFolder(&strayFolder, rows);
    QVERIFY(rows.files.isEmpty() && rows.folders.isEmpty());
    // Read through a separate connection: the refused calls must not have written a record either.
    QCOMPARE(DataBaseLocalMdb(m_work->filePath(QStringLiteral("writer.mdb")), QString(), QString())
                 .GetFileCount(nullptr, nullptr),
             qint64(0));
}

// The workers end first, so the notices counted here come from the test's own calls.
void TestCabinetManagers::notices()
{
    auto manager = writer();
    manager->EndThreads();
    QVERIFY(manager->GetTransferProgress().isEmpty());
    const qint64 docs = folderHandle(*manager, QStringLiteral("Docs"));
    QVERIFY(manager->AddFolder(FromHandle<CatalogTreeItem>(docs), QStringLiteral("Other")));
    TreeRows tree;
    manager->FillTree(tree);
    const qint64 other = tree.Handle(QStringLiteral("Other"));
    // Files of a folder never filled are not cached: a new record there sends nothing.
    DBFile unloaded = RecordFor("u");
    unloaded.catalogTreeGuid = FromHandle<CatalogTreeItem>(other)->keyGuid;
    // The record names a folder the manager knows but has not filled. Its files will be read from
    // the database when it is, so there is no row to tell the listener about yet.
    manager->NotifyFileAdded(unloaded);
    QCOMPARE(m_notices->Count(QStringLiteral("added")), 0);

    QVERIFY(manager->AddFile(FromHandle<CatalogTreeItem>(docs), diskFile(QStringLiteral("d.txt"), "d"), nullptr));
    const qint64 inDocs = filesOf(*manager, docs).first().handle;
    // Fills "Other" while it is empty, so that from here on its files are cached as those of
    // "Docs" are.
    QVERIFY(filesOf(*manager, other).isEmpty());
    QVERIFY(manager->AddFile(FromHandle<CatalogTreeItem>(other), diskFile(QStringLiteral("o.txt"), "o"), nullptr));
    const qint64 inOther = filesOf(*manager, other).first().handle;

    // The cached object itself: nothing to tell. A copy with a change: one notice.
    manager->NotifyFileChanged(nullptr, *FromHandle<DBFile>(inDocs));
    QCOMPARE(m_notices->Count(QStringLiteral("changed")), 0);
    // A copy is needed: changing the cached object directly would leave the manager nothing to
    // compare, as the call above shows.
    DBFile changed = *FromHandle<DBFile>(inDocs);
    changed.fileName = QStringLiteral("renamed");
    manager->NotifyFileChanged(FromHandle<DBFile>(inDocs), changed);
    QCOMPARE(m_notices->Count(QStringLiteral("changed %1").arg(inDocs)), 1);
    // The change is copied into the cached object and the object is not replaced, so the handle
    // that a view holds stays valid.
    QCOMPARE(FromHandle<DBFile>(inDocs)->fileName, QStringLiteral("renamed"));

    // Both keys are read into the list before the call, since the cached objects go during it. One
    // call covers files of two folders, and each notice names the file's own folder.
    manager->NotifyFilesDeleted({FromHandle<DBFile>(inDocs)->keyGuid, FromHandle<DBFile>(inOther)->keyGuid});
    QCOMPARE(m_notices->Count(QStringLiteral("deleted %1 %2").arg(docs).arg(inDocs)), 1);
    QCOMPARE(m_notices->Count(QStringLiteral("deleted %1 %2").arg(other).arg(inOther)), 1);
}

void TestCabinetManagers::statusTexts()
{
    {
        auto manager = writer();
        const qint64 docs = folderHandle(*manager, QStringLiteral("Docs"));
        QVERIFY(manager->AddFile(FromHandle<CatalogTreeItem>(docs), diskFile(QStringLiteral("a.txt"), QByteArray(2048, 'a')),
                                 nullptr));
        // The 2048 bytes give 2.00KB. The workers may be running here, but without an UploadFile
        // call the file stays among those not uploaded.
        QCOMPARE(manager->GetStatusText(),
                 QStringLiteral("总共1个文件（2.00KB），已经上传0个（0B），上传中0个（0B），未上传1个（2.00KB）"));
    }
    QTRY_COMPARE(IDBTaskThread::LiveCount(), 0);
    auto manager = reader();
    // Ended before the service gets its files, so that no scan brings them into this database and
    // changes the counts below.
    manager->EndThreads();
    DataBaseLocalMdb db(manager->GetFilesFolder() + QStringLiteral("/readerm.mdb"), QString(), QString());
    db.InsertDBFile(RecordFor(QByteArray(100, 'x')));
    for (int i = 0; i < 3; ++i)
        m_service->PutFile(RecordFor(QByteArray::number(i)));
    db.PushFileTask(FileTask(QUuid::createUuid(), Download, 0, 0));
    const qint64 known = m_service->Files().size();
    // The line mixes two sources. The number of files comes from the service and the 100B from the
    // records here. Downloaded is the total less the waiting downloads: with 3 files on the
    // service and 1 task, that is 2.
    QCOMPARE(manager->GetStatusText(),
             QStringLiteral("总共%1个文件（100B），已经下载%2个，下载中1个").arg(known).arg(known - 1));
    // The server cannot be reached: the files here are counted, and the line says so.
    m_service->SetFailing({QStringLiteral("GetFileCount")});
    // The total falls back to the one record here, so downloaded is 1 - 1 = 0.
    QCOMPARE(manager->GetStatusText(), QStringLiteral("总共1个文件（100B），已经下载0个，下载中1个（网络调用失败）"));
}

// The user becomes part of a file name, so separators would move the database elsewhere:
// "../escape" would lead out of the readers' folder and "a/b" into a subfolder. The backslash is
// refused on this platform too.
void TestCabinetManagers::refusedReaderIds_data()
{
    QTest::addColumn<QString>("user");
    QTest::newRow("parent folder") << "../escape";
    QTest::newRow("slash") << "a/b";
    QTest::newRow("backslash") << "a\\b";
}

// A refused id still yields an object that can be asked for its state: it is not open, has no
// workers and gives a status text. The folder is compared before and after to show that no
// database was made anywhere in it.
void TestCabinetManagers::refusedReaderIds()
{
    QFETCH(QString, user);
    const QMap<QString, QByteArray> before = zutest::FolderSnapshot(m_work->path());
    auto manager = reader(user);
    QVERIFY(!manager->IsOpen());
    QCOMPARE(IDBTaskThread::LiveCount(), 0);
    QCOMPARE(manager->GetStatusText(), QStringLiteral("用户或模块标识无效，文件柜未打开"));
    manager.reset();
    QMap<QString, QByteArray> after = zutest::FolderSnapshot(m_work->path());
    // The readers' folder itself may have been created. Just its own entry is taken out, so a file
    // inside it would still show up as a difference.
    after.remove(m_work->filePath(QStringLiteral("downloadfiles")));
    QCOMPARE(after, before);
}

// Ending twice must do no harm, and the destructor follows as a further end. ScanWebNow afterwards
// has no worker left to wake and must simply return.
void TestCabinetManagers::endThreadsTwice()
{
    auto manager = writer();
    QVERIFY(IDBTaskThread::LiveCount() >= 7);
    manager->EndThreads();
    manager->EndThreads();
    QTRY_COMPARE(IDBTaskThread::LiveCount(), 0);
    manager->ScanWebNow();
}

// Both cabinets live in one process, so a position in the list of pages that they shared would
// make each miss files the other had fetched. Waiting for 25 in both and then checking key by key
// rules that out.
void TestCabinetManagers::twoCabinetsEachSeeAllPages()
{
    QList<QUuid> keys;
    for (int i = 0; i < 25; ++i) {
        DBFile file = RecordFor(QByteArray::number(i + 100));
        // The dates lie one second apart, which gives the files a definite order by date while
        // they are fetched in parts.
        file.registerDate = QDateTime::currentDateTime().addSecs(-i);
        m_service->PutFile(file);
        keys.append(file.keyGuid);
    }
    auto first = reader(QStringLiteral("first"));
    auto second = reader(QStringLiteral("second"));
    const auto count = [this](const QString &user) {
        return DataBaseLocalMdb(m_work->filePath(QStringLiteral("downloadfiles/%1m.mdb").arg(user)), QString(), QString())
            .GetFileCount(nullptr, nullptr);
    };
    QTRY_VERIFY_WITH_TIMEOUT(count(QStringLiteral("first")) == 25 && count(QStringLiteral("second")) == 25, 20000);
    for (const QString &user : {QStringLiteral("first"), QStringLiteral("second")}) {
        const QString mdb = m_work->filePath(QStringLiteral("downloadfiles/%1m.mdb").arg(user));
        // The key is compared because stored gives a record with a null key for a missing one.
        for (const QUuid &key : keys)
            QVERIFY(stored(mdb, key).keyGuid == key);
    }
}

void TestCabinetManagers::fileTravelsBothWays()
{
    const QByteArray content = RandomBytes(40000, 99);
    auto sender = writer();
    const QString senderMdb = m_work->filePath(QStringLiteral("writer.mdb"));
    const qint64 docs = folderHandle(*sender, QStringLiteral("Docs"));
    QVERIFY(sender->AddFile(FromHandle<CatalogTreeItem>(docs), diskFile(QStringLiteral("report.v1.docx"), content), nullptr));
    QVERIFY(sender->AddFile(FromHandle<CatalogTreeItem>(docs), diskFile(QStringLiteral("report.v2.docx"), "v2"), nullptr));
    QList<FileRow> rows = filesOf(*sender, docs);
    const FileRow row = rows.first().name == QLatin1String("report.v1") ? rows.first() : rows.last();
    // A copy, since the workers go on changing the cached object while the test waits.
    const DBFile record = *FromHandle<DBFile>(row.handle);
    QVERIFY(sender->UploadFile(FromHandle<DBFile>(row.handle), nullptr));
    // Stored, submitted, sent, inserted on the server and marked uploaded on both sides.
    QTRY_VERIFY_WITH_TIMEOUT(stored(senderMdb, record.keyGuid).flowStatus == DBFile::StatusUploaded, 20000);
    // The two sides are marked in separate steps, so the server is polled as well and not checked
    // at once.
    QTRY_COMPARE(m_service->Files().value(record.keyGuid).flowStatus, int(DBFile::StatusUploaded));
    // Two files were added and one submitted: "report.v2" must not have travelled along.
    QCOMPARE(m_service->Files().size(), 1);

    auto receiver = reader();
    const QString receiverMdb = receiver->GetFilesFolder() + QStringLiteral("/readerm.mdb");
    // Brought by the scan, downloaded, counted on both sides, written out as the working copy.
    QTRY_VERIFY_WITH_TIMEOUT(stored(receiverMdb, record.keyGuid).downloadCount == 1, 20000);
    QTRY_COMPARE(m_service->Files().value(record.keyGuid).downloadCount, 1);
    const QString workingCopy = receiver->GetDiskPath(record.GetDiskFileName());
    // The count may be raised before the file is on disk, so the content is waited for separately.
    QTRY_COMPARE(ReadFile(workingCopy), content);

    // Returned with a reason: the writing side sees it with the reason and a warning.
    const qint64 receiverDocs = folderHandle(*receiver, QStringLiteral("Docs"));
    rows = filesOf(*receiver, receiverDocs);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().actions, QList<int>{1});
    QVERIFY(receiver->GobackFile(FromHandle<DBFile>(rows.first().handle), QStringLiteral("缺页"), nullptr));
    // Asks for a scan now, so the test does not depend on when the next regular one falls due.
    sender->ScanWebNow();
    QTRY_VERIFY_WITH_TIMEOUT(stored(senderMdb, record.keyGuid).flowStatus == DBFile::StatusReturned, 20000);
    // The status and the history row are separate statements of the sync worker: wait for both.
    const auto historyRows = [&] {
        return ZuSmartList<FlowTable>(DataBaseLocalMdb(senderMdb, QString(), QString()).GetFlowTables(record.keyGuid, nullptr))
            .list.size();
    };
    QTRY_COMPARE(historyRows(), 1);
    // The list is kept in a variable because the reason is read from one of its objects in the
    // next statement.
    const ZuSmartList<FlowTable> history(
        DataBaseLocalMdb(senderMdb, QString(), QString()).GetFlowTables(record.keyGuid, nullptr));
    QCOMPARE(history.list.first()->reason, QStringLiteral("缺页"));
    QTRY_COMPARE(DataBaseLocalMdb(senderMdb, QString(), QString()).GetTaskCountByStatus(&record.keyGuid, {Warning}, {}), 1);
    // The returned file may be submitted again.
    QCOMPARE(sender->GetFileActions(stored(senderMdb, record.keyGuid)), (QList<int>{0, 2}));
}

void TestCabinetManagers::serverKeepingRightCodeAsSent_data()
{
    QTest::addColumn<bool>("returned");
    QTest::newRow("after a download") << false;
    QTest::newRow("after a return") << true;
}

// A server that stores RightCode as it is sent, instead of raising it on every update: the
// reading side's own updates (the download count, a return) must leave it neither ahead of the
// server, which would hide the next change, nor behind it.
void TestCabinetManagers::serverKeepingRightCodeAsSent()
{
    QFETCH(bool, returned);
    m_service->SetKeepsRightCode(true);
    const QByteArray first = RandomBytes(30000, 31);
    const QByteArray second = RandomBytes(20000, 32);
    DBFile record = RecordFor(first);
    record.rightCode = 1;
    const ZuSmartList<CatalogTreeItem> folders(DataBaseLocalMdb(m_template, QString(), QString()).GetTreeList(nullptr, nullptr));
    // The reader's database is made from this template, so the key names a folder that it has too.
    record.catalogTreeGuid = folders.list.first()->keyGuid;
    publish(record, first);
    auto manager = reader();
    const QString mdb = manager->GetFilesFolder() + QStringLiteral("/readerm.mdb");
    // Worked out once and used for both versions: the name on disk has to stay the same when the
    // content changes.
    const QString workingCopy = manager->GetDiskPath(record.GetDiskFileName());
    QTRY_VERIFY_WITH_TIMEOUT(stored(mdb, record.keyGuid).downloadCount == 1, 20000);
    QTRY_COMPARE(ReadFile(workingCopy), first);
    // Without the return, the download count is the update this side makes; with it, the return
    // adds another, and the revision must match after either.
    if (returned) {
        const qint64 docs = folderHandle(*manager, QStringLiteral("Docs"));
        QList<FileRow> rows = filesOf(*manager, docs);
        QCOMPARE(rows.size(), 1);
        QVERIFY(manager->GobackFile(FromHandle<DBFile>(rows.first().handle), QStringLiteral("缺页"), nullptr));
        QCOMPARE(m_service->Files().value(record.keyGuid).flowStatus, int(DBFile::StatusReturned));
    }
    // This side and the server agree on the revision.
    const DBFile onServer = m_service->Files().value(record.keyGuid);
    QCOMPARE(stored(mdb, record.keyGuid).rightCode, onServer.rightCode);
    // This server does not raise the number itself, so a higher value shows that the reading side
    // sent one.
    QVERIFY(onServer.rightCode > record.rightCode);

    // The writer's next change, one revision on from what the server holds, arrives.
    DBFile changed = onServer;
    // If the server holds 2, the next change carries 3. A reading side that had counted itself on
    // to 3 would take the change for something it already had, and the wait below would run out.
    changed.rightCode = onServer.rightCode + 1;
    changed.flowStatus = DBFile::StatusUploaded;
    publish(changed, second);
    manager->ScanWebNow();
    QTRY_VERIFY_WITH_TIMEOUT(stored(mdb, record.keyGuid).md5 == Md5Of(second), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(workingCopy), second, 20000);
}

// A changed file whose download cannot go on (the file server refuses it): the working copy is
// the old version, untouched, until the new one comes.
void TestCabinetManagers::heldDownloadLeavesTheWorkingCopy()
{
    const QByteArray first = RandomBytes(30000, 33);
    // The same length as the first version but another seed, so size alone cannot tell the two
    // apart.
    const QByteArray second = RandomBytes(30000, 34);
    DBFile record = RecordFor(first);
    publish(record, first);
    auto manager = reader();
    const QString mdb = manager->GetFilesFolder() + QStringLiteral("/readerm.mdb");
    const QString workingCopy = manager->GetDiskPath(record.GetDiskFileName());
    QTRY_VERIFY_WITH_TIMEOUT(ReadFile(workingCopy) == first && stored(mdb, record.keyGuid).downloadCount == 1, 20000);

    ObservedDevice::Log &server = m_servers->FileServer().Log();
    server.refuseReads = true;
    // Lifts the refusal when the test leaves early through a failed check. The file server is
    // shared by the tests that follow, and their downloads would be refused too.
    const auto serverGuard = qScopeGuard([&server] { server.refuseReads = false; });
    // Taken from the service and not from record, because the first download has since changed the
    // count and the revision there. One more on an old revision might not look new.
    DBFile changed = m_service->Files().value(record.keyGuid);
    ++changed.rightCode;
    publish(changed, second);
    manager->ScanWebNow();
    // The new record is here, its content is not.
    QTRY_VERIFY_WITH_TIMEOUT(stored(mdb, record.keyGuid).md5 == Md5Of(second), 20000);
    QTRY_VERIFY(server.Count(QStringLiteral("read")) >= 2);
    // A comparison of content would miss a rewrite with the same bytes. Replacing the file gives
    // another inode number and writing into it another time, so the pair catches both.
    const auto identity = [&workingCopy] {
        struct stat info = {};
        ::stat(QFile::encodeName(workingCopy).constData(), &info);
        return qMakePair(qint64(info.st_ino), QFileInfo(workingCopy).lastModified());
    };
    // Ten passes of the MD5 scan (about five seconds) while the download waits leave the working
    // copy as it is: same file, same time.
    const auto before = identity();
    // The passes are counted from here, after identity was taken, so the ten awaited scans fall
    // within the time that is compared.
    const int passes = manager->WorkingCopyScanPasses();
    QTRY_VERIFY_WITH_TIMEOUT(manager->WorkingCopyScanPasses() >= passes + 10, 60000);
    QCOMPARE(identity(), before);
    QCOMPARE(ReadFile(workingCopy), first);

    // No further scan is asked for: the waiting download has to resume by itself once the server
    // answers.
    server.refuseReads = false;
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(workingCopy), second, 20000);
}

// FileSize holds the low 32 bits of a size: what is shown comes from the working copy, or reads
// the 32 bits as the unsigned number they are.
void TestCabinetManagers::sizesOf2GiBAndMore()
{
    // Without workers nothing tries to store or send the huge file, and the records stay as they
    // are inserted.
    auto manager = writer();
    manager->EndThreads();
    const QString mdb = m_work->filePath(QStringLiteral("writer.mdb"));
    const ZuSmartList<CatalogTreeItem> folders(DataBaseLocalMdb(mdb, QString(), QString()).GetTreeList(nullptr, nullptr));
    const auto add = [&](qint64 size, int status, bool copy) {
        DBFile file = RecordFor(QByteArray::number(size), status);
        file.catalogTreeGuid = folders.list.first()->keyGuid;
        // 5 GiB is 5368709120, whose low 32 bits are 1073741824, so the record alone would say
        // 1.00G. 3 GiB is 3221225472, which becomes -1073741824 as an int and gives 3.00G again
        // when read as unsigned.
        file.fileSize = int(quint32(quint64(size)));
        DataBaseLocalMdb(mdb, QString(), QString()).InsertDBFile(file);
        if (copy) {
            // Sparse: no disk is used.
            QFile working(manager->GetDiskPath(file.GetDiskFileName()));
            // A null key reports that the file could not be made; it is checked once after both
            // calls.
            if (!working.open(QIODevice::WriteOnly) || !working.resize(size))
                return QUuid();
        }
        return file.keyGuid;
    };
    // This one has a working copy, so its true size of 5 GiB can be read from the disk. The other
    // has none and must rely on the 32 bits.
    const QUuid big = add(qint64(5) << 30, DBFile::StatusNotUploaded, true);
    const QUuid large = add(qint64(3) << 30, DBFile::StatusUploaded, false);
    QVERIFY(!big.isNull() && !large.isNull());
    const qint64 docs = folderHandle(*manager, QStringLiteral("Docs"));
    QMap<QUuid, QString> tips;
    for (const FileRow &row : filesOf(*manager, docs))
        tips.insert(FromHandle<DBFile>(row.handle)->keyGuid, manager->GetFileTips(FromHandle<DBFile>(row.handle)));
    QVERIFY2(tips.value(big).contains(QStringLiteral("大小：5.00G ")), qPrintable(tips.value(big)));
    QVERIFY2(tips.value(large).contains(QStringLiteral("大小：3.00G ")), qPrintable(tips.value(large)));
    // The sums follow the same rule as the tips: 5 GiB from the disk and 3 GiB from the record
    // make 8.00G.
    QCOMPARE(manager->GetStatusText(),
             QStringLiteral("总共2个文件（8.00G），已经上传1个（3.00G），上传中0个（0B），未上传1个（5.00G）"));
}

QTEST_MAIN(TestCabinetManagers)
#include "tst_cabinet_managers.moc"
