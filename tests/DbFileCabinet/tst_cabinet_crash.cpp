// Kill and reopen: a child program runs a writing cabinet, then a reading one, over the test's web
// service and an Ice file server whose device pauses at every block. It is killed while it stores
// a 50 MB working copy, in the middle of the upload, in the middle of the download and while it
// writes the working copy out; each time the working and stored copies are the old or the new
// one, whole, and when it is started again its tasks finish and its transfers go on where they
// stopped (the server's log of offsets shows where). The reading side is also killed between
// storing a new or changed file's record and moving its task on (while the service holds the
// history call that comes in between), and the writing side right after deleting a submitted
// file (stopped by a preloaded shim once the working copy is gone).
#include "ZuTestProcess.h"
#include "ZuTestSupport.h"
#include "CabinetArchive.h"
#include "CabinetSchema.h"
#include "CabinetTestFiles.h"
#include "DataBaseLocalMdb.h"
#include "CabinetTestServers.h"
#include "file_browser/FileDownloadThread.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>

using namespace file_browser;
using namespace cabinettest;

namespace {

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The files the process has open.
QStringList openFiles(qint64 pid)
{
    QStringList targets;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        targets.append(QFileInfo(fds.filePath(fd)).symLinkTarget());
    return targets;
}

// 50 MB that deflate packs small: one random 16 KB block over and over.
QByteArray bigContent()
{
    const QByteArray block = RandomBytes(16384, 50);
    QByteArray content;
    content.reserve(50 * 1024 * 1024);
    while (content.size() < 50 * 1024 * 1024)
        content += block;
    return content;
}

} // namespace

class TestCabinetCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void killAndReopen();
    void killBetweenStoringAndAdvancing_data();
    void killBetweenStoringAndAdvancing();
    void killRightAfterDeleting();

private:
    // Starts the child in mode for folder with further arguments; its lines are read as they
    // come. With stopAt, it stops itself right after removing the file at that path.
    void start(const QString &mode, const QString &folder, const QStringList &more,
               const QString &stopAt = QString());
    void start(const QString &mode, const QString &folder, const QString &last)
    {
        start(mode, folder, QStringList{last});
    }
    // A folder for one side with certificates and a template database holding one folder.
    QString sideFolder(const QTemporaryDir &workDir, const QString &name);
    // Puts a version of a file on the file server and its record on the web service.
    void publish(const QUuid &key, const QByteArray &content, int rightCode);
    // Waits until the child printed line (true) or ended or the time ran out (false).
    bool waitForLine(const QString &line, int timeoutMs = 60000);
    // Polls until ready answers true (true) or the child ended or the time ran out (false).
    bool waitUntil(const std::function<bool()> &ready, int timeoutMs = 60000);
    void kill();
    // The stored copy of the key in a database: null, or an archive whose entry is content (the
    // big one unless given).
    void checkStoredCopy(const QString &mdb, const QUuid &key, const QByteArray &content = QByteArray());
    void checkWorkingCopy(const QString &path, const QByteArray &content = QByteArray());

    std::unique_ptr<CabinetTestServers> m_servers;
    std::unique_ptr<QProcess> m_child;
    QStringList m_lines;
    QByteArray m_content;
};

void TestCabinetCrash::initTestCase()
{
    m_servers = std::make_unique<CabinetTestServers>();
    QVERIFY2(m_servers->IsValid(), qPrintable(m_servers->Error()));
    m_content = bigContent();
}

void TestCabinetCrash::cleanupTestCase()
{
    if (m_child)
        kill();
    m_servers.reset();
}

void TestCabinetCrash::start(const QString &mode, const QString &folder, const QStringList &more,
                             const QString &stopAt)
{
    m_lines.clear();
    m_child = std::make_unique<QProcess>();
    m_child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!stopAt.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        zutest::Preload(environment, QStringLiteral(ZU_STOP_SHIM));
        environment.insert(QStringLiteral("ZU_STOP_AFTER_REMOVING"), stopAt);
        m_child->setProcessEnvironment(environment);
    }
    const zuft::FileServerAddress server = m_servers->FileServer().Address();
    m_child->start(QCoreApplication::applicationDirPath() + QStringLiteral("/cabinet_crash_child"),
                   QStringList{mode, folder, QString::number(m_servers->Service().Address().port),
                               QString::number(server.tcpPort), QString::number(server.udpPort),
                               QString::number(server.sslPort)}
                       + more);
    QVERIFY(m_child->waitForStarted());
}

QString TestCabinetCrash::sideFolder(const QTemporaryDir &workDir, const QString &name)
{
    const QString folder = workDir.filePath(name);
    QDir().mkpath(folder);
    QFile::link(m_servers->Certs().CertsPath(), folder + QStringLiteral("/certs"));
    const QString base = folder + QStringLiteral("/template.mdb");
    CabinetSchema::CreateDatabaseFile(base);
    DataBaseLocalMdb(base, QString(), QString())
        .InsertDBTree(CatalogTreeItem(QUuid::createUuid(), QUuid(), QStringLiteral("Docs"), 0));
    return folder;
}

void TestCabinetCrash::publish(const QUuid &key, const QByteArray &content, int rightCode)
{
    QTemporaryDir staging;
    const QString path = staging.filePath(QStringLiteral("content.bin"));
    QVERIFY(WriteFile(path, content));
    QByteArray archive;
    QString message;
    QVERIFY2(CabinetArchive::Pack(path, &archive, &message), qPrintable(message));
    DBFile record(key, QUuid::createUuid(), QStringLiteral("report"), QStringLiteral("bin"), QDateTime::currentDateTime(),
                  content.size(), DBFile::StatusUploaded, Md5Of(content), rightCode, 0);
    QVERIFY(WriteFile(m_servers->FileServerRoot() + QLatin1Char('/') + record.GetDiskFileName(), archive));
    m_servers->Service().PutFile(record);
}

bool TestCabinetCrash::waitUntil(const std::function<bool()> &ready, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (ready())
            return true;
        if (m_child->state() != QProcess::Running)
            return false;
        m_child->waitForReadyRead(1);
        while (m_child->canReadLine())
            m_lines.append(QString::fromUtf8(m_child->readLine()).trimmed());
    }
    return false;
}

bool TestCabinetCrash::waitForLine(const QString &line, int timeoutMs)
{
    return waitUntil(
        [this, &line] {
            for (const QString &seen : qAsConst(m_lines)) {
                if (seen.startsWith(line))
                    return true;
            }
            return false;
        },
        timeoutMs);
}

void TestCabinetCrash::kill()
{
    zutest::SignalProcess(m_child->processId(), SIGKILL);
    m_child->waitForFinished(10000);
    m_child.reset();
}

void TestCabinetCrash::checkStoredCopy(const QString &mdb, const QUuid &key, const QByteArray &content)
{
    const QByteArray &wanted = content.isNull() ? m_content : content;
    DataBaseLocalMdb db(mdb, QString(), QString());
    const std::unique_ptr<DBFile> file(db.GetDBFile(key, nullptr));
    QVERIFY(file);
    QByteArray archive;
    db.ReadFileData(*file, archive);
    if (archive.isEmpty())
        return;
    QBuffer unpacked;
    unpacked.open(QIODevice::WriteOnly);
    QString message;
    QCOMPARE(CabinetArchive::UnpackFirst(archive, unpacked, &message), CabinetArchive::UnpackResult::Written);
    QCOMPARE(sha256(unpacked.data()), sha256(wanted));
}

void TestCabinetCrash::checkWorkingCopy(const QString &path, const QByteArray &content)
{
    if (QFile::exists(path))
        QCOMPARE(sha256(ReadFile(path)), sha256(content.isNull() ? m_content : content));
}

void TestCabinetCrash::killAndReopen()
{
    QTemporaryDir workDir;
    QVERIFY(workDir.isValid());
    const QString writerFolder = workDir.filePath(QStringLiteral("writer"));
    const QString readerFolder = workDir.filePath(QStringLiteral("reader"));
    for (const QString &folder : {writerFolder, readerFolder}) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(m_servers->Certs().CertsPath(), folder + QStringLiteral("/certs")));
        const QString base = folder + QStringLiteral("/template.mdb");
        QVERIFY(CabinetSchema::CreateDatabaseFile(base));
        DataBaseLocalMdb(base, QString(), QString())
            .InsertDBTree(CatalogTreeItem(QUuid::createUuid(), QUuid(), QStringLiteral("Docs"), 0));
    }
    QVERIFY(QFile::copy(writerFolder + QStringLiteral("/template.mdb"), writerFolder + QStringLiteral("/writer.mdb")));
    const QString source = workDir.filePath(QStringLiteral("big.bin"));
    QVERIFY(WriteFile(source, m_content));
    const QString writerMdb = writerFolder + QStringLiteral("/writer.mdb");
    ObservedDevice::Log &server = m_servers->FileServer().Log();
    server.pauseMs = 10;

    // 1. Killed while the working copy is packed and stored.
    start(QStringLiteral("writer"), writerFolder, source);
    QVERIFY(waitForLine(QStringLiteral("added ")));
    const QUuid key(m_lines.filter(QStringLiteral("added ")).first().mid(6));
    const QString writerCopy = writerFolder + QStringLiteral("/uploadfiles/") + key.toString() + QStringLiteral(".bin");
    QVERIFY2(waitUntil([&] { return openFiles(m_child->processId()).contains(writerCopy); }),
             "the child never had the working copy open");
    kill();
    checkStoredCopy(writerMdb, key);
    checkWorkingCopy(writerCopy);

    // 2. Reopened: the copy is stored; killed in the middle of the upload.
    server.Clear();
    start(QStringLiteral("writer"), writerFolder, QString());
    QVERIFY(waitForLine(QStringLiteral("submitted")));
    QVERIFY(waitUntil([&] { return server.Count(QStringLiteral("write")) >= 15; }));
    kill();
    checkStoredCopy(writerMdb, key);
    const qint64 sentBefore = server.Offsets(QStringLiteral("write")).last();

    // 3. Reopened: the upload goes on from where the server's copy stopped.
    server.Clear();
    start(QStringLiteral("writer"), writerFolder, QString());
    QVERIFY(waitForLine(QStringLiteral("uploaded")));
    m_child->waitForFinished(30000);
    QCOMPARE(server.Count(QStringLiteral("begin")), 0);
    const qint64 resumedAt = server.Offsets(QStringLiteral("write")).first();
    QVERIFY2(resumedAt > 0 && resumedAt <= sentBefore + 10240,
             qPrintable(QStringLiteral("resumed at %1 after %2").arg(resumedAt).arg(sentBefore)));
    QByteArray archive;
    {
        DataBaseLocalMdb db(writerMdb, QString(), QString());
        const std::unique_ptr<DBFile> file(db.GetDBFile(key, nullptr));
        db.ReadFileData(*file, archive);
    }
    QCOMPARE(sha256(ReadFile(m_servers->FileServerRoot() + QStringLiteral("/") + key.toString() + QStringLiteral(".bin"))),
             sha256(archive));
    QCOMPARE(m_servers->Service().Files().value(key).flowStatus, int(DBFile::StatusUploaded));

    // 4. The reading side: killed in the middle of the download.
    server.Clear();
    start(QStringLiteral("reader"), readerFolder, key.toString());
    QVERIFY(waitUntil([&] { return server.Count(QStringLiteral("read")) >= 15; }));
    kill();
    const QString readerCopy = readerFolder + QStringLiteral("/downloadfiles/") + key.toString() + QStringLiteral(".bin");
    const QString part = FileDownloadThread::PartPath(readerCopy);
    const qint64 partSize = QFileInfo(part).size();
    // Whole blocks were written, but the kill may have cut the write of the last one short (the
    // kernel ends a write between pages for a fatal signal): the part is the archive's first
    // bytes, however many, and the download goes on from its end.
    QVERIFY2(partSize > 0, qPrintable(QString::number(partSize)));
    QCOMPARE(partSize, archive.left(int(partSize)).size());
    QCOMPARE(ReadFile(part), archive.left(int(partSize)));
    const QString readerMdb = readerFolder + QStringLiteral("/downloadfiles/crashtest.mdb");
    checkStoredCopy(readerMdb, key);
    checkWorkingCopy(readerCopy);

    // 5. Reopened: the download goes on from the part's end; killed while the working copy is
    // written out.
    server.Clear();
    start(QStringLiteral("reader"), readerFolder, key.toString());
    // The new working copy is written to an unnamed file in its folder, named only when complete.
    const QRegularExpression replacement(QStringLiteral("^") + QRegularExpression::escape(QFileInfo(readerCopy).path())
                                         + QStringLiteral("/#\\d+ \\(deleted\\)$"));
    QVERIFY2(waitUntil([&] {
                 for (const QString &open : openFiles(m_child->processId())) {
                     if (replacement.match(open).hasMatch())
                         return true;
                 }
                 return false;
             }),
             "the child never wrote the working copy");
    kill();
    QCOMPARE(server.Offsets(QStringLiteral("read")).first(), partSize);
    checkStoredCopy(readerMdb, key);
    checkWorkingCopy(readerCopy);

    // 6. Reopened: the working copy is written whole, nothing half-written stays.
    start(QStringLiteral("reader"), readerFolder, key.toString());
    QVERIFY(waitForLine(QStringLiteral("done")));
    m_child->waitForFinished(30000);
    m_child.reset();
    QCOMPARE(sha256(ReadFile(readerCopy)), sha256(m_content));
    QCOMPARE(QDir(readerFolder + QStringLiteral("/downloadfiles")).entryList({key.toString() + QStringLiteral("*")}, QDir::Files),
             QStringList{key.toString() + QStringLiteral(".bin")});
    QCOMPARE(m_servers->Service().Files().value(key).downloadCount, 1);
}

void TestCabinetCrash::killBetweenStoringAndAdvancing_data()
{
    QTest::addColumn<bool>("changed");
    QTest::newRow("new file") << false;
    QTest::newRow("changed file") << true;
}

void TestCabinetCrash::killBetweenStoringAndAdvancing()
{
    QFETCH(bool, changed);
    QTemporaryDir workDir;
    QVERIFY(workDir.isValid());
    const QString folder = sideFolder(workDir, QStringLiteral("reader"));
    const QString mdb = folder + QStringLiteral("/downloadfiles/crashtest.mdb");
    FakeCabinetService &service = m_servers->Service();
    service.Clear();
    m_servers->FileServer().Log().pauseMs = 0;
    const QUuid key = QUuid::createUuid();
    const QByteArray first = RandomBytes(300000, 21);
    const QByteArray second = RandomBytes(200000, 22);
    publish(key, first, 1);
    if (changed) {
        // The first version arrives whole; then the server has a newer one.
        start(QStringLiteral("reader"), folder, {key.toString(), Md5Of(first)});
        QVERIFY(waitForLine(QStringLiteral("done")));
        m_child->waitForFinished(30000);
        publish(key, second, service.Files().value(key).rightCode + 1);
    }
    const QByteArray wanted = changed ? second : first;

    // Killed while the history call that follows the stored record waits.
    service.SetHeld({QStringLiteral("GetFlowTables")});
    const int historyCalls = service.Calls(QStringLiteral("GetFlowTables"));
    start(QStringLiteral("reader"), folder, {key.toString(), Md5Of(wanted)});
    QVERIFY(waitUntil([&] { return service.Calls(QStringLiteral("GetFlowTables")) > historyCalls; }));
    kill();
    service.SetHeld({});
    {
        // The record is the new one, its content is not.
        DataBaseLocalMdb db(mdb, QString(), QString());
        const std::unique_ptr<DBFile> stored(db.GetDBFile(key, nullptr));
        QVERIFY(stored);
        QCOMPARE(stored->md5, Md5Of(wanted));
        QCOMPARE(db.IsFileDataEmpty(key), !changed);
        QCOMPARE(db.GetTaskCountByStatus(&key, {WebToLocal}, {}), 1);
    }
    if (changed)
        checkStoredCopy(mdb, key, first);

    // Reopened: the new content is fetched, stored and written out.
    start(QStringLiteral("reader"), folder, {key.toString(), Md5Of(wanted)});
    QVERIFY(waitForLine(QStringLiteral("done")));
    m_child->waitForFinished(30000);
    m_child.reset();
    checkStoredCopy(mdb, key, wanted);
    const QString copy = folder + QStringLiteral("/downloadfiles/") + key.toString() + QStringLiteral(".bin");
    QVERIFY(QFile::exists(copy));
    checkWorkingCopy(copy, wanted);
}

void TestCabinetCrash::killRightAfterDeleting()
{
    QTemporaryDir workDir;
    QVERIFY(workDir.isValid());
    const QString folder = sideFolder(workDir, QStringLiteral("writer"));
    QVERIFY(QFile::copy(folder + QStringLiteral("/template.mdb"), folder + QStringLiteral("/writer.mdb")));
    FakeCabinetService &service = m_servers->Service();
    service.Clear();
    m_servers->FileServer().Log().pauseMs = 0;
    const QString source = workDir.filePath(QStringLiteral("small.bin"));
    QVERIFY(WriteFile(source, RandomBytes(50000, 23)));

    // A submitted and uploaded file.
    start(QStringLiteral("writer"), folder, source);
    QVERIFY(waitForLine(QStringLiteral("uploaded")));
    const QUuid key(m_lines.filter(QStringLiteral("added ")).first().mid(6));
    m_child->waitForFinished(30000);
    QVERIFY(service.Files().contains(key));

    // Deleted, and killed as soon as the working copy is gone.
    const QString copy = folder + QStringLiteral("/uploadfiles/") + key.toString() + QStringLiteral(".bin");
    start(QStringLiteral("delete"), folder, {key.toString()}, copy);
    const QString stat = QStringLiteral("/proc/%1/stat").arg(m_child->processId());
    QVERIFY2(waitUntil([&] { return ReadFile(stat).contains(") T "); }), "the child never stopped");
    kill();
    QVERIFY(!QFile::exists(copy));
    const QString mdb = folder + QStringLiteral("/writer.mdb");
    QCOMPARE(DataBaseLocalMdb(mdb, QString(), QString()).GetDBFile(key, nullptr), nullptr);

    // Reopened: the deletion reaches the server, and the scans that follow do not bring it back.
    start(QStringLiteral("delete"), folder, {key.toString()});
    QVERIFY(waitForLine(QStringLiteral("settled")));
    QVERIFY2(waitUntil([&] { return !service.Files().contains(key); }), "the server kept the file");
    const int listings = service.Calls(QStringLiteral("GetDBFiles"));
    QVERIFY(waitUntil([&] { return service.Calls(QStringLiteral("GetDBFiles")) >= listings + 2; }));
    kill();
    QCOMPARE(DataBaseLocalMdb(mdb, QString(), QString()).GetDBFile(key, nullptr), nullptr);
    QVERIFY(!service.Files().contains(key));
    QVERIFY(!QFile::exists(copy));
}

QTEST_MAIN(TestCabinetCrash)
#include "tst_cabinet_crash.moc"
