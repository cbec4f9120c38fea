// The remote synchronisation workers against a remote database kept in memory: records and
// deletions carried into the local database, histories mirrored, the scan's ordinary and full
// cycles and its scan-now request, and local deletions carried to the remote database; and the
// history mirrored over SOAP from the test's web service, whose wrong replies change nothing and
// hold up no other file, while a failing service pauses the worker's round.
#include "CabinetArchive.h"
#include "CabinetTestFiles.h"
#include "DataBaseWebService.h"
#include "FakeCabinetService.h"
#include "FileTask.h"
#include "FlowOperations.h"
#include "IDBTaskThread.h"
#include "LocalFileManager.h"
#include "RunningWorker.h"
#include "LocalToWebThread.h"
#include "MemoryWebDatabase.h"
#include "MirrorFlowTables.h"
#include "WebScanThread.h"
#include "WebToLocalThread.h"
#include "ZuSmartList.h"
#include "ZuTestWarningCapture.h"
#include "file_browser/FileDownloadThread.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace file_browser;
using namespace cabinettest;

namespace {

QSet<QUuid> setOf(const QList<QUuid> &ids)
{
    return QSet<QUuid>(ids.begin(), ids.end());
}

// A remote database that answers every history request with all the entries it holds, whichever
// file they belong to.
class CarelessHistoryDatabase : public MemoryWebDatabase
{
public:
    QList<FlowTable *> GetFlowTables(const QUuid &, IWebResponseListener *) const override
    {
        QMutexLocker locker(&lock);
        QList<FlowTable *> result;
        for (const FlowTable &entry : flows)
            result.append(new FlowTable(entry));
        return result;
    }
};

} // namespace

class TestCabinetWebSync : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void webRecordIsStored_data();
    void webRecordIsStored();
    void unusableWebRecordDropsItsTask_data();
    void unusableWebRecordDropsItsTask();
    void failedHistoryChangesNothing();
    void wrongHistoryReplyChangesNothing_data();
    void wrongHistoryReplyChangesNothing();
    void refusedHistoryHoldsUpNoOtherFile_data();
    void refusedHistoryHoldsUpNoOtherFile();
    void remoteDeletionDeletesLocally();
    void mirrorKeepsEntriesOnBothSides();
    void mirrorRefusesForeignEntries_data();
    void mirrorRefusesForeignEntries();
    void scanCycles();
    void deletionScanMakesLocalDeleteTasks();
    void pendingDeletionIsNotBroughtBack();
    void localDeletionsReachTheWeb();
    void deletionCutShortIsFinished();

private:
    DBFile remoteFile(int index, int rightCode = 1);
    QList<QUuid> taskFiles(FlowKind kind);
    // The reasons of the file's local history entries, sorted.
    QStringList historyReasons(const QUuid &file);
    void storeContent(const DBFile &file, const QByteArray &content);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalFileManager> m_manager;
    std::unique_ptr<MemoryWebDatabase> m_web;
};

void TestCabinetWebSync::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_manager = std::make_unique<LocalFileManager>(m_dir->path());
    m_web = std::make_unique<MemoryWebDatabase>();
}

void TestCabinetWebSync::cleanup()
{
    QTRY_COMPARE(IDBTaskThread::LiveCount(), 0);
    m_web.reset();
    m_manager.reset();
    m_dir.reset();
}

// A remote file; a smaller index is newer (listed first).
DBFile TestCabinetWebSync::remoteFile(int index, int rightCode)
{
    DBFile file = RecordFor(QByteArray::number(index));
    file.registerDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(-index * 60);
    file.rightCode = rightCode;
    return file;
}

QList<QUuid> TestCabinetWebSync::taskFiles(FlowKind kind)
{
    const ZuSmartList<FileTask> tasks(m_manager->PickTasksByStatus(nullptr, kind, {}));
    QList<QUuid> ids;
    for (const FileTask *task : tasks.list)
        ids.append(task->fileGuid);
    return ids;
}

void TestCabinetWebSync::webRecordIsStored_data()
{
    QTest::addColumn<QString>("local");     // the local record: "none", "older", "counters only", "as remote"
    QTest::addColumn<QString>("content");   // the stored content: "none", "older", "remote"
    QTest::addColumn<QList<int>>("kinds");  // the file's tasks afterwards
    QTest::newRow("new file") << "none" << "none" << QList<int>{Download, Warning};
    QTest::newRow("new content") << "older" << "older" << QList<int>{Download, Warning};
    QTest::newRow("only the counters changed") << "counters only" << "remote" << QList<int>{};
    // Stored by a pass that ended before its task moved on: the content is what decides.
    QTest::newRow("new file, record stored before") << "as remote" << "none" << QList<int>{Download, Warning};
    QTest::newRow("new content, record stored before") << "as remote" << "older" << QList<int>{Download, Warning};
    QTest::newRow("content here, record stored before") << "as remote" << "remote" << QList<int>{Warning};
}

void TestCabinetWebSync::webRecordIsStored()
{
    QFETCH(QString, local);
    QFETCH(QString, content);
    QFETCH(QList<int>, kinds);
    DBFile remote = remoteFile(1, 5);
    remote.downloadCount = 3;
    m_web->files.insert(remote.keyGuid, remote);
    m_web->flows.insert(QUuid(), FlowTable(remote.keyGuid, remote.registerDate, QStringLiteral("理由"), 0));
    if (local != QLatin1String("none")) {
        DBFile stored = remote;
        if (local != QLatin1String("as remote")) {
            stored.rightCode = 2;
            stored.downloadCount = 1;
        }
        if (local == QLatin1String("older"))
            stored.md5 = Md5Of("older");
        m_manager->Local().InsertDBFile(stored);
        if (content != QLatin1String("none"))
            storeContent(stored, content == QLatin1String("older") ? QByteArray("older") : QByteArray("1"));
    }
    FinishStep(nullptr, remote.keyGuid, WebChanged, *m_manager, &remote, 0, 0, true);
    RunningWorker<WebToLocalThread> worker(new WebToLocalThread(&m_manager->Local(), m_web.get(), m_manager.get()));
    QTRY_VERIFY(!m_manager->TaskKinds(remote.keyGuid).contains(WebToLocal));
    worker.reset();
    QList<int> after;
    for (const FlowKind kind : m_manager->TaskKinds(remote.keyGuid))
        after.append(kind);
    QCOMPARE(after, kinds);
    const std::unique_ptr<DBFile> stored(m_manager->Local().GetDBFile(remote.keyGuid, nullptr));
    QVERIFY(stored);
    QCOMPARE(stored->DiffrentFields(remote).size(), 0);
    const ZuSmartList<FlowTable> history(m_manager->Local().GetFlowTables(remote.keyGuid, nullptr));
    QCOMPARE(history.list.size(), 1);
    QCOMPARE(history.list.first()->reason, QStringLiteral("理由"));
    QCOMPARE(m_manager->NoticeCount(QStringLiteral("added")), local == QLatin1String("none") ? 1 : 0);
    QCOMPARE(m_manager->NoticeCount(QStringLiteral("changed")), local == QLatin1String("none") ? 0 : 1);
}

void TestCabinetWebSync::failedHistoryChangesNothing()
{
    DBFile remote = remoteFile(1, 5);
    m_web->files.insert(remote.keyGuid, remote);
    const FlowTable kept(remote.keyGuid, remote.registerDate, QStringLiteral("留下"), 0);
    m_manager->Local().InsertFlowTable(kept);
    m_web->failingCalls.insert(QStringLiteral("GetFlowTables"));
    FinishStep(nullptr, remote.keyGuid, WebChanged, *m_manager, &remote, 0, 0, true);
    RunningWorker<WebToLocalThread> worker(new WebToLocalThread(&m_manager->Local(), m_web.get(), m_manager.get()));
    QTRY_VERIFY(m_web->CallCount(QStringLiteral("GetFlowTables")) >= 2);
    // The history stays, and so does the task: the sync is tried again.
    const ZuSmartList<FlowTable> history(m_manager->Local().GetFlowTables(remote.keyGuid, nullptr));
    QCOMPARE(history.list.size(), 1);
    QCOMPARE(history.list.first()->reason, QStringLiteral("留下"));
    QCOMPARE(m_manager->TaskKinds(remote.keyGuid), QList<FlowKind>{WebToLocal});
    {
        QMutexLocker locker(&m_web->lock);
        m_web->failingCalls.clear();
    }
    QTRY_COMPARE(m_manager->TaskKinds(remote.keyGuid), (QList<FlowKind>{Download, Warning}));
    worker.reset();
    QVERIFY(ZuSmartList<FlowTable>(m_manager->Local().GetFlowTables(remote.keyGuid, nullptr)).list.isEmpty());
}

QStringList TestCabinetWebSync::historyReasons(const QUuid &file)
{
    const ZuSmartList<FlowTable> history(m_manager->Local().GetFlowTables(file, nullptr));
    QStringList reasons;
    for (const FlowTable *entry : history.list)
        reasons.append(entry->reason);
    reasons.sort();
    return reasons;
}

void TestCabinetWebSync::wrongHistoryReplyChangesNothing_data()
{
    // The content of s:Body that answers the history request; FILE stands for the file's key,
    // OTHER for another file's, ENTRY for a new entry's. Empty: the service's own answer.
    QTest::addColumn<QByteArray>("reply");
    // What the log line of the refusal says.
    QTest::addColumn<QString>("logged");

    const auto history = [](const QByteArray &items) {
        return "<GetFlowTablesResponse xmlns=\"urn:cabinet/\"><GetFlowTablesResult xmlns:a=\"urn:model\">" + items
               + "</GetFlowTablesResult></GetFlowTablesResponse>";
    };
    QTest::newRow("file records") << history("<a:DBFile><a:KeyGuid>FILE</a:KeyGuid><a:FileName>file</a:FileName>"
                                             "<a:ExtensionName>txt</a:ExtensionName><a:FlowStatus>2</a:FlowStatus>"
                                             "<a:RightCode>5</a:RightCode></a:DBFile>")
                                  << "item DBFile is no history entry";
    QTest::newRow("another operation's response")
        << QByteArray("<GetDBFilesResponse xmlns=\"urn:cabinet/\"><GetDBFilesResult xmlns:a=\"urn:model\">"
                      "<a:FlowTable><a:KeyGuid>ENTRY</a:KeyGuid><a:Reason>x</a:Reason></a:FlowTable>"
                      "</GetDBFilesResult></GetDBFilesResponse>")
        << "the answer is GetDBFilesResponse, not GetFlowTablesResponse";
    QTest::newRow("entries naming another file")
        << history("<a:FlowTable><a:KeyGuid>ENTRY</a:KeyGuid><a:ParentGuid>OTHER</a:ParentGuid><a:Reason>x</a:Reason>"
                   "<a:RegisterDate>2024-01-01T00:00:00</a:RegisterDate><a:RightCode>0</a:RightCode></a:FlowTable>")
        << "names file";
    QTest::newRow("entries with no parent")
        << history("<a:FlowTable><a:KeyGuid>ENTRY</a:KeyGuid><a:Reason>x</a:Reason>"
                   "<a:RegisterDate>2024-01-01T00:00:00</a:RegisterDate><a:RightCode>0</a:RightCode></a:FlowTable>")
        << "names no file";
    QTest::newRow("the service's own reply") << QByteArray() << QString();
}

// The local copy has two history entries and the service a newer record, so the history is
// mirrored. A reply that is no history of the file fails the step: the local history stays, the
// task stays and is tried again, and the refusal is logged; once the service answers as it should,
// the history is mirrored and the step is done.
void TestCabinetWebSync::wrongHistoryReplyChangesNothing()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, logged);
    zutest::ZuTestWarningCapture log(true);
    FakeCabinetService service;
    QVERIFY(service.Start());
    const DBFile remote = remoteFile(1, 5);
    DBFile stored = remote;
    stored.rightCode = 2;
    QVERIFY(m_manager->Local().InsertDBFile(stored));
    const FlowTable both(remote.keyGuid, QDateTime(QDate(2024, 1, 1), QTime(1, 0)), QStringLiteral("缺页"), 0);
    const FlowTable onlyLocal(remote.keyGuid, QDateTime(QDate(2024, 1, 2), QTime(1, 0)), QStringLiteral("重复"), 0);
    const FlowTable onlyRemote(remote.keyGuid, QDateTime(QDate(2024, 1, 3), QTime(1, 0)), QStringLiteral("签字"), 0);
    QVERIFY(m_manager->Local().InsertFlowTable(both));
    QVERIFY(m_manager->Local().InsertFlowTable(onlyLocal));
    service.PutFile(remote);
    service.PutFlowTable(both);
    service.PutFlowTable(onlyRemote);
    const auto bare = [](const QUuid &key) { return key.toString().mid(1, 36).toUtf8(); };
    reply.replace("FILE", bare(remote.keyGuid)).replace("OTHER", bare(QUuid::createUuid()))
        .replace("ENTRY", bare(QUuid::createUuid()));
    service.SetReply(QStringLiteral("GetFlowTables"), reply);

    DataBaseWebService web(QStringLiteral("u"), QStringLiteral("m"), service.Address());
    FinishStep(nullptr, remote.keyGuid, WebChanged, *m_manager, &remote, 0, 0, true);
    RunningWorker<WebToLocalThread> worker(new WebToLocalThread(&m_manager->Local(), &web, m_manager.get()));
    if (!reply.isEmpty()) {
        // The history asked for again (the step retried), or the step done.
        QTRY_VERIFY_WITH_TIMEOUT(service.Calls(QStringLiteral("GetFlowTables")) >= 2
                                     || !m_manager->TaskKinds(remote.keyGuid).contains(WebToLocal),
                                 30000);
        QStringList unchanged{both.reason, onlyLocal.reason};
        unchanged.sort();
        QCOMPARE(historyReasons(remote.keyGuid), unchanged);
        QCOMPARE(m_manager->TaskKinds(remote.keyGuid), QList<FlowKind>{WebToLocal});
        QVERIFY2(log.contains(logged), qPrintable(log.matching(QStringLiteral("refused")).join('\n')));
        service.SetReply(QStringLiteral("GetFlowTables"), QByteArray());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_manager->TaskKinds(remote.keyGuid).contains(WebToLocal), 30000);
    worker.reset();
    QStringList mirrored{both.reason, onlyRemote.reason};
    mirrored.sort();
    QCOMPARE(historyReasons(remote.keyGuid), mirrored);
    if (reply.isEmpty())
        QCOMPARE(log.matching(QStringLiteral("refused")), QStringList());
}

void TestCabinetWebSync::refusedHistoryHoldsUpNoOtherFile_data()
{
    // What becomes of the first file's history request: "refused" (the service answers with a
    // list holding an entry without a key), "another operation" (it answers with another
    // operation's answer), or, for every file, "fails" (a fault) or "no answer".
    QTest::addColumn<QString>("failure");
    QTest::newRow("history refused") << "refused";
    QTest::newRow("history answered by another operation") << "another operation";
    QTest::newRow("service fails") << "fails";
    QTest::newRow("service does not answer") << "no answer";
}

// Two new remote files to bring in; the first one's task is the older, so every round meets it
// first. A history refused for that file (a wrong list, or another operation's answer) fails its
// step alone: the second file is stored and
// moves on to its download in the same round, while the first stays for a later round. A service
// that fails or does not answer ends the round at the first file instead, and the round is tried
// again after a pause: the second file is not asked for until the service is back.
void TestCabinetWebSync::refusedHistoryHoldsUpNoOtherFile()
{
    QFETCH(QString, failure);
    FakeCabinetService service;
    QVERIFY(service.Start());
    const DBFile first = remoteFile(1, 5);
    const DBFile second = remoteFile(2, 5);
    service.PutFile(first);
    service.PutFile(second);
    const FlowTable kept(first.keyGuid, QDateTime(QDate(2024, 1, 1), QTime(1, 0)), QStringLiteral("留下"), 0);
    QVERIFY(m_manager->Local().InsertFlowTable(kept));
    service.PutFlowTable(FlowTable(first.keyGuid, QDateTime(QDate(2024, 1, 2), QTime(1, 0)), QStringLiteral("缺页"), 0));
    service.PutFlowTable(FlowTable(second.keyGuid, QDateTime(QDate(2024, 1, 2), QTime(1, 0)), QStringLiteral("签字"), 0));
    if (failure == QLatin1String("refused")) {
        FlowTable keyless(first.keyGuid, QDateTime(QDate(2024, 1, 3), QTime(1, 0)), QStringLiteral("x"), 0);
        keyless.keyGuid = QUuid();
        service.PutFlowTable(keyless);
    } else if (failure == QLatin1String("another operation")) {
        service.SetReply(QStringLiteral("GetFlowTables"),
                         "<GetDBFilesResponse xmlns=\"urn:cabinet/\"><GetDBFilesResult xmlns:a=\"urn:model\"/>"
                         "</GetDBFilesResponse>",
                         first.keyGuid);
    } else if (failure == QLatin1String("fails")) {
        service.SetFailing({QStringLiteral("GetFlowTables")});
    } else {
        service.SetHeld({QStringLiteral("GetFlowTables")});
    }
    FileTask older(first.keyGuid, WebToLocal, 0, 0);
    older.registerDate = older.registerDate.addSecs(-60);
    QVERIFY(m_manager->PushTask(older, &first));
    QVERIFY(m_manager->PushTask(FileTask(second.keyGuid, WebToLocal, 0, 0), &second));

    DataBaseWebService web(QStringLiteral("u"), QStringLiteral("m"), service.Address());
    web.SetTimeout(1000);
    QElapsedTimer running;
    running.start();
    RunningWorker<WebToLocalThread> worker(new WebToLocalThread(&m_manager->Local(), &web, m_manager.get()));
    const auto historiesAsked = [&service](const QUuid &file) {
        return service.Asked(QStringLiteral("GetFlowTables")).count(file);
    };
    // The first file's history asked for in three rounds.
    QTRY_VERIFY_WITH_TIMEOUT(historiesAsked(first.keyGuid) >= 3, 60000);
    const qint64 elapsed = running.elapsed();
    const int tries = historiesAsked(first.keyGuid);
    // Each round that met the failure ended with a pause: never a busy loop.
    QVERIFY2(tries <= elapsed / 100 + 2, qPrintable(QStringLiteral("%1 tries in %2 ms").arg(tries).arg(elapsed)));
    // The first file stays, with the history it had.
    QCOMPARE(m_manager->TaskKinds(first.keyGuid), QList<FlowKind>{WebToLocal});
    QCOMPARE(historyReasons(first.keyGuid), QStringList{kept.reason});
    if (failure == QLatin1String("refused") || failure == QLatin1String("another operation")) {
        // Done in the first round, before the first file was tried again.
        QCOMPARE(m_manager->TaskKinds(second.keyGuid), (QList<FlowKind>{Download, Warning}));
        QCOMPARE(historyReasons(second.keyGuid), QStringList{QStringLiteral("签字")});
        QCOMPARE(historiesAsked(second.keyGuid), 1);
        worker.reset();
        return;
    }
    QCOMPARE(service.Asked(QStringLiteral("GetDBFile")).count(second.keyGuid), 0);
    QCOMPARE(m_manager->TaskKinds(second.keyGuid), QList<FlowKind>{WebToLocal});
    // The service is back: both files come in.
    service.SetFailing({});
    service.SetHeld({});
    QTRY_COMPARE_WITH_TIMEOUT(m_manager->TaskKinds(first.keyGuid), (QList<FlowKind>{Download, Warning}), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_manager->TaskKinds(second.keyGuid), (QList<FlowKind>{Download, Warning}), 30000);
    worker.reset();
    QCOMPARE(historyReasons(first.keyGuid), QStringList{QStringLiteral("缺页")});
    QCOMPARE(historyReasons(second.keyGuid), QStringList{QStringLiteral("签字")});
}

void TestCabinetWebSync::storeContent(const DBFile &file, const QByteArray &content)
{
    const QString path = m_dir->filePath(QStringLiteral("content.bin"));
    QVERIFY(WriteFile(path, content));
    QByteArray archive;
    QString message;
    QVERIFY2(CabinetArchive::Pack(path, &archive, &message), qPrintable(message));
    QVERIFY(m_manager->Local().WriteFileData(file, archive));
}

void TestCabinetWebSync::unusableWebRecordDropsItsTask_data()
{
    QTest::addColumn<QString>("remote");
    QTest::newRow("gone") << "gone";
    QTest::newRow("unsafe extension") << "extension";
}

void TestCabinetWebSync::unusableWebRecordDropsItsTask()
{
    QFETCH(QString, remote);
    DBFile file = remoteFile(1);
    if (remote == QLatin1String("extension")) {
        file.extensionName = QStringLiteral("/../../x");
        m_web->files.insert(file.keyGuid, file);
    }
    FinishStep(nullptr, file.keyGuid, WebChanged, *m_manager, &file, 0, 0, true);
    RunningWorker<WebToLocalThread> worker(new WebToLocalThread(&m_manager->Local(), m_web.get(), m_manager.get()));
    QTRY_VERIFY(m_manager->TaskKinds(file.keyGuid).isEmpty());
    worker.reset();
    QCOMPARE(m_manager->Local().GetDBFile(file.keyGuid, nullptr), nullptr);
}

void TestCabinetWebSync::remoteDeletionDeletesLocally()
{
    const DBFile file = remoteFile(1);
    const DBFile other = remoteFile(2);
    m_manager->Local().InsertDBFile(file);
    m_manager->Local().InsertDBFile(other);
    // The working copy, a download begun, and a file that stays.
    const QString copy = m_manager->GetDiskPath(file.GetDiskFileName());
    const QString otherCopy = m_manager->GetDiskPath(other.GetDiskFileName());
    for (const QString &path : {copy, FileDownloadThread::PartPath(copy), FileDownloadThread::MarkerPath(copy), otherCopy})
        QVERIFY(WriteFile(path, "1"));
    m_manager->PushTask(FileTask(file.keyGuid, Warning, 0, 0), &file);
    FinishStep(nullptr, file.keyGuid, WebDeleted, *m_manager, &file, 0, 0, true);
    RunningWorker<WebToLocalThread> worker(new WebToLocalThread(&m_manager->Local(), m_web.get(), m_manager.get()));
    QTRY_COMPARE(m_manager->TaskKinds(file.keyGuid), QList<FlowKind>{LocalDeleted});
    worker.reset();
    QCOMPARE(m_manager->Local().GetDBFile(file.keyGuid, nullptr), nullptr);
    QCOMPARE(m_manager->NoticeCount(QStringLiteral("deleted")), 1);
    QCOMPARE(QDir(m_manager->GetFilesFolder()).entryList(QDir::Files), QStringList{QFileInfo(otherCopy).fileName()});
}

void TestCabinetWebSync::mirrorKeepsEntriesOnBothSides()
{
    const QUuid file = QUuid::createUuid();
    FlowTable both(file, QDateTime(QDate(2024, 1, 1), QTime(1, 0)), QStringLiteral("remote text"), 0);
    FlowTable onlyRemote(file, QDateTime(QDate(2024, 1, 2), QTime(1, 0)), QStringLiteral("new"), 0);
    FlowTable onlyLocal(file, QDateTime(QDate(2024, 1, 3), QTime(1, 0)), QStringLiteral("gone"), 0);
    m_web->flows.insert(both.keyGuid, both);
    m_web->flows.insert(onlyRemote.keyGuid, onlyRemote);
    FlowTable localBoth = both;
    localBoth.reason = QStringLiteral("local text");
    m_manager->Local().InsertFlowTable(localBoth);
    m_manager->Local().InsertFlowTable(onlyLocal);
    QVERIFY(MirrorFlowTables(*m_web, m_manager->Local(), file));
    const ZuSmartList<FlowTable> local(m_manager->Local().GetFlowTables(file, nullptr));
    QStringList reasons;
    for (const FlowTable *entry : local.list)
        reasons.append(entry->reason);
    QCOMPARE(reasons, (QStringList{QStringLiteral("local text"), QStringLiteral("new")}));
}

void TestCabinetWebSync::mirrorRefusesForeignEntries_data()
{
    QTest::addColumn<QString>("entry"); // the source's second entry: of "another file", of "no file", with "no key"
    QTest::newRow("another file") << "another file";
    QTest::newRow("no file") << "no file";
    QTest::newRow("no key") << "no key";
}

// A source whose list holds an entry that is no entry of the file's history mirrors nothing: the
// target's history would otherwise lose what the list lacks.
void TestCabinetWebSync::mirrorRefusesForeignEntries()
{
    QFETCH(QString, entry);
    const QUuid file = QUuid::createUuid();
    CarelessHistoryDatabase source;
    const FlowTable own(file, QDateTime(QDate(2024, 1, 1), QTime(1, 0)), QStringLiteral("new"), 0);
    FlowTable foreign(entry == QLatin1String("another file") ? QUuid::createUuid() : file,
                      QDateTime(QDate(2024, 1, 2), QTime(1, 0)), QStringLiteral("x"), 0);
    if (entry == QLatin1String("no file"))
        foreign.parentGuid = QUuid();
    if (entry == QLatin1String("no key"))
        foreign.keyGuid = QUuid();
    source.flows.insert(own.keyGuid, own);
    source.flows.insert(QUuid::createUuid(), foreign);
    const FlowTable kept(file, QDateTime(QDate(2024, 1, 3), QTime(1, 0)), QStringLiteral("kept"), 0);
    QVERIFY(m_manager->Local().InsertFlowTable(kept));

    QVERIFY(!MirrorFlowTables(source, m_manager->Local(), file));
    QCOMPARE(historyReasons(file), QStringList{kept.reason});
}

void TestCabinetWebSync::scanCycles()
{
    // 25 remote files on three pages; the local copies of two are older.
    QList<DBFile> remote;
    for (int i = 0; i < 25; ++i) {
        remote.append(remoteFile(i, 3));
        m_web->files.insert(remote.last().keyGuid, remote.last());
        DBFile local = remote.last();
        if (i == 4 || i == 14)
            local.rightCode = 1;
        m_manager->Local().InsertDBFile(local);
    }
    const auto listed = [this](long page) {
        QMutexLocker locker(&m_web->lock);
        return m_web->listedPages.contains(page);
    };
    const auto listedCount = [this](long page) {
        QMutexLocker locker(&m_web->lock);
        return m_web->listedPages.count(page);
    };
    const auto clearListed = [this] {
        QMutexLocker locker(&m_web->lock);
        m_web->listedPages.clear();
    };
    RunningWorker<WebScanThread> scan(new WebScanThread(&m_manager->Local(), m_web.get(), m_manager.get()));
    // The worker's first cycle is full: every page, both older files found.
    QTRY_COMPARE(taskFiles(WebToLocal).size(), 2);
    QTRY_VERIFY(listed(4));
    // Short sleeps from here on (a scan-now request ends the first one, and its full cycle runs).
    scan->SetCycleSleep(50);
    clearListed();
    scan->SetScanNow();
    // Page 4, the empty one, ends the full cycle.
    QTRY_VERIFY(listed(4));
    // Ordinary cycles stop at the first file that needs nothing: page 1 only.
    {
        QMutexLocker locker(&m_web->lock);
        m_web->listedPages.clear();
        DBFile newer = remote.at(12);
        newer.rightCode = 9;
        m_web->files.insert(newer.keyGuid, newer);
    }
    // Several ordinary cycles, each listing page 1.
    QTRY_VERIFY_WITH_TIMEOUT(listedCount(1) >= 3, 30000);
    {
        QMutexLocker locker(&m_web->lock);
        QVERIFY(!m_web->listedPages.isEmpty());
        for (const long page : m_web->listedPages)
            QCOMPARE(page, 1L);
    }
    QCOMPARE(taskFiles(WebToLocal).size(), 2);
    // A scan-now request makes the next cycle a full one.
    scan->SetScanNow();
    QTRY_VERIFY(taskFiles(WebToLocal).contains(remote.at(12).keyGuid));
    scan.reset();
    QCOMPARE(setOf(taskFiles(WebToLocal)),
             (QSet<QUuid>{remote.at(4).keyGuid, remote.at(14).keyGuid, remote.at(12).keyGuid}));
}

void TestCabinetWebSync::deletionScanMakesLocalDeleteTasks()
{
    QList<QUuid> ids;
    for (int i = 0; i < 12; ++i) {
        const DBFile file = remoteFile(i);
        m_web->deleted.insert(file.keyGuid, file);
        ids.append(file.keyGuid);
    }
    // A cycle lists the deleted files to the end, then the files: a file listing after a given
    // call means a whole deletion scan has run since.
    const auto filesListedSince = [this](int call) {
        QMutexLocker locker(&m_web->lock);
        return m_web->calls.indexOf(QStringLiteral("GetDBFiles"), call) >= 0;
    };
    RunningWorker<WebScanThread> scan(new WebScanThread(&m_manager->Local(), m_web.get(), m_manager.get()));
    QTRY_COMPARE(taskFiles(LocalDelete).size(), 12);
    QTRY_VERIFY(filesListedSince(0));
    // Files with a pending deletion are left out of the listing: nothing is made twice.
    const int mark = [this] {
        QMutexLocker locker(&m_web->lock);
        return m_web->calls.size();
    }();
    scan->SetScanNow();
    QTRY_VERIFY_WITH_TIMEOUT(filesListedSince(mark), 30000);
    scan.reset();
    QCOMPARE(setOf(taskFiles(LocalDelete)), setOf(ids));
}

void TestCabinetWebSync::pendingDeletionIsNotBroughtBack()
{
    const DBFile deletedHere = remoteFile(0);
    const DBFile newHere = remoteFile(1);
    m_web->files.insert(deletedHere.keyGuid, deletedHere);
    m_web->files.insert(newHere.keyGuid, newHere);
    StartFlow(deletedHere.keyGuid, WebDelete, *m_manager, nullptr, 0, 0, true);
    RunningWorker<WebScanThread> scan(new WebScanThread(&m_manager->Local(), m_web.get(), m_manager.get()));
    QTRY_COMPARE(taskFiles(WebToLocal), QList<QUuid>{newHere.keyGuid});
    scan.reset();
    QCOMPARE(m_manager->TaskKinds(deletedHere.keyGuid), QList<FlowKind>{WebDelete});
}

void TestCabinetWebSync::localDeletionsReachTheWeb()
{
    const DBFile first = remoteFile(0);
    const DBFile second = remoteFile(1);
    m_web->files.insert(first.keyGuid, first);
    m_web->files.insert(second.keyGuid, second);
    RunningWorker<LocalToWebThread> worker(new LocalToWebThread(&m_manager->Local(), m_web.get(), m_manager.get()));
    // Nothing to delete: after two passes (a second look at the deletions means the first pass
    // is over), still no call.
    QTRY_VERIFY(m_manager->PickCount(WebDelete) >= 2);
    QCOMPARE(m_web->CallCount(QStringLiteral("DeleteDbFiles")), 0);
    StartFlow(first.keyGuid, WebDelete, *m_manager, &first, 0, 0, true);
    StartFlow(second.keyGuid, WebDelete, *m_manager, &second, 0, 0, true);
    QTRY_VERIFY(m_web->files.isEmpty());
    QTRY_VERIFY(taskFiles(WebDelete).isEmpty());
    worker.reset();
    QCOMPARE(m_web->deleted.size(), 2);
}

void TestCabinetWebSync::deletionCutShortIsFinished()
{
    // The user's deletion stored its task and was cut short before the row and the copy went.
    const DBFile file = remoteFile(0);
    m_web->files.insert(file.keyGuid, file);
    m_manager->Local().InsertDBFile(file);
    const QString copy = m_manager->GetDiskPath(file.GetDiskFileName());
    QVERIFY(WriteFile(copy, "1"));
    StartFlow(file.keyGuid, WebDelete, *m_manager, &file, 0, 0, true);
    RunningWorker<LocalToWebThread> worker(new LocalToWebThread(&m_manager->Local(), m_web.get(), m_manager.get()));
    QTRY_VERIFY(taskFiles(WebDelete).isEmpty());
    worker.reset();
    QVERIFY(m_web->files.isEmpty());
    QCOMPARE(m_manager->Local().GetDBFile(file.keyGuid, nullptr), nullptr);
    QVERIFY(!QFile::exists(copy));
    QCOMPARE(m_manager->NoticeCount(QStringLiteral("deleted")), 1);
}

QTEST_MAIN(TestCabinetWebSync)
#include "tst_cabinet_websync.moc"
