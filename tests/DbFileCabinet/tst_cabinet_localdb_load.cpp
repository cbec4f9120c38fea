// One cabinet database file used by several threads and several objects at once: every thread
// works on its own connection, writers and a reader in the GUI thread all succeed, and objects on
// the same path do not disturb each other.
#include "CabinetSchema.h"
#include "DataBaseLocalMdb.h"
#include "ZuSmartList.h"
#include "ZuTestWarningCapture.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace file_browser;

namespace {

DBFile makeFile(int number)
{
    return DBFile(QUuid::createUuid(), QUuid(), QString::number(number), QStringLiteral("bin"),
                  QDateTime::currentDateTime(), 1 << 20, 0, QString(), 0, 0);
}

QByteArray content(int seed)
{
    QByteArray data(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i + seed * 31) & 0xff);
    return data;
}

// The connections of Qt's registry whose names start with the path.
QStringList connectionsOf(const QString &path)
{
    QStringList names;
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (name.startsWith(path))
            names.append(name);
    }
    return names;
}

// A thread with an event loop that runs functions for the test, waiting for each.
class Runner : public QThread
{
public:
    Runner()
    {
        start();
        m_context.moveToThread(this);
    }
    ~Runner() override
    {
        quit();
        wait();
    }
    void Run(const std::function<void()> &fn)
    {
        QMetaObject::invokeMethod(&m_context, fn, Qt::BlockingQueuedConnection);
    }

private:
    QObject m_context;
};

} // namespace

class TestCabinetLocalDbLoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writersAndReaderOnOneFile();
    void twoObjectsOnOnePath();
    void connectionsOfEndedThreadsGo();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestCabinetLocalDbLoad::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("cabinet.mdb"));
    QVERIFY(CabinetSchema::CreateDatabaseFile(m_path));
}

void TestCabinetLocalDbLoad::cleanup()
{
    m_dir.reset();
}

void TestCabinetLocalDbLoad::writersAndReaderOnOneFile()
{
    const int rowsPerWriter = 200; // rows of 1 MiB
    DataBaseLocalMdb db(m_path, QString(), QString());
    db.MakesureTaskTable();
    const DBFile known = makeFile(-1);
    const QByteArray knownContent = content(-1);
    QVERIFY(db.InsertDBFile(known));
    QVERIFY(db.WriteFileData(known, knownContent));

    std::atomic<int> failures{0};
    auto writer = [&](int first) {
        for (int i = first; i < first + rowsPerWriter; ++i) {
            const DBFile file = makeFile(i);
            if (!db.InsertDBFile(file) || !db.WriteFileData(file, content(i)))
                ++failures;
        }
    };
    std::unique_ptr<QThread> one(QThread::create(writer, 0));
    std::unique_ptr<QThread> two(QThread::create(writer, rowsPerWriter));
    one->start();
    two->start();

    // The GUI thread reads (and queues tasks) all the while.
    int reads = 0;
    while (!one->isFinished() || !two->isFinished()) {
        QByteArray read;
        if (db.ReadFileData(known, read) != knownContent)
            ++failures;
        if (db.IsFileDataEmpty(known.keyGuid))
            ++failures;
        if (db.GetFileCount(nullptr, nullptr) < 1)
            ++failures;
        ZuSmartList<DBFile> page(db.GetDBFiles(nullptr, 10, 1, {}, nullptr));
        if (page.list.isEmpty())
            ++failures;
        if (!db.PushFileTask(FileTask(known.keyGuid, Download, 0, 0)))
            ++failures;
        ++reads;
    }
    QVERIFY(one->wait(60000) && two->wait(60000));
    QCOMPARE(failures.load(), 0);
    QVERIFY(reads > 0);

    QCOMPARE(db.GetFileCount(nullptr, nullptr), qint64(2 * rowsPerWriter + 1));
    const bool withContent = false;
    QCOMPARE(db.GetFileCount(nullptr, &withContent), qint64(2 * rowsPerWriter + 1));
    QCOMPARE(db.GetTaskCountByStatus(&known.keyGuid, {Download}, {}), reads);
    ZuSmartList<DBFile> all(db.GetDBFiles(nullptr, 0, 0, {}, nullptr));
    for (const DBFile *file : all.list) {
        QByteArray read;
        QCOMPARE(db.ReadFileData(*file, read), content(file->fileName.toInt()));
    }
}

void TestCabinetLocalDbLoad::twoObjectsOnOnePath()
{
    zutest::ZuTestWarningCapture warnings;
    auto first = std::make_unique<DataBaseLocalMdb>(m_path, QString(), QString());
    DataBaseLocalMdb second(m_path, QString(), QString());
    Runner worker;

    const DBFile a = makeFile(1);
    const DBFile b = makeFile(2);
    QVERIFY(first->InsertDBFile(a));
    QVERIFY(second.InsertDBFile(b));
    bool workerOk = false;
    worker.Run([&] { workerOk = first->GetFileCount(nullptr, nullptr) == 2 && second.GetFileCount(nullptr, nullptr) == 2; });
    QVERIFY(workerOk);
    QCOMPARE(connectionsOf(m_path).size(), 2); // one name per thread, shared by both objects

    first.reset(); // removes the shared connections of both threads
    QVERIFY(connectionsOf(m_path).isEmpty());

    const DBFile c = makeFile(3);
    QVERIFY(second.InsertDBFile(c));
    worker.Run([&] {
        std::unique_ptr<DBFile> read(second.GetDBFile(a.keyGuid, nullptr));
        workerOk = read && second.GetFileCount(nullptr, nullptr) == 3 && second.DeleteDbFile(a.keyGuid);
    });
    QVERIFY(workerOk);
    QCOMPARE(second.GetFileCount(nullptr, nullptr), qint64(2));
    QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join(QLatin1Char('\n'))));
}

void TestCabinetLocalDbLoad::connectionsOfEndedThreadsGo()
{
    zutest::ZuTestWarningCapture warnings;
    {
        DataBaseLocalMdb db(m_path, QString(), QString());
        // Joined, so each thread has wholly ended (QThread::wait may return before a thread's
        // last clean-up has run).
        for (int i = 0; i < 5; ++i)
            std::thread([&db, i] { db.InsertDBFile(makeFile(i)); }).join();
        QVERIFY(!connectionsOf(m_path).isEmpty());
        // The next statement removes the connections of the threads that have ended.
        QCOMPARE(db.GetFileCount(nullptr, nullptr), qint64(5));
        QCOMPARE(connectionsOf(m_path).size(), 1);
    }
    QVERIFY(connectionsOf(m_path).isEmpty());
    QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestCabinetLocalDbLoad)
#include "tst_cabinet_localdb_load.moc"
