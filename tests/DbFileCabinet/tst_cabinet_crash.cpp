// Kill and reopen: a child program runs a writing cabinet, then a reading one, over the test's web
// service and an Ice file server whose device pauses at every block. It is killed while it stores
// a 50 MB working copy, in the middle of the upload, in the middle of the download and while it
// writes the working copy out; each time the working and stored copies are the old or the new
// one, whole, and when it is started again its tasks finish and its transfers go on where they
// stopped (the server's log of offsets shows where).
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

private:
    // Starts the child in mode for folder; its lines are read as they come.
    void start(const QString &mode, const QString &folder, const QString &last);
    // Waits until the child printed line (true) or ended or the time ran out (false).
    bool waitForLine(const QString &line, int timeoutMs = 60000);
    // Polls until ready answers true (true) or the child ended or the time ran out (false).
    bool waitUntil(const std::function<bool()> &ready, int timeoutMs = 60000);
    void kill();
    // The stored copy of the key in a database: null, or an archive whose entry is content.
    void checkStoredCopy(const QString &mdb, const QUuid &key);
    void checkWorkingCopy(const QString &path);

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

void TestCabinetCrash::start(const QString &mode, const QString &folder, const QString &last)
{
    m_lines.clear();
    m_child = std::make_unique<QProcess>();
    m_child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const zuft::FileServerAddress server = m_servers->FileServer().Address();
    m_child->start(QCoreApplication::applicationDirPath() + QStringLiteral("/cabinet_crash_child"),
                   {mode, folder, QString::number(m_servers->Service().Address().port), QString::number(server.tcpPort),
                    QString::number(server.udpPort), QString::number(server.sslPort), last});
    QVERIFY(m_child->waitForStarted());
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
    ::kill(pid_t(m_child->processId()), SIGKILL);
    m_child->waitForFinished(10000);
    m_child.reset();
}

void TestCabinetCrash::checkStoredCopy(const QString &mdb, const QUuid &key)
{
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
    QCOMPARE(sha256(unpacked.data()), sha256(m_content));
}

void TestCabinetCrash::checkWorkingCopy(const QString &path)
{
    if (QFile::exists(path))
        QCOMPARE(sha256(ReadFile(path)), sha256(m_content));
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
    QVERIFY(partSize > 0 && partSize % 10240 == 0);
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

QTEST_MAIN(TestCabinetCrash)
#include "tst_cabinet_crash.moc"
