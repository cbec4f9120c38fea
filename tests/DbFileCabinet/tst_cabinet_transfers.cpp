// Transfers of stored archives through the suite's Ice file server on loopback, over a disk folder
// and over the cabinet's database device: block edges, resuming, the part file and its marker,
// failure reports, and the exchange worker that starts, marks and limits the transfers.
#include "CabinetSchema.h"
#include "CabinetTestFiles.h"
#include "DBFileDevice.h"
#include "DataBaseLocalMdb.h"
#include "DiskFileDevice.h"
#include "FileTask.h"
#include "FileTransfer.h"
#include "FlowOperations.h"
#include "IDBTaskThread.h"
#include "LocalFileManager.h"
#include "RunningWorker.h"
#include "MemoryWebDatabase.h"
#include "TestFileServer.h"
#include "ZuFileTransfer.h"
#include "ZuTestCerts.h"
#include "ZuTestSupport.h"
#include "file_browser/FileDownloadThread.h"
#include "file_browser/FileExchangeThread.h"
#include "file_browser/FileTransListenerT.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace file_browser;
using namespace cabinettest;

namespace {

// The reports a transfer made, in order: "progress t d", "finished n", "failed".
struct Reports
{
    // The reports come in from the transfer while the test polls them, so every access to lines
    // goes through this lock. It is mutable because the const readers below take it too.
    mutable QMutex lock;
    QStringList lines;
    // Set when the transfer has deleted its listener: no report can come after.
    std::atomic<bool> released{false};

    // Hands out a copy made under the lock, so a caller can go through it while more reports are
    // being added.
    QStringList Lines() const
    {
        QMutexLocker locker(&lock);
        return lines;
    }
    // Tells whether the newest report is an end. After "progress 25000 10240" the transfer still
    // runs; after "finished 25000" or "failed" it has ended. With no report yet the answer is
    // false, so polling can start before the first one arrives.
    bool Ended() const
    {
        // One copy serves both tests below; calling Lines() twice could mix two states of the
        // list.
        const QStringList all = Lines();
        return !all.isEmpty() && !all.last().startsWith(QLatin1String("progress"));
    }
    QString Last() const
    {
        const QStringList all = Lines();
        return all.isEmpty() ? QString() : all.last();
    }
};

// Marks the reports released when the last copy of the listener's function goes with it.
class ListenerLife
{
public:
    // Keeps its share of the reports, so the flag set in the destructor still has a place to go
    // when the test has dropped its own pointer.
    explicit ListenerLife(std::shared_ptr<Reports> reports)
        : m_reports(std::move(reports))
    {
    }
    // A copy would set the flag when it is destroyed, while the listener may still be reporting;
    // copying is therefore ruled out.
    ListenerLife(const ListenerLife &) = delete;
    ListenerLife &operator=(const ListenerLife &) = delete;
    ~ListenerLife() { m_reports->released = true; }

private:
    std::shared_ptr<Reports> m_reports;
};

// Builds a listener that writes every call into reports as one line. The result is a bare pointer
// which the transfer takes over and deletes. The life object sits behind a shared pointer because
// a function object must be copyable; only when its last copy goes is the released flag set.
IFileTransListener *recorder(const std::shared_ptr<Reports> &reports)
{
    return new FileTransListenerT([reports, life = std::make_shared<ListenerLife>(reports)](
                                      qint64 total, qint64 done, bool finished, bool failed) {
        QMutexLocker locker(&reports->lock);
        // Failure is tested first, so a report that carries both flags is noted as "failed".
        if (failed)
            reports->lines.append(QStringLiteral("failed"));
        else if (finished)
            reports->lines.append(QStringLiteral("finished %1").arg(done));
        else
            reports->lines.append(QStringLiteral("progress %1 %2").arg(total).arg(done));
    });
}

} // namespace

// Qt Test runs init and cleanup around each data row, so every row gets its own folder, client
// databases and server. A test calls startServer before addFile, because addFile asks
// m_databaseServer where the server's copy belongs.
class TestCabinetTransfers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void upload_data();
    void upload();
    void download_data();
    void download();
    void uploadResumesWithoutBeginWrite();
    void completePartIsStoredAtOnce();
    void changedMarkerRestartsAtZero();
    void failuresReportOnce_data();
    void failuresReportOnce();

    void exchangeMarksBothDatabases_data();
    void exchangeMarksBothDatabases();
    void faultingWebUpdateFailsAndIsRetried();
    void endStopsTransfersAndKeepsUploadTasks();
    void neverMoreThanTheLimitAtOnce();
    void submittedFileWaitsForItsStore();

private:
    // A server over a disk folder or over the database device on a database of its own.
    void startServer(bool database);
    // A record in the client's database with stored data; on the server side too (the database
    // device needs the record; with data the server holds the file).
    DBFile addFile(const QByteArray &stored, bool onServer, bool serverHasData);
    QByteArray serverContent(const DBFile &file);
    std::shared_ptr<Reports> startTransfer(const DBFile &file, bool upload, FlowKind kind);
    RunningWorker<FileExchangeThread> startExchange();

    // Made once in initTestCase and kept for all tests; cleanup leaves it alone.
    std::unique_ptr<zutest::ZuTestCertsFolder> m_certs;
    // Root of the row's disk use: the client's files lie under "client", the server's under
    // "server".
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalFileManager> m_manager;
    std::unique_ptr<MemoryWebDatabase> m_web;
    // Set only when the server runs over the database device. The device is built on this object,
    // so it must outlive m_server.
    std::unique_ptr<DataBaseLocalMdb> m_serverDb;
    std::unique_ptr<TestFileServer> m_server;
    // Tells addFile and serverContent whether the server's data lies in the folder or in
    // m_serverDb.
    bool m_databaseServer = false;
};

void TestCabinetTransfers::initTestCase()
{
    m_certs = std::make_unique<zutest::ZuTestCertsFolder>();
    // A failure here makes Qt Test skip the test functions.
    QVERIFY2(m_certs->IsValid(), qPrintable(m_certs->Error()));
}

void TestCabinetTransfers::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_manager = std::make_unique<LocalFileManager>(m_dir->filePath(QStringLiteral("client")));
    m_web = std::make_unique<MemoryWebDatabase>();
}

void TestCabinetTransfers::cleanup()
{
    // Transfers work with bare pointers to m_web, m_manager and its local database. No such thread
    // may be left when these are destroyed below.
    QTRY_COMPARE(IDBTaskThread::LiveCount(), 0);
    // The server goes before the database its device was built on, and the folder goes last, after
    // everything that has files in it.
    m_server.reset();
    m_serverDb.reset();
    m_web.reset();
    m_manager.reset();
    m_dir.reset();
}

void TestCabinetTransfers::startServer(bool database)
{
    m_databaseServer = database;
    const QString root = m_dir->filePath(QStringLiteral("server"));
    // The temporary folder starts out empty, so the server's root has to be made before a device
    // or a database file is put in it.
    QDir().mkpath(root);
    std::unique_ptr<zuft::IIODevice> device;
    if (database) {
        const QString path = root + QStringLiteral("/server.mdb");
        // The database file with its tables must exist before DataBaseLocalMdb is opened on its
        // path.
        QVERIFY(CabinetSchema::CreateDatabaseFile(path));
        m_serverDb = std::make_unique<DataBaseLocalMdb>(path, QString(), QString());
        device = std::make_unique<DBFileDevice>(*m_serverDb, root);
    } else {
        device = std::make_unique<zuft::DiskFileDevice>(root);
    }
    m_server = std::make_unique<TestFileServer>(std::move(device));
    QVERIFY(m_server->IsRunning());
    // The client learns the address only once the server runs; a transfer started earlier would
    // have no server to reach.
    m_manager->SetFileServer(m_server->Address());
}

// Makes a record, stores it in the client's database with the given data and sets up the server's
// side. Over the disk folder only serverHasData counts and onServer changes nothing; over the
// database device the record goes in even without data.
DBFile TestCabinetTransfers::addFile(const QByteArray &stored, bool onServer, bool serverHasData)
{
    // The record is made from 100 bytes of its own, seeded with the stored size, and not from the
    // stored data.
    DBFile file = RecordFor(RandomBytes(100, quint32(stored.size())), DBFile::StatusUploading);
    m_manager->Local().InsertDBFile(file);
    m_manager->Local().WriteFileData(file, stored);
    if (onServer && m_databaseServer) {
        m_serverDb->InsertDBFile(file);
        if (serverHasData)
            m_serverDb->WriteFileData(file, stored);
    } else if (serverHasData) {
        // The folder holds the file under the record's disk file name, the name serverContent
        // reads and the tests overwrite.
        WriteFile(m_dir->filePath(QStringLiteral("server/")) + file.GetDiskFileName(), stored);
    }
    return file;
}

// Reads back what the server holds now, past the transfer code, so an upload is judged by its
// result and not by its reports.
QByteArray TestCabinetTransfers::serverContent(const DBFile &file)
{
    if (!m_databaseServer)
        return ReadFile(m_dir->filePath(QStringLiteral("server/")) + file.GetDiskFileName());
    QByteArray data;
    m_serverDb->ReadFileData(file, data);
    return data;
}

// Starts one transfer directly, without the exchange worker, and returns at once with the reports
// to wait on. No test can raise the end flag made here, so these transfers run until they finish
// or fail.
std::shared_ptr<Reports> TestCabinetTransfers::startTransfer(const DBFile &file, bool upload, FlowKind kind)
{
    auto reports = std::make_shared<Reports>();
    const FileTask task(file.keyGuid, kind, 0, 0);
    // The task row must exist before the transfer starts: progress is written to it, and upload()
    // reads that back.
    m_manager->PushTask(task, &file);
    const FileTransfer transfer(m_web.get(), &m_manager->Local());
    const ZuForceEndFlag forceEnd = ZuIThread::MakeForceEndFlag();
    if (upload)
        transfer.StartUpload(file, m_manager.get(), forceEnd, recorder(reports), task);
    else
        transfer.StartDownload(file, m_manager.get(), forceEnd, recorder(reports), task);
    return reports;
}

// Sizes around the edge of a 10240 byte block. 10240 bytes fill one block and 10241 need a second.
// 3 MB are 3145728 bytes, or 307.2 blocks, hence 308. An empty file still takes one write.
void TestCabinetTransfers::upload_data()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("blocks");
    for (const bool database : {false, true}) {
        const char *device = database ? "database device" : "disk device";
        QTest::addRow("%s, 0 bytes", device) << database << 0 << 1;
        QTest::addRow("%s, 10240 bytes", device) << database << 10240 << 1;
        QTest::addRow("%s, 10241 bytes", device) << database << 10241 << 2;
        QTest::addRow("%s, 3 MB", device) << database << 3 * 1024 * 1024 << 308;
    }
}

void TestCabinetTransfers::upload()
{
    QFETCH(bool, database);
    QFETCH(int, size);
    QFETCH(int, blocks);
    startServer(database);
    const QByteArray stored = RandomBytes(size, 7);
    // The server knows the record where its device needs one, but holds no data yet.
    const DBFile file = addFile(stored, true, false);
    const auto reports = startTransfer(file, true, Upload);
    QTRY_VERIFY_WITH_TIMEOUT(reports->Ended(), 60000);
    QCOMPARE(reports->Last(), QStringLiteral("finished %1").arg(size));
    // One progress report for each block, then the final "finished".
    QCOMPARE(reports->Lines().size(), blocks + 1);
    QCOMPARE(m_server->Log().Count(QStringLiteral("write")), blocks);
    QCOMPARE(m_server->Log().Count(QStringLiteral("begin")), 1);
    // Offset of the last block: for 10241 bytes 10240 / 10240 * 10240 gives 10240, for exactly
    // 10240 bytes 10239 / 10240 gives 0, and for 3 MB 307 * 10240 gives 3143680.
    QCOMPARE(m_server->Log().Offsets(QStringLiteral("write")).last(), qint64(size > 0 ? (size - 1) / 10240 * 10240 : 0));
    QCOMPARE(serverContent(file), stored);
    // The task row carries the last progress.
    const std::unique_ptr<FileTask> task(m_manager->PickTaskByStatus(&file.keyGuid, Upload, {}));
    // The row is still there because no exchange worker runs in this test to clear it after the
    // upload.
    QVERIFY(task);
    QCOMPARE(task->allWorkload, size);
    QCOMPARE(task->curWorkload, size);
}

// The read counts show that a full last block ends the download by itself: 10240 bytes take one
// read, with no empty read after it.
void TestCabinetTransfers::download_data()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("reads");
    for (const bool database : {false, true}) {
        const char *device = database ? "database device" : "disk device";
        QTest::addRow("%s, 10240 bytes", device) << database << 10240 << 1;
        QTest::addRow("%s, 10241 bytes", device) << database << 10241 << 2;
        QTest::addRow("%s, 3 MB", device) << database << 3 * 1024 * 1024 << 308;
        // An empty file is no archive: nothing is stored.
        QTest::addRow("%s, 0 bytes", device) << database << 0 << 1;
    }
}

void TestCabinetTransfers::download()
{
    QFETCH(bool, database);
    QFETCH(int, size);
    QFETCH(int, reads);
    startServer(database);
    const QByteArray archive = size > 0 ? ArchiveOfSize(size) : QByteArray();
    QCOMPARE(archive.size(), size);
    const DBFile file = addFile(archive, true, true);
    // Empties the client's copy again, so the data compared below can only have come from the
    // transfer.
    m_manager->Local().WriteFileData(file, QByteArray());
    const auto reports = startTransfer(file, false, Download);
    QTRY_VERIFY_WITH_TIMEOUT(reports->Ended(), 60000);
    QCOMPARE(m_server->Log().Count(QStringLiteral("read")), reads);
    QByteArray stored;
    m_manager->Local().ReadFileData(file, stored);
    const QString workingCopy = m_manager->GetDiskPath(file.GetDiskFileName());
    // Both helper files must be gone whichever way the download ended, so this is checked before
    // the branch for the empty file.
    QVERIFY(!QFile::exists(FileDownloadThread::PartPath(workingCopy)));
    QVERIFY(!QFile::exists(FileDownloadThread::MarkerPath(workingCopy)));
    if (size == 0) {
        QCOMPARE(reports->Lines(), QStringList{QStringLiteral("failed")});
        QVERIFY(stored.isEmpty());
        return;
    }
    QCOMPARE(reports->Last(), QStringLiteral("finished %1").arg(size));
    QCOMPARE(stored, archive);
    // The staged read file of the database device is gone with the last block.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("server"))).entryList({QStringLiteral("*.reader")}, QDir::Files),
             QStringList());
}

// The file of 25000 bytes has blocks at 0, 10240 and 20480. With the first already on the server,
// the upload must go on at 10240 without another BeginWrite, which would start the file anew.
void TestCabinetTransfers::uploadResumesWithoutBeginWrite()
{
    startServer(false);
    const QByteArray stored = RandomBytes(25000, 9);
    const DBFile file = addFile(stored, true, false);
    {
        // An earlier upload stopped after its first block.
        const std::unique_ptr<zuft::IFileClient> client(zuft::ZuFileTransfer::CreateClient(
            "127.0.0.1", m_server->Address().tcpPort, 0, m_server->Address().sslPort, zuft::DeliveryTwoway, 5000));
        QVERIFY(client);
        // Key, disk file name, size and MD5 come from the same record the upload uses, so the
        // server sees both as one file.
        const auto remote = std::make_shared<zuft::File>(file.keyGuid.toString().toStdString(),
                                                         file.GetDiskFileName().toStdString(), stored.size(),
                                                         file.md5.toStdString());
        QVERIFY(client->BeginWrite(remote));
        QCOMPARE(client->Write(std::make_shared<zuft::Package>(
                     *remote, 0, std::vector<std::uint8_t>(stored.constBegin(), stored.constBegin() + 10240))),
                 zuft::ResultOk);
    }
    // The client above caused a begin and a write of its own; they must not count for the upload
    // under test.
    m_server->Log().Clear();
    const auto reports = startTransfer(file, true, Upload);
    QTRY_VERIFY(reports->Ended());
    QCOMPARE(reports->Last(), QStringLiteral("finished 25000"));
    QCOMPARE(m_server->Log().Count(QStringLiteral("begin")), 0);
    QCOMPARE(m_server->Log().Offsets(QStringLiteral("write")), (QList<qint64>{10240, 20480}));
    QCOMPARE(serverContent(file), stored);
}

// The part already holds all 30000 bytes and the marker fits the server's file. One read at offset
// 30000 settles that nothing is missing, and the archive is stored with no progress report.
void TestCabinetTransfers::completePartIsStoredAtOnce()
{
    startServer(false);
    const QByteArray archive = ArchiveOfSize(30000);
    const DBFile file = addFile(QByteArray(), true, true);
    // addFile has put an empty file on the server; the archive replaces it here, while the
    // client's stored data stays empty.
    WriteFile(m_dir->filePath(QStringLiteral("server/")) + file.GetDiskFileName(), archive);
    const QString workingCopy = m_manager->GetDiskPath(file.GetDiskFileName());
    WriteFile(FileDownloadThread::PartPath(workingCopy), archive);
    // The marker is the MD5 of the server's file as text. It ties the part to one state of that
    // file.
    WriteFile(FileDownloadThread::MarkerPath(workingCopy), Md5Of(archive).toLatin1());
    const auto reports = startTransfer(file, false, Download);
    QTRY_VERIFY(reports->Ended());
    QCOMPARE(reports->Lines(), QStringList{QStringLiteral("finished 30000")});
    QCOMPARE(m_server->Log().Offsets(QStringLiteral("read")), QList<qint64>{30000});
    QByteArray stored;
    m_manager->Local().ReadFileData(file, stored);
    QCOMPARE(stored, archive);
}

// A part may only be continued while its marker fits the server's file. Here it does not: the
// first download reads once at 10240, the size of the part, then fails and deletes part and
// marker. The second starts from nothing.
void TestCabinetTransfers::changedMarkerRestartsAtZero()
{
    startServer(false);
    const QByteArray archive = ArchiveOfSize(25000);
    const DBFile file = addFile(QByteArray(), true, false);
    WriteFile(m_dir->filePath(QStringLiteral("server/")) + file.GetDiskFileName(), archive);
    const QString workingCopy = m_manager->GetDiskPath(file.GetDiskFileName());
    WriteFile(FileDownloadThread::PartPath(workingCopy), RandomBytes(10240, 77));
    WriteFile(FileDownloadThread::MarkerPath(workingCopy), "an older version's text");

    auto reports = startTransfer(file, false, Download);
    QTRY_VERIFY(reports->Ended());
    QCOMPARE(reports->Lines(), QStringList{QStringLiteral("failed")});
    QCOMPARE(m_server->Log().Offsets(QStringLiteral("read")), QList<qint64>{10240});
    QVERIFY(!QFile::exists(FileDownloadThread::PartPath(workingCopy)));
    QVERIFY(!QFile::exists(FileDownloadThread::MarkerPath(workingCopy)));

    // Without this the read at 10240 from the first run would stand before the three offsets
    // expected below.
    m_server->Log().Clear();
    reports = startTransfer(file, false, Download);
    QTRY_VERIFY(reports->Ended());
    QCOMPARE(reports->Last(), QStringLiteral("finished 25000"));
    QCOMPARE(m_server->Log().Offsets(QStringLiteral("read")), (QList<qint64>{0, 10240, 20480}));
}

// The column failure names the fault that failuresReportOnce sets up. A missing record and a
// missing server are tried in both directions, the others concern downloads only.
void TestCabinetTransfers::failuresReportOnce_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("upload");
    for (const bool upload : {false, true}) {
        const char *direction = upload ? "upload" : "download";
        QTest::addRow("%s, no local record", direction) << "record" << upload;
        QTest::addRow("%s, no server", direction) << "server" << upload;
    }
    QTest::newRow("download, read refused") << "read" << false;
    QTest::newRow("download, part not continued") << "resume" << false;
    QTest::newRow("download, not an archive") << "archive" << false;
}

void TestCabinetTransfers::failuresReportOnce()
{
    QFETCH(QString, failure);
    QFETCH(bool, upload);
    startServer(false);
    const QByteArray archive = ArchiveOfSize(15000);
    // An upload starts with the archive on the client. A download starts with an empty file on the
    // server, which the row then refuses to read, removes or overwrites if it gets that far.
    DBFile file = addFile(upload ? archive : QByteArray(), true, !upload);
    const QString workingCopy = m_manager->GetDiskPath(file.GetDiskFileName());
    if (failure == QLatin1String("record")) {
        m_manager->Local().DeleteDbFile(file.keyGuid);
    } else if (failure == QLatin1String("server")) {
        // Fresh ports on which this test starts nothing; the suite's server goes on running at its
        // own address.
        const QList<quint16> ports = zutest::FreePorts(3);
        m_manager->SetFileServer(zuft::FileServerAddress(QStringLiteral("127.0.0.1"), ports.at(0), ports.at(1), ports.at(2)));
    } else if (failure == QLatin1String("read")) {
        m_server->Log().refuseReads = true;
    } else if (failure == QLatin1String("resume")) {
        // A part the server cannot continue: its file is gone.
        WriteFile(FileDownloadThread::PartPath(workingCopy), archive.left(10240));
        QFile::remove(m_dir->filePath(QStringLiteral("server/")) + file.GetDiskFileName());
    } else if (failure == QLatin1String("archive")) {
        // These bytes can be transferred in full, so the failure comes only when the received file
        // is checked as an archive.
        WriteFile(m_dir->filePath(QStringLiteral("server/")) + file.GetDiskFileName(), RandomBytes(15000, 5));
    }
    const auto reports = startTransfer(file, upload, upload ? Upload : Download);
    // Once the transfer has let its listener go, every report it made is in.
    QTRY_VERIFY(reports->released);
    // Counting the lines catches a second "failed", which a look at the last line alone would
    // miss.
    QCOMPARE(reports->Lines().filter(QStringLiteral("failed")).size(), 1);
    QCOMPARE(reports->Last(), QStringLiteral("failed"));
    QVERIFY(!QFile::exists(FileDownloadThread::PartPath(workingCopy)));
}

// Starts the worker that picks tasks by itself. Tasks are pushed before this call, and
// exchange.reset() ends the worker before a test reads the web database's files directly.
RunningWorker<FileExchangeThread> TestCabinetTransfers::startExchange()
{
    return RunningWorker<FileExchangeThread>(new FileExchangeThread(m_web.get(), &m_manager->Local(), m_manager.get()));
}

// The column known tells whether the web database already has the record: that decides between an
// insert and an update after an upload.
void TestCabinetTransfers::exchangeMarksBothDatabases_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<bool>("known");
    QTest::newRow("download") << false << true;
    QTest::newRow("upload of a new file") << true << false;
    QTest::newRow("upload of a known file") << true << true;
}

void TestCabinetTransfers::exchangeMarksBothDatabases()
{
    QFETCH(bool, upload);
    QFETCH(bool, known);
    startServer(false);
    const QByteArray archive = ArchiveOfSize(12000);
    const DBFile file = addFile(archive, true, !upload);
    if (!upload)
        m_manager->Local().WriteFileData(file, QByteArray());
    if (known)
        m_web->files.insert(file.keyGuid, file);
    m_manager->PushTask(FileTask(file.keyGuid, upload ? Upload : Download, 0, 0), &file);
    RunningWorker<FileExchangeThread> exchange = startExchange();
    // A finished upload leaves no task. A finished download turns its task into LocalDbToDisk, the
    // next step for the stored archive.
    if (upload)
        QTRY_VERIFY(m_manager->TaskKinds(file.keyGuid).isEmpty());
    else
        QTRY_COMPARE(m_manager->TaskKinds(file.keyGuid), QList<FlowKind>{LocalDbToDisk});
    // The worker is stopped first, so nothing writes to the databases while they are compared.
    exchange.reset();
    const std::unique_ptr<DBFile> local(m_manager->Local().GetDBFile(file.keyGuid, nullptr));
    const DBFile remote = m_web->files.value(file.keyGuid);
    if (upload) {
        QCOMPARE(local->flowStatus, int(DBFile::StatusUploaded));
        QCOMPARE(remote.flowStatus, int(DBFile::StatusUploaded));
        // A new file must be inserted and a known one updated, and never both for one upload.
        QCOMPARE(m_web->CallCount(QStringLiteral("InsertDBFile")), known ? 0 : 1);
        QCOMPARE(m_web->CallCount(QStringLiteral("UpdateDBFile")), known ? 1 : 0);
    } else {
        QCOMPARE(local->downloadCount, 1);
        QCOMPARE(remote.downloadCount, 1);
    }
    // One notice of a change, and none of a task put last, which is what a failure leads to.
    QCOMPARE(m_manager->NoticeCount(QStringLiteral("changed")), 1);
    QCOMPARE(m_manager->NoticeCount(QStringLiteral("last")), 0);
}

void TestCabinetTransfers::faultingWebUpdateFailsAndIsRetried()
{
    startServer(false);
    const DBFile file = addFile(QByteArray(), true, true);
    WriteFile(m_dir->filePath(QStringLiteral("server/")) + file.GetDiskFileName(), ArchiveOfSize(12000));
    m_web->files.insert(file.keyGuid, file);
    // Every file byte can arrive, but marking the download in the web database fails.
    m_web->failing = true;
    m_manager->PushTask(FileTask(file.keyGuid, Download, 0, 0), &file);
    RunningWorker<FileExchangeThread> exchange = startExchange();
    // The finished transfer counts as failed: its task goes last and stays a download.
    QTRY_COMPARE(m_manager->NoticeCount(QStringLiteral("last")), 1);
    QCOMPARE(m_manager->TaskKinds(file.keyGuid), QList<FlowKind>{Download});
    QCOMPARE(m_manager->NoticeCount(QStringLiteral("changed")), 0);
    // The worker is still running, so it takes up the kept task again by itself, with no new push.
    m_web->failing = false;
    QTRY_COMPARE(m_manager->TaskKinds(file.keyGuid), QList<FlowKind>{LocalDbToDisk});
    exchange.reset();
    // One download is counted in the web database, although the file was transferred more than
    // once.
    QCOMPARE(m_web->files.value(file.keyGuid).downloadCount, 1);
}

// The 1000000 bytes make 98 blocks, and the server's pause slows them down enough for the worker
// to be ended in the middle of the upload.
void TestCabinetTransfers::endStopsTransfersAndKeepsUploadTasks()
{
    startServer(false);
    m_server->Log().pauseMs = 20;
    const QByteArray stored = RandomBytes(1000000, 11);
    const DBFile file = addFile(stored, true, false);
    m_manager->PushTask(FileTask(file.keyGuid, Upload, 0, 0), &file);
    RunningWorker<FileExchangeThread> exchange = startExchange();
    // Three writes show that the transfer is well under way before it is stopped.
    QTRY_VERIFY(m_server->Log().Count(QStringLiteral("write")) >= 3);
    exchange.reset();
    // Every transfer has stopped once End's mutexes are free: none is left to write. (The pause
    // is a window in which a transfer still alive would show, not a wait for an event.)
    const int writes = m_server->Log().Count(QStringLiteral("write"));
    QTest::qWait(100);
    QCOMPARE(m_server->Log().Count(QStringLiteral("write")), writes);
    // Fewer than all 98 blocks were written, so the upload was really cut short and had not simply
    // finished.
    QVERIFY(writes < 98);
    // Being stopped is no failure: the task stays an upload for the next run, is not put last, and
    // the web database hears nothing of the file.
    QCOMPARE(m_manager->TaskKinds(file.keyGuid), QList<FlowKind>{Upload});
    QCOMPARE(m_manager->NoticeCount(QStringLiteral("last")), 0);
    QVERIFY(m_manager->Notices().filter(QStringLiteral("transfer")).size() >= 1);
    QVERIFY(m_web->files.isEmpty());
}

// Nine uploads of four blocks each wait at once. The pause keeps calls on the server long enough
// to overlap, so the highest number in flight shows how many transfers ran together.
void TestCabinetTransfers::neverMoreThanTheLimitAtOnce()
{
    startServer(false);
    m_server->Log().pauseMs = 15;
    QList<DBFile> files;
    for (int i = 0; i < 9; ++i) {
        files.append(addFile(RandomBytes(40000, quint32(100 + i)), true, false));
        m_manager->PushTask(FileTask(files.last().keyGuid, Upload, 0, 0), &files.last());
    }
    RunningWorker<FileExchangeThread> exchange = startExchange();
    for (const DBFile &file : files)
        QTRY_VERIFY_WITH_TIMEOUT(m_manager->TaskKinds(file.keyGuid).isEmpty(), 30000);
    exchange.reset();
    QVERIFY2(m_server->Log().mostInFlight <= FileExchangeThread::DefaultTransferLimit,
             qPrintable(QString::number(m_server->Log().mostInFlight)));
    // Without a lower bound the test would also pass if the files went one after another.
    QVERIFY(m_server->Log().mostInFlight >= 2);
    QCOMPARE(m_web->files.size(), files.size());
}

// An UploadRequest may not start while the same file still has a DiskToLocalDb task, since its
// data is not stored yet. The test removes that task by hand, as if the store were done, and the
// upload must follow.
void TestCabinetTransfers::submittedFileWaitsForItsStore()
{
    startServer(false);
    const DBFile file = addFile(RandomBytes(5000, 13), true, false);
    m_manager->PushTask(FileTask(file.keyGuid, DiskToLocalDb, 0, 0), &file);
    m_manager->PushTask(FileTask(file.keyGuid, UploadRequest, 0, 0), &file);
    RunningWorker<FileExchangeThread> exchange = startExchange();
    // A second look at the submitted files means the first one has passed this file by.
    QTRY_VERIFY(m_manager->PickCount(UploadRequest) >= 2);
    // Both tasks are untouched and in their order after the worker has passed over them.
    QCOMPARE(m_manager->TaskKinds(file.keyGuid), (QList<FlowKind>{DiskToLocalDb, UploadRequest}));
    m_manager->DeleteTasksByStatus(&file.keyGuid, DiskToLocalDb);
    QTRY_VERIFY(m_manager->TaskKinds(file.keyGuid).isEmpty());
    exchange.reset();
    QCOMPARE(m_web->files.value(file.keyGuid).flowStatus, int(DBFile::StatusUploaded));
}

QTEST_MAIN(TestCabinetTransfers)
#include "tst_cabinet_transfers.moc"
