// The workers' bases and the working-copy workers against a real cabinet database file: the
// busy and priority lists, passes that fail or throw, the exchange between working copies and
// stored archives, and the scan of uploaded working copies.
#include "CabinetArchive.h"
#include "CabinetTestFiles.h"
#include "DiskExchangeLocalDB.h"
#include "DiskToLocalDBThread.h"
#include "FileAutoLocker.h"
#include "FileTask.h"
#include "FlowOperations.h"
#include "GuidLockList.h"
#include "IDBTaskThread.h"
#include "LocalDBToDiskThread.h"
#include "LocalFileManager.h"
#include "RunningWorker.h"
#include "RunOneTask.h"
#include "WorkingCopyScan.h"
#include "ZuSmartList.h"
#include "file_browser/ZuDBException.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace file_browser;
using namespace cabinettest;

namespace {

// A worker whose pass is given by the test.
class PassWorker : public IDBTaskThread
{
public:
    using Pass = std::function<bool(PassWorker &, const QUuid *)>;
    // The pass is run on the worker's own thread, so whatever it captures by reference has to
    // outlive the worker. The tests declare their counters and lists before the worker for that
    // reason.
    PassWorker(IDataBaseLocal *local, IFileManager *manager, Pass pass)
        : IDBTaskThread(local, manager)
        , m_pass(std::move(pass))
    {
        // Started last: by now m_pass is initialised and the virtual RunDbLoop resolves to this
        // class, so the new thread may call it at once.
        start();
    }
    // The thread must have ended before m_pass is destroyed. Waiting in the base destructor would
    // be too late, because the members of this class are gone by then.
    ~PassWorker() override { EndAndWait(); }
    bool RunDbLoop(const QUuid *fileId) override { return m_pass(*this, fileId); }

private:
    Pass m_pass;
};

// Polls without blocking: a wait of zero seconds only reports the state. The futures here come
// from std::launch::async, so their work runs on another thread and the state is ready or timeout,
// not deferred.
template <typename T>
bool isReady(const std::future<T> &future)
{
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// A stored archive with entries of the given names and contents.
QByteArray archiveOf(const QList<QPair<QString, QByteArray>> &entries)
{
    // QuaZip writes through the buffer straight into data, so data and buffer are declared before
    // zip and outlive it.
    QByteArray data;
    QBuffer buffer(&data);
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    for (const auto &entry : entries) {
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first));
        file.write(entry.second);
        file.close();
    }
    // Closing writes the archive's central directory, so data is complete only after this line.
    // With no entries the result is still an archive, just one without content.
    zip.close();
    return data;
}

} // namespace

// Each test function, and each data row, runs between init and cleanup and so gets its own
// directory and database. Tests build their state with addRecord and then drive either the
// exchange directly or a worker thread.
class TestCabinetWorkers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void guidLockList();
    void fileAutoLockerWaitsForOtherThread();
    void failingStepIsBoundedAndHoldsUpNothing();
    void exceptionsSpareTheWorker_data();
    void exceptionsSpareTheWorker();
    void priorityFilesServedFirstAndKept();
    void taskWithoutRecordIsDeleted();

    void roundTrip_data();
    void roundTrip();
    void archiveEntryNameIsIgnored();
    void archiveWithoutEntryWritesNothing();
    void missingOrUnreadableCopyIsNotStored_data();
    void missingOrUnreadableCopyIsNotStored();
    void unchangedCopyIsNotRewritten();
    void interruptedReplacementLeavesNothing();
    void workersStoreAndRestore();

    void scanOfUploadedCopies_data();
    void scanOfUploadedCopies();
    void scanSeesChangeInPlace();

private:
    DBFile addRecord(const QByteArray &content, int status = DBFile::StatusUploaded, bool store = true);
    QString workingCopy(const DBFile &file) const;

    // Declared before the manager so that the directory is destroyed after it; cleanup resets the
    // two in the same order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalFileManager> m_manager;
};

void TestCabinetWorkers::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_manager = std::make_unique<LocalFileManager>(m_dir->path());
}

void TestCabinetWorkers::cleanup()
{
    // Workers hold raw pointers to the manager and its database, so none may be alive when the
    // manager goes. The macro retries for a while, which gives a thread that is just ending time
    // to finish.
    QTRY_COMPARE(IDBTaskThread::LiveCount(), 0);
    m_manager.reset();
    m_dir.reset();
}

// Creates a consistent starting point: a record describing content, a working copy with the same
// bytes and, if store is set, an archive packed from that copy. The copy is written before Pack
// because Pack reads it from disk. Tests then break one part, for instance by deleting or changing
// the working copy.
DBFile TestCabinetWorkers::addRecord(const QByteArray &content, int status, bool store)
{
    const DBFile file = RecordFor(content, status);
    m_manager->Local().InsertDBFile(file);
    WriteFile(workingCopy(file), content);
    if (store) {
        QByteArray archive;
        QString message;
        CabinetArchive::Pack(workingCopy(file), &archive, &message);
        m_manager->Local().WriteFileData(file, archive);
    }
    return file;
}

QString TestCabinetWorkers::workingCopy(const DBFile &file) const
{
    return m_manager->GetDiskPath(file.GetDiskFileName());
}

void TestCabinetWorkers::guidLockList()
{
    GuidLockList list;
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();

    // Not listed: nothing to wait for, nothing to release.
    QCOMPARE(list.Wait(a), 0);
    // Releasing an id that was not locked must not create an entry; the next check sees an empty
    // list.
    list.UnLock(a, 5);
    QVERIFY(list.GetIds().isEmpty());

    // The same thread locks twice without waiting; its own Wait answers at once.
    list.Lock(a);
    // A repeated Lock adds a second entry instead of being merged, so each Lock needs an UnLock of
    // its own.
    list.Lock(a);
    list.Lock(b);
    QCOMPARE(list.GetIds(), (QList<QUuid>{a, a, b}));
    QCOMPARE(list.Wait(a), 0);

    // Another thread waits for the first entry and reads the result of its release, which a third
    // thread makes.
    std::future<int> waited = std::async(std::launch::async, [&list, a] { return list.Wait(a); });
    // Gives the other thread time to reach its Wait, so that the next check shows it blocked and
    // not merely late to start.
    QTest::qWait(50);
    QVERIFY(!isReady(waited));
    // A release is not tied to the thread that made the lock: the entry belongs to the test
    // thread, yet this thread may remove it. The 7 passed here is what the waiter gets back.
    std::thread([&list, a] { list.UnLock(a, 7); }).join();
    QCOMPARE(waited.get(), 7);
    // One UnLock removes one entry: a, a, b becomes a, b. The waiter has returned although a is
    // still listed once, since it waits for the first entry only.
    QCOMPARE(list.GetIds(), (QList<QUuid>{a, b}));

    // A Lock of another thread waits until no entry of the id is held by someone else.
    std::atomic<bool> locked{false};
    // Both remaining entries belong to the test thread, so Lock(b) blocks here until the UnLock(b,
    // 1) below. The thread then releases its own entry, which leaves only a in the list.
    std::thread locker([&] {
        list.Lock(b);
        locked = true;
        list.UnLock(b, 1);
    });
    QTest::qWait(50);
    QVERIFY(!locked);
    list.UnLock(b, 1);
    locker.join();
    QVERIFY(locked);

    // WaitAll returns once every entry of other threads is released. (The holder stays alive: a
    // thread that has ended may hand its identity on to the next thread made.)
    list.UnLock(a, 1);
    std::atomic<bool> holding{false};
    std::atomic<bool> leave{false};
    // Here the entry belongs to the holder thread, so WaitAll, called from yet another thread, has
    // something to wait for. An entry of the calling thread would not hold it up.
    std::thread holder([&] {
        list.Lock(a);
        holding = true;
        while (!leave)
            QThread::msleep(2);
    });
    QTRY_VERIFY(holding);
    std::future<void> all = std::async(std::launch::async, [&list] { list.WaitAll(); });
    QTest::qWait(50);
    QVERIFY(!isReady(all));
    // The test thread releases the holder's entry, and the holder itself never unlocks. That is
    // why the list is empty at the end, and why leave is set only after WaitAll has returned.
    list.UnLock(a, 2);
    all.get();
    leave = true;
    holder.join();
    QVERIFY(list.GetIds().isEmpty());
}

void TestCabinetWorkers::fileAutoLockerWaitsForOtherThread()
{
    const QUuid id = QUuid::createUuid();
    std::atomic<bool> second{false};
    // Kept in a unique_ptr so that the lock can be given up at a chosen point by reset, not at the
    // end of the scope.
    auto first = std::make_unique<FileAutoLocker>(id, m_manager.get());
    {
        // When this inner locker goes out of scope it gives back only its own hold. The outer one
        // still counts, as the blocked thread below shows.
        FileAutoLocker again(id, m_manager.get()); // the same thread: no wait
    }
    std::thread other([&] {
        FileAutoLocker locker(id, m_manager.get());
        second = true;
    });
    QTest::qWait(50);
    QVERIFY(!second);
    // Has to come before the join: the other thread cannot finish while this lock is held, so
    // joining first would hang.
    first.reset();
    other.join();
    QVERIFY(second);
    QCOMPARE(m_manager->WaitFileIdle(id), 0);
}

void TestCabinetWorkers::failingStepIsBoundedAndHoldsUpNothing()
{
    const DBFile stuck = addRecord("stuck");
    const QList<DBFile> others{addRecord("one"), addRecord("two"), addRecord("three")};
    // The stuck file's task is the oldest, so every pass meets it first.
    FileTask oldest(stuck.keyGuid, DiskToLocalDb, 0, 0);
    // Sixty seconds back is far more than the time between the pushes, so the order by age does
    // not depend on the clock's resolution.
    oldest.registerDate = oldest.registerDate.addSecs(-60);
    m_manager->PushTask(oldest, nullptr);
    for (const DBFile &file : others)
        m_manager->PushTask(FileTask(file.keyGuid, DiskToLocalDb, 0, 0), nullptr);

    std::atomic<int> stuckCalls{0};
    QElapsedTimer running;
    running.start();
    // The step returns false for the stuck file, which leaves its task in place for a later round.
    // For the other files it deletes the task, which is the sign of success the test waits for.
    RunningWorker<PassWorker> worker(new PassWorker(&m_manager->Local(), m_manager.get(), [&](PassWorker &self, const QUuid *fileId) {
        return RunOneTask(self, fileId, {}, DiskToLocalDb, [&](const DBFile &file, const FileTask &task) {
            if (file.keyGuid == stuck.keyGuid) {
                ++stuckCalls;
                return false;
            }
            return m_manager->DeleteTask(task, &file);
        });
    }));
    for (const DBFile &file : others)
        QTRY_VERIFY(m_manager->TaskKinds(file.keyGuid).isEmpty());
    // One more second with only the stuck file left: this is where a loop without a pause would
    // pile up tries.
    QTest::qWait(1000);
    // Integer division sets the limit: at 1200 ms it is 1200 / 500 + 2 = 4 tries. The extra two
    // leave room for the try at the very start and for one that falls between this reading and the
    // end of the worker.
    const qint64 elapsed = running.elapsed();
    worker.reset();
    // One try per round (each followed by the 500 ms pause), never a busy loop.
    QVERIFY2(stuckCalls >= 1 && stuckCalls <= elapsed / 500 + 2,
             qPrintable(QStringLiteral("%1 tries in %2 ms").arg(stuckCalls.load()).arg(elapsed)));
    // A failed step must not lose its task: the file is still waiting for the same kind of work.
    QCOMPARE(m_manager->TaskKinds(stuck.keyGuid), QList<FlowKind>{DiskToLocalDb});
}

void TestCabinetWorkers::exceptionsSpareTheWorker_data()
{
    // The kinds stand for three ways to catch: by the standard base class, by the project's own
    // type, and a thrown int that only a catch-all handler can take.
    QTest::addColumn<int>("kind");
    QTest::newRow("std::exception") << 0;
    QTest::newRow("ZuDBException") << 1;
    QTest::newRow("anything") << 2;
}

void TestCabinetWorkers::exceptionsSpareTheWorker()
{
    QFETCH(int, kind);
    const DBFile file = addRecord("content");
    m_manager->PushTask(FileTask(file.keyGuid, DiskToLocalDb, 0, 0), nullptr);
    std::atomic<int> throwsLeft{1};
    RunningWorker<PassWorker> worker(new PassWorker(&m_manager->Local(), m_manager.get(), [&](PassWorker &self, const QUuid *fileId) {
        return RunOneTask(self, fileId, {}, DiskToLocalDb, [&](const DBFile &record, const FileTask &task) {
            // The counter starts at 1, so the first call sees 1 and throws, and the second sees 0
            // and deletes the task. The task can therefore only disappear if the worker came back
            // after the exception.
            if (throwsLeft-- > 0) {
                if (kind == 0)
                    throw std::runtime_error("disk full");
                if (kind == 1)
                    throw ZuDBException(QStringLiteral("网络调用失败"));
                throw 42;
            }
            return m_manager->DeleteTask(task, &record);
        });
    }));
    QTRY_VERIFY(m_manager->TaskKinds(file.keyGuid).isEmpty());
    // An exception that left the thread function would end the whole program. This also rules out
    // a worker that deleted the task and then stopped.
    QVERIFY(worker->isRunning());
    worker.reset();
}

void TestCabinetWorkers::priorityFilesServedFirstAndKept()
{
    const DBFile wanted = addRecord("wanted");
    const DBFile other = addRecord("other");
    // The other file's task is pushed first, so without the priority list it would be the one
    // expected to be served first.
    m_manager->PushTask(FileTask(other.keyGuid, DiskToLocalDb, 0, 0), nullptr);
    m_manager->PushTask(FileTask(wanted.keyGuid, DiskToLocalDb, 0, 0), nullptr);
    // The service is down from the first round: a round that ended well would count the priority
    // file as served, however early it ran.
    std::atomic<bool> webDown{true};
    std::atomic<int> failedRounds{0};
    QStringList served;
    // Guards served, which the pass appends to on the worker's thread.
    QMutex servedLock;
    RunningWorker<PassWorker> worker(new PassWorker(&m_manager->Local(), m_manager.get(), [&](PassWorker &self, const QUuid *fileId) {
        if (webDown) {
            ++failedRounds;
            throw ZuDBException(QStringLiteral("网络调用失败"));
        }
        return RunOneTask(self, fileId, {}, DiskToLocalDb, [&](const DBFile &record, const FileTask &task) {
            QMutexLocker locker(&servedLock);
            served.append(record.keyGuid.toString());
            return m_manager->DeleteTask(task, &record);
        });
    }));
    // The file is listed twice but has a single task, so it is served once; served is expected to
    // reach two entries, one per file.
    worker->PushPriorityFile(wanted.keyGuid);
    worker->PushPriorityFile(wanted.keyGuid);
    // The pushing thread is never held up by the worker.
    QCOMPARE(worker->WaitPriorityFile(wanted.keyGuid), 0);
    // Waiting from a different thread than the one that pushed, so this call does block. It uses
    // the raw worker pointer, so the worker may be reset only after waiter.get().
    std::future<int> waiter =
        std::async(std::launch::async, [target = worker.get(), &wanted] { return target->WaitPriorityFile(wanted.keyGuid); });
    // Failing rounds keep the priority file listed (three more failures: at least two whole
    // failed rounds).
    const int failedBefore = failedRounds;
    // A longer limit than the macro's default of five seconds, since every failing round is
    // followed by a pause.
    QTRY_VERIFY_WITH_TIMEOUT(failedRounds >= failedBefore + 3, 30000);
    QVERIFY(!isReady(waiter));
    webDown = false;
    // A file that was waited for and then served gives 1, in contrast to the 0 for the pushing
    // thread above, which did not wait.
    QCOMPARE(waiter.get(), 1);
    QTRY_COMPARE(served.size(), 2);
    QCOMPARE(served.first(), wanted.keyGuid.toString());
    worker.reset();
}

void TestCabinetWorkers::taskWithoutRecordIsDeleted()
{
    // An id for which no record was inserted, only a task. Such a task can never be carried out
    // and would otherwise stay in the list for good.
    const QUuid folder = QUuid::createUuid();
    m_manager->PushTask(FileTask(folder, Upload, 0, 0), nullptr);
    std::atomic<int> steps{0};
    RunningWorker<PassWorker> worker(new PassWorker(&m_manager->Local(), m_manager.get(), [&](PassWorker &self, const QUuid *fileId) {
        // The step only counts its calls. It must not be reached, because there is no record to
        // hand to it; RunOneTask has to remove the task itself.
        return RunOneTask(self, fileId, {}, Upload, [&](const DBFile &, const FileTask &) { return ++steps > 0; });
    }));
    QTRY_VERIFY(m_manager->TaskKinds(folder).isEmpty());
    worker.reset();
    QCOMPARE(steps.load(), 0);
}

void TestCabinetWorkers::roundTrip_data()
{
    // The sizes lie on both sides of a block boundary: 1048576 bytes are exactly 1024 * 1024, and
    // one more byte forces a second, almost empty block. Size 0 checks that empty content still
    // gives a whole archive.
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("one block") << 1048576;
    QTest::newRow("one block and a byte") << 1048577;
}

void TestCabinetWorkers::roundTrip()
{
    QFETCH(int, size);
    const QByteArray content = RandomBytes(size, quint32(size));
    // Nothing is stored at first, so the archive read back below can only come from FileToDb.
    const DBFile file = addRecord(content, DBFile::StatusUploaded, false);
    const DiskExchangeLocalDB exchange(&m_manager->Local());
    QVERIFY(exchange.FileToDb(file, *m_manager));
    QByteArray stored;
    m_manager->Local().ReadFileData(file, stored);
    QVERIFY(CabinetArchive::IsWhole(stored));
    // With the copy still in place DbToFile would find it unchanged and write nothing, and the
    // comparison would prove nothing.
    QVERIFY(QFile::remove(workingCopy(file)));
    QVERIFY(exchange.DbToFile(file, *m_manager));
    QCOMPARE(ReadFile(workingCopy(file)), content);
}

void TestCabinetWorkers::archiveEntryNameIsIgnored()
{
    const QByteArray content = "only the working copy";
    const DBFile file = addRecord(content, DBFile::StatusUploaded, false);
    // The entry's content matches the record, so only its name is out of the ordinary. The target
    // path has to come from the record's disk file name.
    m_manager->Local().WriteFileData(file, archiveOf({{QStringLiteral("../escaped.txt"), content}}));
    QFile::remove(workingCopy(file));
    QVERIFY(DiskExchangeLocalDB(&m_manager->Local()).DbToFile(file, *m_manager));
    QCOMPARE(ReadFile(workingCopy(file)), content);
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("escaped.txt"))));
    // The files folder must hold the working copy alone, so neither an entry name nor a leftover
    // temporary file adds a second one.
    QCOMPARE(QDir(m_manager->GetFilesFolder()).entryList(QDir::Files), QStringList{file.GetDiskFileName()});
}

void TestCabinetWorkers::archiveWithoutEntryWritesNothing()
{
    const DBFile file = addRecord("new content", DBFile::StatusUploaded, false);
    // The record describes "new content", the copy holds "old content" and the archive has no
    // entry to replace it with. DbToFile counts this as done and must not truncate the copy on the
    // way.
    m_manager->Local().WriteFileData(file, archiveOf({}));
    WriteFile(workingCopy(file), "old content");
    QVERIFY(DiskExchangeLocalDB(&m_manager->Local()).DbToFile(file, *m_manager));
    QCOMPARE(ReadFile(workingCopy(file)), QByteArray("old content"));
}

void TestCabinetWorkers::missingOrUnreadableCopyIsNotStored_data()
{
    QTest::addColumn<bool>("folderInstead");
    QTest::newRow("missing") << false;
    QTest::newRow("a folder in its place") << true;
}

void TestCabinetWorkers::missingOrUnreadableCopyIsNotStored()
{
    QFETCH(bool, folderInstead);
    const QByteArray content = "stored before";
    const DBFile file = addRecord(content);
    QByteArray before;
    m_manager->Local().ReadFileData(file, before);
    QFile::remove(workingCopy(file));
    // A folder of the same name exists on disk but cannot be read as a file, so a mere check for
    // existence would not be enough to notice it.
    if (folderInstead)
        QVERIFY(QDir().mkpath(workingCopy(file)));
    QVERIFY(!DiskExchangeLocalDB(&m_manager->Local()).FileToDb(file, *m_manager));
    QByteArray after;
    m_manager->Local().ReadFileData(file, after);
    // The stored archive may be the last good copy of the content, so a failed read must leave it
    // byte for byte as it was.
    QCOMPARE(after, before);
    // The failed call also leaves the disk alone: no file is created for the missing copy, and the
    // folder is not removed.
    QCOMPARE(QFileInfo::exists(workingCopy(file)), folderInstead);
}

void TestCabinetWorkers::unchangedCopyIsNotRewritten()
{
    const DBFile file = addRecord("unchanged");
    const QFileInfo before(workingCopy(file));
    const QDateTime modified = before.lastModified();
    // Another thread holds the file: a restore that took the lock would wait for ever.
    std::promise<void> release;
    std::atomic<bool> holding{false};
    std::thread holder([&, released = release.get_future()] {
        FileAutoLocker busy(file.keyGuid, m_manager.get());
        holding = true;
        released.wait();
    });
    // The lock must be held before DbToFile runs; otherwise the call could slip through before the
    // holder and the test would pass without showing anything.
    QTRY_VERIFY(holding);
    QVERIFY(DiskExchangeLocalDB(&m_manager->Local()).DbToFile(file, *m_manager));
    // Only now is the holder let go. DbToFile has already returned, so it compared the copy with
    // the record without needing the lock.
    release.set_value();
    holder.join();
    QCOMPARE(QFileInfo(workingCopy(file)).lastModified(), modified);
}

void TestCabinetWorkers::interruptedReplacementLeavesNothing()
{
    const QByteArray content = RandomBytes(5000);
    const DBFile file = addRecord(content);
    // What a replacement killed half-way leaves: its temporary file beside a changed copy.
    WriteFile(workingCopy(file) + QStringLiteral(".Ab12Cd"), content.left(100));
    WriteFile(workingCopy(file) + QStringLiteral(".download"), "part");
    // The changed copy makes DbToFile replace the file, and leftovers of earlier replacements are
    // cleared along the way.
    WriteFile(workingCopy(file), "changed");
    QVERIFY(DiskExchangeLocalDB(&m_manager->Local()).DbToFile(file, *m_manager));
    QCOMPARE(ReadFile(workingCopy(file)), content);
    // The random-suffix file is gone while the .download file stays, since that one is not a
    // leftover of a replacement. QDir lists by name, so the plain name comes before the longer
    // one.
    QCOMPARE(QDir(m_manager->GetFilesFolder()).entryList(QDir::Files),
             (QStringList{file.GetDiskFileName(), file.GetDiskFileName() + QStringLiteral(".download")}));
}

void TestCabinetWorkers::workersStoreAndRestore()
{
    const QByteArray content = RandomBytes(300000, 3);
    const DBFile toStore = addRecord(content, DBFile::StatusNotUploaded, false);
    const DBFile toRestore = addRecord(content.left(1000));
    // One file lacks its archive and the other its working copy, so each worker has exactly one
    // thing to do.
    QFile::remove(workingCopy(toRestore));
    RunningWorker<DiskToLocalDBThread> store(new DiskToLocalDBThread(&m_manager->Local(), m_manager.get()));
    RunningWorker<LocalDBToDiskThread> restore(new LocalDBToDiskThread(&m_manager->Local(), m_manager.get()));
    // The two directions are entered differently: finishing the LocalChanged step leads on to
    // storing the copy, while the restore is started directly as a LocalDbToDisk flow.
    FinishStep(nullptr, toStore.keyGuid, LocalChanged, *m_manager, &toStore, 0, 0, true);
    StartFlow(toRestore.keyGuid, LocalDbToDisk, *m_manager, &toRestore, 0, 0, true);
    QTRY_VERIFY(m_manager->TaskKinds(toStore.keyGuid).isEmpty());
    QTRY_VERIFY(m_manager->TaskKinds(toRestore.keyGuid).isEmpty());
    // Both workers are stopped before the results are read, so nothing is still writing to the
    // database or the files folder.
    store.reset();
    restore.reset();
    QByteArray stored;
    m_manager->Local().ReadFileData(toStore, stored);
    QBuffer unpacked;
    unpacked.open(QIODevice::WriteOnly);
    QString message;
    QCOMPARE(CabinetArchive::UnpackFirst(stored, unpacked, &message), CabinetArchive::UnpackResult::Written);
    QCOMPARE(unpacked.data(), content);
    QCOMPARE(ReadFile(workingCopy(toRestore)), content.left(1000));
}

void TestCabinetWorkers::scanOfUploadedCopies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("copy");    // "same", "changed", "deleted"
    QTest::addColumn<int>("pending");     // a task of this kind is pending, or -1
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("restore");

    // A restore is expected only if four things hold together: the record is uploaded, the copy
    // differs or is missing, an archive is stored and no task is pending. Each row without a
    // restore breaks at least one of them.
    QTest::newRow("uploaded, same") << int(DBFile::StatusUploaded) << "same" << -1 << true << false;
    QTest::newRow("uploaded, changed") << int(DBFile::StatusUploaded) << "changed" << -1 << true << true;
    QTest::newRow("uploaded, deleted") << int(DBFile::StatusUploaded) << "deleted" << -1 << true << true;
    QTest::newRow("uploaded, changed, store pending")
        << int(DBFile::StatusUploaded) << "changed" << int(DiskToLocalDb) << true << false;
    QTest::newRow("uploaded, changed, restore pending")
        << int(DBFile::StatusUploaded) << "changed" << int(LocalDbToDisk) << true << false;
    // The record names a newer version that is still to come: the stored copy is the old one.
    QTest::newRow("uploaded, newer version, download pending")
        << int(DBFile::StatusUploaded) << "changed" << int(Download) << true << false;
    QTest::newRow("uploaded, newer version, record being stored")
        << int(DBFile::StatusUploaded) << "changed" << int(WebToLocal) << true << false;
    QTest::newRow("uploaded, changed, nothing stored") << int(DBFile::StatusUploaded) << "changed" << -1 << false << false;
    QTest::newRow("not uploaded, changed") << int(DBFile::StatusNotUploaded) << "changed" << -1 << true << false;
    QTest::newRow("uploading, changed") << int(DBFile::StatusUploading) << "changed" << -1 << true << false;
    QTest::newRow("returned, deleted") << int(DBFile::StatusReturned) << "deleted" << -1 << true << false;
}

void TestCabinetWorkers::scanOfUploadedCopies()
{
    QFETCH(int, status);
    QFETCH(QString, copy);
    QFETCH(int, pending);
    QFETCH(bool, stored);
    QFETCH(bool, restore);
    const DBFile file = addRecord("as uploaded", status, stored);
    if (copy == QLatin1String("changed"))
        WriteFile(workingCopy(file), "edited");
    else if (copy == QLatin1String("deleted"))
        QFile::remove(workingCopy(file));
    // The value -1 means no task. FlowKind values are cast to int for the column, so zero has to
    // count as a real kind.
    if (pending >= 0)
        m_manager->PushTask(FileTask(file.keyGuid, FlowKind(pending), 0, 0), nullptr);
    const QList<FlowKind> before = m_manager->TaskKinds(file.keyGuid);
    WorkingCopyScan scan(&m_manager->Local(), m_manager.get());
    scan.Run(nullptr, [] { return false; });
    // The second run must change nothing: after the first one a restore is already pending, and
    // the comparison below allows a single task, not two.
    scan.Run(nullptr, [] { return false; });
    QCOMPARE(m_manager->TaskKinds(file.keyGuid), restore ? QList<FlowKind>{LocalDbToDisk} : before);
}

void TestCabinetWorkers::scanSeesChangeInPlace()
{
    const DBFile file = addRecord("as uploaded");
    WorkingCopyScan scan(&m_manager->Local(), m_manager.get());
    // The first run meets the unchanged copy and pushes nothing. The same scan object is used
    // again below, so having looked at the file once must not make it skip the later change.
    scan.Run(nullptr, [] { return false; });
    QVERIFY(m_manager->TaskKinds(file.keyGuid).isEmpty());
    // Rewritten in place, same size: a new version all the same.
    QFile copy(workingCopy(file));
    // ReadWrite opens the file without truncating it and writes from the start, so "as uploaded"
    // becomes "AS uploaded", still 11 bytes. The size alone cannot give the change away.
    QVERIFY(copy.open(QIODevice::ReadWrite));
    copy.write("AS");
    copy.close();
    scan.Run(&file.keyGuid, [] { return false; });
    QCOMPARE(m_manager->TaskKinds(file.keyGuid), QList<FlowKind>{LocalDbToDisk});
}

QTEST_MAIN(TestCabinetWorkers)
#include "tst_cabinet_workers.moc"
