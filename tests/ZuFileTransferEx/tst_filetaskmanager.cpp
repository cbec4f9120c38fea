#include "DiskFileDevice.h"
#include "FaultHttpServer.h"
#include "FileTransferThread.h"
#include "HttpFileDevice.h"
#include "ThreadData.h"
#include "FileExchangeTaskManager.h"
#include "RecordingListener.h"
#include "TransferTestSupport.h"
#include "ZuTestNginx.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace zuft;
using fttest::MakeFile;
using fttest::RandomBytes;
using fttest::ReadAll;
using fttest::Sha256;
using fttest::WriteAll;

using Log = RecordingListener::Log;

namespace {

// Makes download threads that the system refuses to start.
class UnstartableTool : public FileTransferTool
{
public:
    QSharedPointer<ZuMutex> StartHttpDownload(std::shared_ptr<File> file, QSharedPointer<IIODevice> local,
                                              const QString &baseUrl, const ZuForceEndFlag &forceEnd,
                                              IFileTransListener *listener) override
    {
        auto thread = std::make_unique<FileTransferThread>(
            std::move(file), QSharedPointer<IIODevice>(new HttpFileDevice(baseUrl)), std::move(local),
            listener, ThreadData::BlockSize);
        // Below the smallest stack there is: the thread cannot be made.
        thread->setStackSize(1);
        return startThread(std::move(thread), forceEnd);
    }
};

// Keeps a weak pointer to the queue thread that starts its downloads.
class QueueWatchingTool : public FileTransferTool
{
public:
    QSharedPointer<ZuMutex> StartHttpDownload(std::shared_ptr<File> file, QSharedPointer<IIODevice> local,
                                              const QString &baseUrl, const ZuForceEndFlag &forceEnd,
                                              IFileTransListener *listener) override
    {
        {
            QMutexLocker locker(&_mutex);
            _queue = QThread::currentThread();
            _seen = true;
        }
        return FileTransferTool::StartHttpDownload(std::move(file), std::move(local), baseUrl, forceEnd,
                                                   listener);
    }

    bool QueueSeen()
    {
        QMutexLocker locker(&_mutex);
        return _seen;
    }
    bool QueueAlive()
    {
        QMutexLocker locker(&_mutex);
        return !_queue.isNull();
    }

private:
    QMutex _mutex;
    QPointer<QThread> _queue;
    bool _seen = false;
};

// Ends manager on a thread of its own and waits up to timeoutMs; false when End has not
// returned by then (the thread is left to itself).
bool EndWithin(FileExchangeTaskManager &manager, int timeoutMs)
{
    auto ended = std::make_shared<std::atomic<bool>>(false);
    QThread *ender = QThread::create([&manager, ended] {
        manager.End();
        *ended = true;
    });
    ender->start();
    QElapsedTimer timer;
    timer.start();
    while (!*ended && timer.elapsed() < timeoutMs)
        QTest::qWait(10);
    if (!*ended)
        return false;
    ender->wait();
    delete ender;
    return true;
}

} // namespace

class TestFileTaskManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void refusedPushes();
    void tasksStartInSuccessivePasses();
    void failedDownloadIsTakenAgain();
    void endingStopsSlowTransfers_data();
    void endingStopsSlowTransfers();
    void endReturnsWhileAServerTrickles();
    void transferThatCannotStartFails();
    void startTwiceReleasesTheFirstListeners();
    void uploadsAndDownloadsOverIce();
    void queueThreadIsDeletedWhereItEnds();

private:
    QSharedPointer<IIODevice> localDevice();

    QTemporaryDir m_dir;
    QString m_oldCurrent;
    QString m_local;
    zutest::ZuTestNginx m_nginx;
    zutest::ZuTestNginx m_fastNginx;
};

void TestFileTaskManager::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(fttest::EnterIceFolder(m_dir.path(), &m_oldCurrent, &error), qPrintable(error));
    for (const char *name : {"a.bin", "b.bin"})
        QVERIFY(WriteAll(m_dir.filePath(QStringLiteral("web/") + QLatin1String(name)), RandomBytes(1000, 1)));
    for (const char *name : {"big1.bin", "big2.bin"})
        QVERIFY(WriteAll(m_dir.filePath(QStringLiteral("web/slow/") + QLatin1String(name)), RandomBytes(1 << 20, 2)));
    // nginx lets a request send one second's worth at once, so the limit must stay below one
    // block (102400 bytes) to slow every block down to about a second.
    QVERIFY2(m_nginx.Start(m_dir.filePath(QStringLiteral("web")),
                           QStringLiteral("location /slow/ { limit_rate 60k; }"), &error),
             qPrintable(error));
    // The same folder at full speed, for resuming.
    QVERIFY2(m_fastNginx.Start(m_dir.filePath(QStringLiteral("web")), QString(), &error), qPrintable(error));
}

void TestFileTaskManager::cleanupTestCase()
{
    m_nginx.Stop();
    m_fastNginx.Stop();
    QDir::setCurrent(m_oldCurrent);
}

void TestFileTaskManager::init()
{
    m_local = m_dir.filePath(QStringLiteral("local/") + QLatin1String(QTest::currentTestFunction())
                             + QLatin1Char('/') + QLatin1String(QTest::currentDataTag()));
    m_nginx.ClearAccessLog();
    m_fastNginx.ClearAccessLog();
}

QSharedPointer<IIODevice> TestFileTaskManager::localDevice()
{
    return QSharedPointer<IIODevice>(new DiskFileDevice(m_local));
}

void TestFileTaskManager::refusedPushes()
{
    FileExchangeTaskManager manager;
    QVERIFY(!manager.IsRunning());
    QVERIFY(manager.IsEmpty());
    QVERIFY(!manager.PushDownloadTask(MakeFile("a.bin")));
    QVERIFY(!manager.PushUploadTask(MakeFile("a.bin", 1000)));

    // A web folder takes downloads only.
    auto log = std::make_shared<Log>();
    manager.Start(localDevice(), m_nginx.BaseUrl(), new RecordingListener(log), nullptr);
    QVERIFY(manager.IsRunning());
    QVERIFY(!manager.PushUploadTask(MakeFile("a.bin", 1000)));
    QVERIFY(manager.IsEmpty());
    manager.End();
    QVERIFY(!manager.IsRunning());
    QCOMPARE(log->Deleted(), 1);
}

void TestFileTaskManager::tasksStartInSuccessivePasses()
{
    auto log = std::make_shared<Log>();
    QElapsedTimer clock;
    clock.start();
    QMutex mutex;
    QMap<std::string, qint64> started;
    log->onReport = [&](const RecordingListener::Report &report) {
        QMutexLocker locker(&mutex);
        if (!started.contains(report.file->path))
            started.insert(report.file->path, clock.elapsed());
    };
    const auto a = MakeFile("a.bin");
    const auto b = MakeFile("b.bin");

    FileExchangeTaskManager manager;
    manager.Start(localDevice(), m_nginx.BaseUrl(), nullptr, new RecordingListener(log));
    QVERIFY(manager.PushDownloadTask(a));
    QVERIFY(manager.PushDownloadTask(b));
    const qint64 pushed = clock.elapsed();
    QVERIFY(!manager.IsEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(log->Finished(), 2, 10000);
    QTRY_VERIFY(manager.IsEmpty());
    QCOMPARE(log->Failed(), 0);
    // Reports carry the pushed records themselves.
    for (const RecordingListener::Report &report : log->Reports())
        QVERIFY(report.file == a || report.file == b);
    {
        QMutexLocker locker(&mutex);
        // One new download per pass, and a pass pauses 500 ms: whichever download the queue took
        // second cannot have started within 500 ms of the pushes. Only a lower bound is checked,
        // as a loaded machine stretches pauses and delays first reports but never shortens them.
        const qint64 second = qMax(started.value(a->path), started.value(b->path));
        QVERIFY2(second - pushed >= 490,
                 qPrintable(QStringLiteral("second download started %1 ms after the pushes").arg(second - pushed)));
    }
    QCOMPARE(ReadAll(m_local + QStringLiteral("/b.bin")), ReadAll(m_dir.filePath(QStringLiteral("web/b.bin"))));
    manager.End();
    log->onReport = nullptr;
    QCOMPARE(log->Deleted(), 1);
}

void TestFileTaskManager::failedDownloadIsTakenAgain()
{
    auto log = std::make_shared<Log>();
    FileExchangeTaskManager manager;
    manager.Start(localDevice(), m_nginx.BaseUrl(), nullptr, new RecordingListener(log));
    QVERIFY(manager.PushDownloadTask(MakeFile("later.bin")));

    // One failure per pass while the file is missing; the task stays queued.
    QTRY_VERIFY_WITH_TIMEOUT(log->Failed() >= 2, 10000);
    QVERIFY(!manager.IsEmpty());
    QCOMPARE(log->Finished(), 0);
    for (const RecordingListener::Report &report : log->Reports())
        QVERIFY(report.failed && report.total == 0 && report.done == 0 && !report.finished);
    QVERIFY(m_nginx.AccessLog().filter(QStringLiteral(" 404 ")).size() >= 2);

    const QByteArray content = RandomBytes(5000, 9);
    QVERIFY(WriteAll(m_dir.filePath(QStringLiteral("web/later.bin")), content));
    QTRY_COMPARE_WITH_TIMEOUT(log->Finished(), 1, 10000);
    QTRY_VERIFY(manager.IsEmpty());
    QCOMPARE(Sha256(ReadAll(m_local + QStringLiteral("/later.bin"))), Sha256(content));
    manager.End();
    QCOMPARE(log->Deleted(), 1);
}

void TestFileTaskManager::endingStopsSlowTransfers_data()
{
    QTest::addColumn<bool>("byDestructor");

    QTest::newRow("End") << false;
    QTest::newRow("destructor") << true;
}

void TestFileTaskManager::endingStopsSlowTransfers()
{
    QFETCH(bool, byDestructor);

    // One listener for both directions.
    auto log = std::make_shared<Log>();
    auto *listener = new RecordingListener(log);
    {
        FileExchangeTaskManager manager;
        manager.Start(localDevice(), m_nginx.BaseUrl(), listener, listener);
        QVERIFY(manager.PushDownloadTask(MakeFile("slow/big1.bin")));
        QVERIFY(manager.PushDownloadTask(MakeFile("slow/big2.bin")));
        // The first has stored a block, the second is fetching one.
        QTRY_VERIFY_WITH_TIMEOUT(log->Count() >= 1 && !m_nginx.Requests(QStringLiteral("HEAD")).filter(QStringLiteral("big2")).isEmpty(),
                                 10000);
        if (!byDestructor) {
            manager.End();
            QVERIFY(!manager.IsRunning());
            QVERIFY(manager.IsEmpty());
        }
    }
    // Both have stopped: the listener is gone, deleted once, without end reports, and no
    // request follows.
    QCOMPARE(log->Deleted(), 1);
    QCOMPARE(log->Finished() + log->Failed(), 0);
    const int reports = log->Count();
    const int requests = m_nginx.AccessLog().size();
    QTest::qWait(300);
    QCOMPARE(log->Count(), reports);
    QCOMPARE(m_nginx.AccessLog().size(), requests);
    QCOMPARE(ReadAll(m_local + QStringLiteral("/slow/big1.bin")), QByteArray());

    // What arrived stays, and the next run asks only for the rest.
    const qint64 stored = QFileInfo(m_local + QStringLiteral("/slow/big1.bin.zuupload")).size();
    QVERIFY(stored >= 102401);
    if (byDestructor)
        return;
    auto resumed = std::make_shared<Log>();
    FileExchangeTaskManager manager;
    manager.Start(localDevice(), m_fastNginx.BaseUrl(), nullptr, new RecordingListener(resumed));
    QVERIFY(manager.PushDownloadTask(MakeFile("slow/big1.bin")));
    QTRY_COMPARE_WITH_TIMEOUT(resumed->Finished(), 1, 10000);
    const QStringList gets = m_fastNginx.Requests(QStringLiteral("GET"));
    QVERIFY(!gets.isEmpty());
    QVERIFY2(gets.first().contains(QStringLiteral("\"bytes=%1-").arg(stored)), qPrintable(gets.first()));
    QCOMPARE(Sha256(ReadAll(m_local + QStringLiteral("/slow/big1.bin"))),
             Sha256(ReadAll(m_dir.filePath(QStringLiteral("web/slow/big1.bin")))));
}

void TestFileTaskManager::endReturnsWhileAServerTrickles()
{
    // The server sends a byte every 100 ms: never silent for the 30 s time-out, yet a block
    // would take hours. Each request's deadline bounds how long End waits for the transfer.
    FaultHttpServer server(RandomBytes(300000, 4), FaultHttpServer::Trickles);
    auto tool = std::make_shared<FileTransferTool>();
    tool->SetHttpDeadline(1000);
    auto log = std::make_shared<Log>();
    FileExchangeTaskManager manager;
    manager.SetTransferTool(tool);
    manager.Start(localDevice(), server.BaseUrl(), nullptr, new RecordingListener(log));
    QVERIFY(manager.PushDownloadTask(MakeFile("data.bin")));
    QTRY_VERIFY_WITH_TIMEOUT(!server.Requests().filter(QStringLiteral("GET")).isEmpty(), 10000);
    QVERIFY(EndWithin(manager, 20000));
    QVERIFY(!manager.IsRunning());
    QCOMPARE(log->Deleted(), 1);
    QCOMPARE(log->Finished(), 0);
    QCOMPARE(QFileInfo(m_local + QStringLiteral("/data.bin.zuupload")).size(), qint64(0));
}

void TestFileTaskManager::transferThatCannotStartFails()
{
    auto log = std::make_shared<Log>();
    FileExchangeTaskManager manager;
    manager.SetTransferTool(std::make_shared<UnstartableTool>());
    manager.Start(localDevice(), m_nginx.BaseUrl(), nullptr, new RecordingListener(log));
    QVERIFY(manager.PushDownloadTask(MakeFile("a.bin")));
    // One failure per pass, and the task is tried again.
    QTRY_VERIFY_WITH_TIMEOUT(log->Failed() >= 2, 10000);
    QCOMPARE(log->Finished(), 0);
    QVERIFY(!manager.IsEmpty());
    QVERIFY(EndWithin(manager, 20000));
    QCOMPARE(log->Deleted(), 1);
    QCOMPARE(m_nginx.AccessLog(), QStringList());
}

void TestFileTaskManager::startTwiceReleasesTheFirstListeners()
{
    auto first = std::make_shared<Log>();
    auto second = std::make_shared<Log>();
    auto third = std::make_shared<Log>();
    FileExchangeTaskManager manager;
    manager.Start(localDevice(), m_nginx.BaseUrl(), new RecordingListener(first), new RecordingListener(second));
    manager.Start(localDevice(), m_nginx.BaseUrl(), nullptr, new RecordingListener(third));
    QCOMPARE(first->Deleted(), 1);
    QCOMPARE(second->Deleted(), 1);
    QCOMPARE(third->Deleted(), 0);
    QVERIFY(manager.PushDownloadTask(MakeFile("a.bin")));
    QTRY_COMPARE_WITH_TIMEOUT(third->Finished(), 1, 10000);
    manager.End();
    QCOMPARE(third->Deleted(), 1);
    QCOMPARE(first->Count() + second->Count(), 0);
}

void TestFileTaskManager::uploadsAndDownloadsOverIce()
{
    const QString remote = m_dir.filePath(QStringLiteral("remote"));
    const QByteArray up = RandomBytes(250000, 21);
    const QByteArray down = RandomBytes(150000, 22);
    QVERIFY(WriteAll(m_local + QStringLiteral("/up.bin"), up));
    QVERIFY(WriteAll(remote + QStringLiteral("/down.bin"), down));
    FileServerAddress address;
    const std::unique_ptr<IFileSever> server = fttest::StartIceServer([&] { return new DiskFileDevice(remote); }, &address);
    QVERIFY2(server, ZuFileTransfer::message.c_str());

    auto uploads = std::make_shared<Log>();
    auto downloads = std::make_shared<Log>();
    FileExchangeTaskManager manager;
    manager.Start(localDevice(), address, new RecordingListener(uploads), new RecordingListener(downloads));
    QVERIFY(manager.PushUploadTask(MakeFile("up.bin", up.size())));
    QVERIFY(manager.PushDownloadTask(MakeFile("down.bin")));
    QTRY_COMPARE_WITH_TIMEOUT(uploads->Finished(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(downloads->Finished(), 1, 10000);
    QTRY_VERIFY(manager.IsEmpty());
    QCOMPARE(uploads->Failed() + downloads->Failed(), 0);
    QCOMPARE(Sha256(ReadAll(remote + QStringLiteral("/up.bin"))), Sha256(up));
    QCOMPARE(Sha256(ReadAll(m_local + QStringLiteral("/down.bin"))), Sha256(down));
    manager.End();
    QCOMPARE(uploads->Deleted(), 1);
    QCOMPARE(downloads->Deleted(), 1);
}

void TestFileTaskManager::queueThreadIsDeletedWhereItEnds()
{
    // The manager runs on a thread without an event loop, as in the updater's update thread:
    // nothing there delivers a deletion posted through the event loop, so whatever the queue
    // leaves behind when it has ended is left for good.
    auto tool = std::make_shared<QueueWatchingTool>();
    auto log = std::make_shared<Log>();
    const QSharedPointer<IIODevice> device = localDevice();
    const QString baseUrl = m_fastNginx.BaseUrl();
    std::atomic<bool> finished{false};
    std::unique_ptr<QThread> user(QThread::create([&] {
        FileExchangeTaskManager manager;
        manager.SetTransferTool(tool);
        manager.Start(device, baseUrl, nullptr, new RecordingListener(log));
        manager.PushDownloadTask(MakeFile("a.bin"));
        log->WaitFinished(20000);
        manager.End();
        finished = log->Finished() == 1;
    }));
    user->start();
    QVERIFY(user->wait(60000));
    QVERIFY(finished);
    QCOMPARE(log->Deleted(), 1);
    QVERIFY(tool->QueueSeen());
    // Gone once End has returned, although no event loop ran where it was made.
    QVERIFY(!tool->QueueAlive());
}

QTEST_GUILESS_MAIN(TestFileTaskManager)
#include "tst_filetaskmanager.moc"
