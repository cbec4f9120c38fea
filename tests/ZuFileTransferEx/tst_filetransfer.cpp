/*
 * Moves one file at a time between disk folders, nginx, an Ice server, a faulty HTTP server and
 * scripted sources, and checks the progress reports, the target's bytes and what stays behind. A
 * Route carries a factory for the transfer thread and ways to ask which offsets were read; Run
 * feeds the factory a recording listener, starts the thread and blocks until that listener is
 * deleted, so a test looks at log and disk only afterwards. init gives each data row a folder name
 * of its own inside the folder and servers that initTestCase starts and the rows share. Targets
 * hold old bytes beforehand, which a failed or interrupted copy must leave as they are.
 */
#include "DiskFileDevice.h"
#include "FaultHttpServer.h"
#include "FileDownloadThread.h"
#include "FileTransferThread.h"
#include "FileUploadThread.h"
#include "HttpFileDevice.h"
#include "RecordingDiskDevice.h"
#include "RecordingListener.h"
#include "ScriptedDevice.h"
#include "TransferTestSupport.h"
#include "ZuHttpIOException.h"
#include "ZuIOException.h"
#include "ZuTestNginx.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>

using namespace zuft;
using fttest::MakeFile;
using fttest::RandomBytes;
using fttest::ReadAll;
using fttest::Sha256;
using fttest::WriteAll;

namespace {

// Written to the target before a run, so that an untouched target can be told from a replaced,
// emptied or half-written one.
const QByteArray OldTarget("the old target stays whole");
// Block size handed to the disk and HTTP threads of route(). The Ice threads are given none, so
// their rows reckon with ThreadData::BlockSize instead.
const int SmallBlock = 4096;

using Log = RecordingListener::Log;

// How a route moves one file, and what its source was asked.
struct Route
{
    QString source;      // the source file on disk, to change it between runs
    QString target;      // the destination's target file on disk
    QString temp;        // the destination's temporary file
    qint64 blockBytes;   // bytes one full block stores
    // Called once per Run, as a started thread serves one run. The lambdas route() stores here
    // capture by value, because they are called after its locals are gone.
    std::function<FileTransferThreadBase *(IFileTransListener *)> make;
    std::function<QList<qint64>()> readOffsets;  // offsets read since clearReads
    std::function<void()> clearReads;
    // Held here so that the Ice server lives as long as the route, across several runs. It is null
    // for the disk and HTTP kinds, and it makes Route movable but not copyable.
    std::unique_ptr<IFileSever> server;          // for the Ice routes
};

// Starts thread and waits until it is gone. stopAfter > 0 raises the force-end flag once that
// many blocks were stored.
std::shared_ptr<Log> Run(const Route &route, int stopAfter = 0, QStringList *errors = nullptr)
{
    auto log = std::make_shared<Log>();
    const ZuForceEndFlag flag = ZuIThread::MakeForceEndFlag();
    // Shared rather than a local, because the callback that counts with it stays in the log, and
    // the log outlives this function.
    auto blocks = std::make_shared<std::atomic<int>>(0);
    log->onReport = [flag, blocks, stopAfter](const RecordingListener::Report &report) {
        // Final and failure reports do not count as blocks. The comparison with == raises the flag
        // once: with stopAfter 2 the first block makes the count 1 and the second makes it 2, so
        // the flag is up before the second block's report returns.
        if (stopAfter > 0 && !report.finished && !report.failed && ++*blocks == stopAfter)
            flag->store(true);
    };
    // Run deletes neither the thread nor the listener. The listener's deletion, recorded in the
    // log, is the sign that the transfer is over.
    FileTransferThreadBase *thread = route.make(new RecordingListener(log));
    thread->SetForceEnd(flag);
    // Ask for errors only on routes whose make returns a FileTransferThread: the signal belongs to
    // that class, and for another type the cast gives null and nothing is connected.
    if (errors) {
        // With qApp as the context, an error emitted on the transfer thread is queued to the main
        // thread, so the list needs no lock. Connecting before start() keeps an early error from
        // being missed.
        QObject::connect(qobject_cast<FileTransferThread *>(thread), &FileTransferThread::onError,
                         qApp, [errors](const QString &e) { errors->append(e); });
    }
    thread->start();
    // A time-out only warns here; the checks on the returned log are what fail the test.
    if (!log->WaitDeleted(20000))
        qWarning("the transfer did not end");
    // Delivers the queued onError calls. Without it the caller's list could still be empty
    // although the thread has emitted its error.
    QCoreApplication::processEvents();
    return log;
}

// Sets the time relative to now, so a large enough step differs from a just-written file's time
// even when times are compared in whole seconds. ReadWrite is needed because setFileTime wants an
// open file and WriteOnly alone would empty it. A failing QVERIFY returns from this helper only;
// the calling test runs on, marked as failed.
void SetModified(const QString &path, int secondsLater)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(secondsLater),
                             QFileDevice::FileModificationTime));
}

// A scripted source's answer to a read at an offset, by the number of the call.
using ReadScript = std::function<std::shared_ptr<Buffer>(std::int64_t offset, int call)>;

// The HTTP device, keeping the code of the last failure its Read threw.
class CodeKeepingHttpDevice : public HttpFileDevice
{
public:
    using HttpFileDevice::HttpFileDevice;

    std::shared_ptr<Buffer> Read(std::int64_t offset, std::int64_t length,
                                 const std::shared_ptr<File> &file) override
    {
        try {
            return HttpFileDevice::Read(offset, length, file);
        } catch (const ZuHttpIOException &e) {
            // Keeps the code, then rethrows the same exception object, so the thread handles the
            // failure just as it would with the plain device. A later failure overwrites an
            // earlier one.
            error = e.GetError();
            throw;
        }
    }

    // Atomic because the transfer thread sets it and the test reads it. It starts as NoError,
    // which no row of httpFaults expects, so a copy that failed for some other reason does not
    // pass as the right fault.
    std::atomic<QNetworkReply::NetworkError> error{QNetworkReply::NoError};
};

// Time-outs of the HTTP rows: a stalled request fails after this much silence, any request when
// it has not ended by the deadline. A row has short time-outs only where it is about them: a
// busy machine may stall a test for longer, and the row would then end by the time-out before
// the fault it is about was seen. Elsewhere both are HttpPatientMs, which no row comes near.
const int HttpSilenceMs = 300;
const int HttpDeadlineMs = 1000;
const int HttpPatientMs = 10000;

} // namespace

// Lets a ReadScript travel through addColumn and QFETCH, which pass values by meta type. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(ReadScript)

class TestFileTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void copiesBetweenDisks_data();
    void copiesBetweenDisks();
    void interruptedThenResumed_data();
    void interruptedThenResumed();
    void emptyFile_data();
    void emptyFile();
    void verifyMismatchAbandonsTheWrite();
    void misbehavingSources_data();
    void misbehavingSources();
    void httpFaults_data();
    void httpFaults();
    void httpAnswersTakenAsTheFile_data();
    void httpAnswersTakenAsTheFile();
    void noIceClient();

private:
    // Copies "data.bin" from source in blocks of 1000 bytes into this row's folder, whose
    // "data.bin" (returned in target) holds OldTarget before.
    std::shared_ptr<Log> copyOverHttp(const QSharedPointer<HttpFileDevice> &source, QString *target,
                                      QStringList *errors = nullptr, int silenceMs = HttpPatientMs,
                                      int deadlineMs = HttpPatientMs);
    // A route of the given kind ("disk", "http", "ice download", "ice upload") for the file
    // "<row>/data.bin" with content.
    Route route(const QString &kind, const QByteArray &content);

    // Its folder is the current directory while the tests run. noIceClient leaves it for a moment
    // and must come back, since Ice clients need the IceSSL files found there.
    fttest::IceAndWebFolder m_folder;
    // "<function>/<row>", set by init() before each row and used as a relative path for the row's
    // files.
    QString m_row;
};

// When this fails, Qt Test skips the test functions, so they can rely on the folder and nginx
// being there.
void TestFileTransfer::initTestCase()
{
    QString error;
    QVERIFY2(m_folder.Start(&error), qPrintable(error));
}

void TestFileTransfer::cleanupTestCase()
{
    m_folder.Stop();
}

void TestFileTransfer::init()
{
    // Each run of non-word characters in the row's name becomes one underscore: "ice download,
    // changed: same length" gives "ice_download_changed_same_length". The result can then serve as
    // a folder name, a URL path and part of a regular expression without escaping. Rows of one
    // function must still differ after this, or they would share files.
    m_row = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('/')
            + QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_"));
    m_folder.nginx.ClearAccessLog();
}

// Any kind other than "disk" and "http" is taken as Ice, and as a download unless it is "ice
// upload". The files are written last, once the paths for the kind are settled, and before any
// thread exists.
Route TestFileTransfer::route(const QString &kind, const QByteArray &content)
{
    Route r;
    const QString local = m_folder.dir.filePath(m_row + QStringLiteral("/local"));
    const QString remote = m_folder.dir.filePath(m_row + QStringLiteral("/remote"));
    const std::string name = "data.bin";
    // One record shared by the recording device and both lambdas, so it stays valid for as long as
    // either is in use. The HTTP kind replaces the two lambdas, as its reads show up in nginx's
    // log instead.
    const auto reads = std::make_shared<RecordingDiskDevice::Reads>();
    r.readOffsets = [reads] { return reads->Offsets(); };
    r.clearReads = [reads] { reads->Clear(); };

    if (kind == QLatin1String("disk")) {
        r.source = remote + QStringLiteral("/data.bin");
        r.target = local + QStringLiteral("/data.bin");
        r.blockBytes = SmallBlock;
        QSharedPointer<IIODevice> source(new RecordingDiskDevice(remote, reads));
        QSharedPointer<IIODevice> destination(new DiskFileDevice(local));
        r.make = [=](IFileTransListener *listener) {
            return new FileTransferThread(MakeFile(name), source, destination, listener, SmallBlock);
        };
    } else if (kind == QLatin1String("http")) {
        // A local copy, because a lambda naming m_row would capture this and read whatever row is
        // current when it is called.
        const QString folder = m_row;
        r.source = m_folder.dir.filePath(QStringLiteral("web/") + folder + QStringLiteral("/data.bin"));
        r.target = local + QStringLiteral("/data.bin");
        // An HTTP block stores one byte more than the block size: two blocks leave 2 * 4097 = 8194
        // bytes, and the resumed run must ask from offset 8194.
        r.blockBytes = SmallBlock + 1;
        QSharedPointer<IIODevice> destination(new DiskFileDevice(local));
        const QString base = m_folder.nginx.BaseUrl() + QLatin1Char('/') + folder;
        // The HTTP device is new for each run, so a resume cannot lean on anything the first run's
        // device remembered. The disk destination is one object for all the runs of the route.
        r.make = [=](IFileTransListener *listener) {
            return new FileTransferThread(MakeFile(name), QSharedPointer<IIODevice>(new HttpFileDevice(base)),
                                          destination, listener, SmallBlock);
        };
        zutest::ZuTestNginx *nginx = &m_folder.nginx;
        r.readOffsets = [nginx, folder] {
            QList<qint64> offsets;
            // Takes the start of the range from GET lines only, so HEAD requests do not count as
            // reads. A line beginning with GET /interruptedThenResumed/http/data.bin "bytes=8194-
            // yields 8194.
            const QRegularExpression range(QStringLiteral("^GET /%1/data.bin \"bytes=(\\d+)-").arg(folder));
            for (const QString &line : nginx->AccessLog()) {
                const QRegularExpressionMatch match = range.match(line);
                if (match.hasMatch())
                    offsets.append(match.captured(1).toLongLong());
            }
            return offsets;
        };
        r.clearReads = [nginx] { nginx->ClearAccessLog(); };
    } else {
        const bool upload = kind == QLatin1String("ice upload");
        FileServerAddress address;
        // The server's device; its reads are recorded for downloads.
        r.server = fttest::StartIceServer([&]() -> IIODevice * {
                                              if (upload)
                                                  return new DiskFileDevice(remote);
                                              return new RecordingDiskDevice(remote, reads);
                                          },
                                          &address);
        // The route is returned even without a server; interruptedThenResumed checks for it before
        // it runs anything.
        if (!r.server)
            qWarning("no Ice server: %s", ZuFileTransfer::message.c_str());
        r.blockBytes = ThreadData::BlockSize;
        if (upload) {
            r.source = local + QStringLiteral("/data.bin");
            r.target = remote + QStringLiteral("/data.bin");
            // On an upload the local device is the source, so this one does the recording and the
            // server's device is a plain one.
            QSharedPointer<IIODevice> localDevice(new RecordingDiskDevice(local, reads));
            r.make = [=](IFileTransListener *listener) {
                return new FileUploadThread(localDevice, MakeFile(name), address, listener);
            };
        } else {
            r.source = remote + QStringLiteral("/data.bin");
            r.target = local + QStringLiteral("/data.bin");
            QSharedPointer<IIODevice> localDevice(new DiskFileDevice(local));
            r.make = [=](IFileTransListener *listener) {
                return new FileDownloadThread(localDevice, MakeFile(name), address, listener);
            };
        }
    }
    // The destination is a DiskFileDevice in all four kinds, hence one suffix for all.
    r.temp = r.target + QStringLiteral(".zuupload");
    WriteAll(r.source, content);
    WriteAll(r.target, OldTarget);
    return r;
}

void TestFileTransfer::copiesBetweenDisks_data()
{
    QTest::addColumn<int>("size");

    QTest::newRow("one byte") << 1;
    QTest::newRow("one block less a byte") << SmallBlock - 1;
    QTest::newRow("one block") << SmallBlock;
    QTest::newRow("one block and a byte") << SmallBlock + 1;
    // 4096 * 7 / 2 = 14336 bytes: three full blocks and a last one of 2048.
    QTest::newRow("three and a half blocks") << SmallBlock * 7 / 2;
}

void TestFileTransfer::copiesBetweenDisks()
{
    QFETCH(int, size);

    const QByteArray content = RandomBytes(size, quint32(size));
    const Route r = route(QStringLiteral("disk"), content);
    const std::shared_ptr<Log> log = Run(r);
    QCOMPARE(log->Deleted(), 1);
    QCOMPARE(Sha256(ReadAll(r.target)), Sha256(content));
    QVERIFY(!QFileInfo::exists(r.temp));

    // One report per block, the last one twice.
    const QList<RecordingListener::Report> reports = log->Reports();
    // Rounds up: 4096 bytes give 8191 / 4096 = 1 block, 4097 give 8192 / 4096 = 2.
    const int blocks = (size + SmallBlock - 1) / SmallBlock;
    QCOMPARE(reports.size(), blocks + 1);
    for (int i = 0; i < blocks; ++i) {
        QCOMPARE(reports.at(i).total, std::int64_t(size));
        // done is the running total and stops at the file's size: 4096, 8192, 12288, 14336 for the
        // largest row, not 16384.
        QCOMPARE(reports.at(i).done, std::int64_t(std::min(size, (i + 1) * SmallBlock)));
        QVERIFY(!reports.at(i).finished && !reports.at(i).failed);
    }
    QCOMPARE(reports.last().done, std::int64_t(size));
    QCOMPARE(reports.last().total, std::int64_t(size));
    QVERIFY(reports.last().finished && !reports.last().failed);
}

void TestFileTransfer::interruptedThenResumed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("size");
    // How the source changes between the interrupted run and the next: "" it does not,
    // "same length" other bytes of the same length, "shorter" half its length.
    QTest::addColumn<QString>("change");

    // 41083 bytes. Half of that, 20541, is still more than the two blocks stored before the stop,
    // so for disk and HTTP the "shorter" source still has data at the resume offset.
    const int small = SmallBlock * 10 + 123;
    // Half of this is about one and a half blocks, less than the two already stored, so in the
    // "shorter" Ice rows the resume offset lies beyond the end of the new source.
    const int ice = int(ThreadData::BlockSize) * 3 + 777;
    for (const QString &kind : {QStringLiteral("disk"), QStringLiteral("http"),
                                QStringLiteral("ice download"), QStringLiteral("ice upload")}) {
        const int size = kind.startsWith(QLatin1String("ice")) ? ice : small;
        for (const QString &change : {QString(), QStringLiteral("same length"), QStringLiteral("shorter")})
            QTest::addRow("%s%s%s", qPrintable(kind), change.isEmpty() ? "" : ", changed: ", qPrintable(change))
                << kind << size << change;
    }
}

void TestFileTransfer::interruptedThenResumed()
{
    QFETCH(QString, kind);
    QFETCH(int, size);
    QFETCH(QString, change);

    const QByteArray content = RandomBytes(size, 7);
    const Route r = route(kind, content);
    QVERIFY(!kind.startsWith(QLatin1String("ice")) || r.server);

    // Ended from outside after two blocks: no final report, the bytes stay for a resume and the
    // target is untouched.
    const std::shared_ptr<Log> first = Run(r, 2);
    QCOMPARE(first->Deleted(), 1);
    QCOMPARE(first->Count(), 2);
    QCOMPARE(first->Finished() + first->Failed(), 0);
    const qint64 stopped = 2 * r.blockBytes;
    QCOMPARE(QFileInfo(r.temp).size(), stopped);
    QCOMPARE(ReadAll(r.target), OldTarget);

    QByteArray expected = content;
    if (!change.isEmpty()) {
        expected = change == QLatin1String("shorter") ? RandomBytes(size / 2, 11) : RandomBytes(size, 11);
        QVERIFY(WriteAll(r.source, expected));
        // nginx's validator holds the modification time in seconds.
        SetModified(r.source, 100);
    }

    // Forgets the first run's reads, which began at 0; the first offset seen below is then the one
    // the resumed run asked for.
    r.clearReads();
    const std::shared_ptr<Log> second = Run(r);
    QCOMPARE(second->Deleted(), 1);
    QVERIFY(!r.readOffsets().isEmpty());
    QCOMPARE(r.readOffsets().first(), stopped);
    const QList<RecordingListener::Report> reports = second->Reports();
    if (change.isEmpty()) {
        QCOMPARE(second->Failed(), 0);
        QCOMPARE(second->Finished(), 1);
        // One report per block stored from where the first run stopped, the last one twice.
        QCOMPARE(reports.size(), int((size - stopped + r.blockBytes - 1) / r.blockBytes) + 1);
        // done counts from the start of the file, not from the resume. On the disk row 8192 bytes
        // are there already, so the first report says 12288; the remaining 32891 bytes make nine
        // blocks and, with the repeated last report, ten reports.
        QCOMPARE(reports.first().done, std::min<std::int64_t>(size, stopped + r.blockBytes));
        const RecordingListener::Report &lastBlock = reports.at(reports.size() - 2);
        QCOMPARE(lastBlock.total, std::int64_t(size));
        QCOMPARE(lastBlock.done, std::int64_t(size));
        QVERIFY(!lastBlock.finished);
        QCOMPARE(reports.last().done, std::int64_t(size));
        QVERIFY(reports.last().finished);
        QCOMPARE(Sha256(ReadAll(r.target)), Sha256(content));
    } else {
        // No stitching: the resumed write is abandoned with one failure, the target stays.
        QCOMPARE(reports.size(), 1);
        // With the failure as the only report, no block of the changed source was reported as
        // stored on top of the old bytes.
        QVERIFY(reports.first().failed);
        QCOMPARE(ReadAll(r.target), OldTarget);
        QVERIFY(!QFileInfo::exists(r.temp));

        // And the next run starts from scratch.
        r.clearReads();
        const std::shared_ptr<Log> third = Run(r);
        QCOMPARE(third->Finished(), 1);
        QCOMPARE(third->Failed(), 0);
        // The failed run dropped the temporary file, so nothing is left to resume from and reading
        // begins at 0.
        QCOMPARE(r.readOffsets().first(), qint64(0));
        QCOMPARE(Sha256(ReadAll(r.target)), Sha256(expected));
    }
    // Both branches end in a finished copy, after which neither the temporary file nor the
    // .zuuploadver file beside the target may remain.
    QVERIFY(!QFileInfo::exists(r.temp));
    QVERIFY(!QFileInfo::exists(r.target + QStringLiteral(".zuuploadver")));
}

void TestFileTransfer::emptyFile_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("disk") << QStringLiteral("disk");
    QTest::newRow("http") << QStringLiteral("http");
    QTest::newRow("ice download") << QStringLiteral("ice download");
    QTest::newRow("ice upload") << QStringLiteral("ice upload");
}

void TestFileTransfer::emptyFile()
{
    QFETCH(QString, kind);

    const Route r = route(kind, QByteArray());
    const std::shared_ptr<Log> log = Run(r);
    QCOMPARE(log->Deleted(), 1);
    const QList<RecordingListener::Report> reports = log->Reports();
    // Even without data there is one block report, 0 of 0, before the final one.
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports.at(0).total, std::int64_t(0));
    QCOMPARE(reports.at(0).done, std::int64_t(0));
    QVERIFY(!reports.at(0).finished && !reports.at(0).failed);
    QVERIFY(reports.at(1).finished && !reports.at(1).failed);
    // Needed beside the size check, because QFileInfo gives size 0 for a missing file too.
    QVERIFY(QFileInfo(r.target).isFile());
    QCOMPARE(QFileInfo(r.target).size(), qint64(0));
}

void TestFileTransfer::verifyMismatchAbandonsTheWrite()
{
    // The destination holds the beginning of another version of the file.
    const QByteArray content = RandomBytes(SmallBlock * 3, 3);
    Route r = route(QStringLiteral("disk"), content);
    // A second device on the folder the route's own destination uses. The two objects have to
    // agree on which writes are begun: this one begins the write, the other abandons it.
    DiskFileDevice destination(QFileInfo(r.target).absolutePath());
    // Path and size match the source's file, so only the third argument tells the two versions
    // apart.
    const auto earlier = MakeFile("data.bin", content.size(), "other version");
    QVERIFY(destination.BeginWrite(earlier));
    QCOMPARE(destination.Write(std::make_shared<Package>(*earlier, 0, std::vector<std::uint8_t>(100, 'x'))),
             ResultOk);

    const std::shared_ptr<Log> log = Run(r);
    QCOMPARE(log->Deleted(), 1);
    QCOMPARE(log->Count(), 1);
    QCOMPARE(log->Failed(), 1);
    QVERIFY(!destination.IsBeginWrite(earlier));
    QVERIFY(!QFileInfo::exists(r.temp));
    QCOMPARE(ReadAll(r.target), OldTarget);
}

void TestFileTransfer::misbehavingSources_data()
{
    QTest::addColumn<ReadScript>("read");
    QTest::addColumn<std::int64_t>("recordSize");
    // Whether the begun write stays for a later resume.
    QTest::addColumn<bool>("writeKept");
    QTest::addColumn<QStringList>("errors");

    using Bytes = std::vector<std::uint8_t>;
    // Builds a successful answer of length bytes. Total, offset and text are free to contradict
    // the request or an earlier answer, which is how the rows make their faults.
    auto ok = [](std::int64_t total, std::int64_t offset, std::size_t length, const char *text = "t") {
        return std::make_shared<Buffer>(ResultOk, total, offset, text, Bytes(length, 'x'));
    };
    const QStringList none;
    // read(offset, call number) -> buffer
    QTest::newRow("empty blocks before the end")
        << ReadScript(
               [=](std::int64_t offset, int) { return ok(100, offset, offset == 0 ? 10 : 0); })
        << std::int64_t(0) << true << none;
    // 15 bytes for a file of 10. The block is refused, but nothing shows that the file itself
    // changed, so the begun write is kept.
    QTest::newRow("data past the total")
        << ReadScript(
               [=](std::int64_t offset, int) { return ok(10, offset, 15); })
        << std::int64_t(0) << true << none;
    QTest::newRow("answer for another offset")
        << ReadScript(
               [=](std::int64_t offset, int) { return ok(100, offset + 5, 10); })
        << std::int64_t(0) << true << none;
    // The first answer is good and stores 10 of 100 bytes. The second claims 200, so the stored
    // bytes belong to another state of the file and the write is given up.
    QTest::newRow("total changes")
        << ReadScript(
               [=](std::int64_t offset, int call) { return ok(call == 0 ? 100 : 200, offset, 10); })
        << std::int64_t(0) << false << none;
    QTest::newRow("check text changes")
        << ReadScript(
               [=](std::int64_t offset, int call) { return ok(100, offset, 10, call == 0 ? "a" : "b"); })
        << std::int64_t(0) << false << none;
    QTest::newRow("record size differs from the source")
        << ReadScript(
               [=](std::int64_t offset, int) { return ok(100, offset, 10); })
        << std::int64_t(50) << false << none;
    // In this row and those below, the very first read already gives nothing usable, so no begun
    // write is left.
    QTest::newRow("reserved result")
        << ReadScript([](std::int64_t offset, int) {
               return std::make_shared<Buffer>(ResultReserved, 100, offset, "t", Bytes(10, 'x'));
           })
        << std::int64_t(0) << false << none;
    QTest::newRow("no buffer")
        << ReadScript(
               [](std::int64_t, int) { return std::shared_ptr<Buffer>(); })
        << std::int64_t(0) << false << none;
    // The text of a ZuIOException comes out through onError. The two rows after it expect a failed
    // transfer with no onError at all.
    QTest::newRow("I/O exception")
        << ReadScript([](std::int64_t, int) -> std::shared_ptr<Buffer> {
               throw ZuIOException(QStringLiteral("磁盘坏了"));
           })
        << std::int64_t(0) << false << QStringList{QStringLiteral("磁盘坏了")};
    QTest::newRow("standard exception")
        << ReadScript([](std::int64_t, int) -> std::shared_ptr<Buffer> {
               throw std::runtime_error("broken");
           })
        << std::int64_t(0) << false << none;
    // An exception that left the thread's run function would end the whole program, so even a
    // thrown int has to turn into a failure report.
    QTest::newRow("anything thrown")
        << ReadScript([](std::int64_t, int) -> std::shared_ptr<Buffer> {
               throw 42;
           })
        << std::int64_t(0) << false << none;
}

void TestFileTransfer::misbehavingSources()
{
    QFETCH(ReadScript, read);
    QFETCH(std::int64_t, recordSize);
    QFETCH(bool, writeKept);
    QFETCH(QStringList, errors);

    const QString local = m_folder.dir.filePath(m_row);
    QVERIFY(WriteAll(local + QStringLiteral("/data.bin"), OldTarget));
    // The post-increment below numbers the first read 0, which is what the scripts compare with.
    auto calls = std::make_shared<std::atomic<int>>(0);
    QSharedPointer<IIODevice> source(new ScriptedDevice(
        [read, calls](std::int64_t offset, std::int64_t) { return read(offset, (*calls)++); }));
    QSharedPointer<DiskFileDevice> destination(new DiskFileDevice(local));
    // Only make is set, as Run uses no other member. It may capture locals by reference because
    // Run calls it before returning.
    Route r;
    r.make = [&](IFileTransListener *listener) {
        auto *thread = new FileTransferThread(MakeFile("data.bin", recordSize), source, destination,
                                              listener, SmallBlock);
        // Low limits let a source that makes no progress fail well within the 20 s that Run waits.
        thread->SetStallLimit(3, 10);
        return thread;
    };
    QStringList reported;
    const std::shared_ptr<Log> log = Run(r, 0, &reported);
    QCOMPARE(log->Deleted(), 1);
    QCOMPARE(log->Failed(), 1);
    QCOMPARE(log->Finished(), 0);
    QVERIFY(log->Reports().last().failed);
    QCOMPARE(reported, errors);
    const auto file = MakeFile("data.bin");
    QCOMPARE(destination->IsBeginWrite(file), writeKept);
    // No script gives more than one good block of 10 bytes. A size of 15 would mean that data past
    // the total was stored.
    QVERIFY(destination->GetWritedSize(file) <= 10);
    QCOMPARE(ReadAll(local + QStringLiteral("/data.bin")), OldTarget);
}

std::shared_ptr<Log> TestFileTransfer::copyOverHttp(const QSharedPointer<HttpFileDevice> &source,
                                                    QString *target, QStringList *errors,
                                                    int silenceMs, int deadlineMs)
{
    const QString local = m_folder.dir.filePath(m_row);
    *target = local + QStringLiteral("/data.bin");
    WriteAll(*target, OldTarget);
    // Both limits are set before Run starts the thread that uses the device. The 1000-byte blocks
    // make a 5000-byte file take several requests, so faults that come after the first block are
    // reached too.
    source->SetTransferTimeout(silenceMs);
    source->SetRequestDeadline(deadlineMs);
    QSharedPointer<IIODevice> destination(new DiskFileDevice(local));
    Route r;
    r.make = [&](IFileTransListener *listener) {
        return new FileTransferThread(MakeFile("data.bin"), source, destination, listener, 1000);
    };
    return Run(r, 0, errors);
}

void TestFileTransfer::httpFaults_data()
{
    // The fault travels as an int, which needs no meta type of its own, and is cast back in the
    // test.
    QTest::addColumn<int>("fault");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    // Marks answers that go on until the client hangs up; for these the test also checks the
    // closing and the memory used.
    QTest::addColumn<bool>("endless");

    const QNetworkReply::NetworkError refused = QNetworkReply::ProtocolFailure;
    QTest::newRow("range ignored") << int(FaultHttpServer::IgnoresRange) << refused << false;
    QTest::newRow("no length") << int(FaultHttpServer::NoLength) << refused << false;
    QTest::newRow("HEAD redirected") << int(FaultHttpServer::RedirectsHead) << refused << false;
    QTest::newRow("GET redirected") << int(FaultHttpServer::RedirectsGet) << refused << false;
    // The expected error also picks the row's time-outs in httpFaults: OperationCanceledError gets
    // the 300 ms silence, TimeoutError the 1000 ms deadline, and the others wait patiently for
    // both.
    QTest::newRow("stalls") << int(FaultHttpServer::Stalls) << QNetworkReply::OperationCanceledError << false;
    QTest::newRow("range elsewhere") << int(FaultHttpServer::RangeElsewhere) << refused << false;
    QTest::newRow("longer body") << int(FaultHttpServer::LongerBody) << refused << false;
    QTest::newRow("other total") << int(FaultHttpServer::WrongTotal) << refused << false;
    QTest::newRow("range refused") << int(FaultHttpServer::Refuses) << QNetworkReply::UnknownContentError << false;
    QTest::newRow("changed after the first block") << int(FaultHttpServer::ChangesAfterFirstGet)
                                                   << QNetworkReply::ContentConflictError << false;
    QTest::newRow("trickles") << int(FaultHttpServer::Trickles) << QNetworkReply::TimeoutError << false;
    QTest::newRow("closes before its length") << int(FaultHttpServer::ShortBody)
                                              << QNetworkReply::RemoteHostClosedError << false;
    QTest::newRow("CR in the ETag") << int(FaultHttpServer::CrInEtag) << refused << false;
    QTest::newRow("gzip body of the range's length") << int(FaultHttpServer::GzipBody) << refused << false;
    QTest::newRow("gzip transfer coding") << int(FaultHttpServer::GzipChunked) << refused << false;
    QTest::newRow("negative length") << int(FaultHttpServer::NegativeLength) << refused << false;
    QTest::newRow("length beyond 64 bits") << int(FaultHttpServer::OverflowingLength) << refused << false;
    QTest::newRow("chunk data beyond its size") << int(FaultHttpServer::OversizeChunk) << refused << false;
    // Chunks that also carry a Content-Length: two lengths for one body.
    QTest::newRow("chunked with a Content-Length") << int(FaultHttpServer::ChunkedWithLength) << refused << false;
    // Answers that never end: each is cut at its bound, long before the deadline.
    QTest::newRow("head that never ends") << int(FaultHttpServer::EndlessHead) << refused << true;
    QTest::newRow("chunk-size line that never ends") << int(FaultHttpServer::EndlessChunkSize) << refused << true;
    QTest::newRow("chunk that never reaches its CRLF") << int(FaultHttpServer::EndlessChunkEnd) << refused << true;
    QTest::newRow("trailers that never end") << int(FaultHttpServer::EndlessTrailers) << refused << true;
    QTest::newRow("interim answers without end") << int(FaultHttpServer::InterimFlood) << refused << true;
    QTest::newRow("chunks past the range without end") << int(FaultHttpServer::StreamsForever) << refused << true;
}

void TestFileTransfer::httpFaults()
{
    QFETCH(int, fault);
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(bool, endless);

    const QByteArray content = RandomBytes(5000, 5);
    FaultHttpServer server(content, FaultHttpServer::Fault(fault));
    auto source = QSharedPointer<CodeKeepingHttpDevice>::create(server.BaseUrl());
    QString target;
    QStringList errors;
    // The silence of a stalled server, the deadline of a trickling one: the error tells which
    // time-out ended the copy.
    const std::shared_ptr<Log> log =
        copyOverHttp(source, &target, &errors,
                     error == QNetworkReply::OperationCanceledError ? HttpSilenceMs : HttpPatientMs,
                     error == QNetworkReply::TimeoutError ? HttpDeadlineMs : HttpPatientMs);
    QCOMPARE(log->Deleted(), 1);
    QCOMPARE(log->Failed(), 1);
    QCOMPARE(log->Finished(), 0);
    QVERIFY(log->Reports().last().failed);
    // One onError call with an empty text, unlike the scripted rows that expect no call.
    QCOMPARE(errors, QStringList{QString()});
    QCOMPARE(source->error.load(), error);
    QCOMPARE(ReadAll(target), OldTarget);
    // Holds as well when the temporary file is gone, since its size then reads as 0.
    QVERIFY(QFileInfo(target + QStringLiteral(".zuupload")).size() <= content.size());
    if (endless) {
        // The client closed the connection while the answer still streamed (for
        // FaultHttpServer::StreamMs, past every time-out of the row), having held little of it.
        QTRY_VERIFY(server.ClosedWhileStreaming() > 0);
        const qint64 growth = server.MemoryGrowthWhileStreaming();
        // 8388608 bytes is far above the 1000-byte blocks asked for, so only a client that keeps
        // collecting the stream comes near it.
        QVERIFY2(growth < 8 * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes").arg(growth)));
    }
}

// The counterpart of httpFaults: unusual but valid answers, such as chunks with trailers or a few
// interim answers, must yield the exact file, while their endless forms are refused there.
void TestFileTransfer::httpAnswersTakenAsTheFile_data()
{
    QTest::addColumn<int>("fault");

    QTest::newRow("chunks without extensions") << int(FaultHttpServer::Chunked);
    QTest::newRow("chunks with extensions and trailers") << int(FaultHttpServer::ChunkedDecorated);
    QTest::newRow("interim answers first") << int(FaultHttpServer::InterimAnswers);
    QTest::newRow("three bytes at a time") << int(FaultHttpServer::InPieces);
}

void TestFileTransfer::httpAnswersTakenAsTheFile()
{
    QFETCH(int, fault);

    const QByteArray content = RandomBytes(5000, 6);
    FaultHttpServer server(content, FaultHttpServer::Fault(fault));
    QString target;
    const std::shared_ptr<Log> log = copyOverHttp(QSharedPointer<HttpFileDevice>::create(server.BaseUrl()), &target);
    QCOMPARE(log->Failed(), 0);
    QCOMPARE(log->Finished(), 1);
    QCOMPARE(Sha256(ReadAll(target)), Sha256(content));
}

void TestFileTransfer::noIceClient()
{
    // Without its IceSSL files no client can be made.
    QTemporaryDir elsewhere;
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    Route r;
    r.make = [](IFileTransListener *listener) {
        return new FileDownloadThread(QSharedPointer<IIODevice>(new DiskFileDevice(QStringLiteral("local"))),
                                      MakeFile("data.bin"),
                                      FileServerAddress(QStringLiteral("127.0.0.1"), 1, 1, 1), listener);
    };
    const std::shared_ptr<Log> log = Run(r);
    // Comes before the checks, because a failing QCOMPARE returns at once and would leave later
    // code in a folder that is deleted with elsewhere.
    QVERIFY(QDir::setCurrent(m_folder.dir.path()));
    QCOMPARE(log->Deleted(), 1);
    // The failure is the only report: without a client the transfer ends before any block.
    QCOMPARE(log->Count(), 1);
    QCOMPARE(log->Failed(), 1);
}

// Makes a QCoreApplication without a GUI, which Run needs for qApp and processEvents.
QTEST_GUILESS_MAIN(TestFileTransfer)
#include "tst_filetransfer.moc"
