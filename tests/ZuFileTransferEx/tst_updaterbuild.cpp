/*
 * Runs copies through FileTransferThread from a disk or scripted source to a disk target, then
 * checks what the listener's log counted and what the target file holds. RunCopy is the common
 * path: it starts the thread, waits until the log shows the listener deleted and hands back the
 * log. One test reads a DiskFileDevice directly, without a thread. A fresh temporary folder before
 * each test keeps the files named "f" of one test out of the next.
 */
#include "DiskFileDevice.h"
#include "FileTransferThread.h"
#include "RecordingListener.h"
#include "ScriptedDevice.h"
#include "TransferTestSupport.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QtTest>

// What the updater's build of the transfer engine does differently: a file of size 0 reads as
// missing from a disk device, and a source's empty block ends the copy at once.
using namespace zuft;
using fttest::MakeFile;
using fttest::ReadAll;
using fttest::WriteAll;

using Log = RecordingListener::Log;

namespace {

const QByteArray OldTarget("old target");

std::shared_ptr<Log> RunCopy(QSharedPointer<IIODevice> source, QSharedPointer<IIODevice> destination)
{
    // Shared with the listener, so the counts can still be read once the listener is gone.
    auto log = std::make_shared<Log>();
    auto *thread = new FileTransferThread(MakeFile("f"), std::move(source), std::move(destination),
                                          new RecordingListener(log), 4096);
    // Plenty of patience for empty blocks: this build must not use it.
    thread->SetStallLimit(1000, 100);
    thread->start();
    const QDeadlineTimer deadline(10000);
    // The listener's deletion is taken as the end of the copy. qWait keeps handling events between
    // the checks, where a plain sleep would hold up anything posted to this thread. After 10 s the
    // loop gives up and the log is returned as it stands, so callers have to compare its counts.
    while (log->Deleted() == 0 && !deadline.hasExpired())
        QTest::qWait(5);
    return log;
}

} // namespace

class TestUpdaterBuild : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sizeZeroReadsAsMissing_data();
    void sizeZeroReadsAsMissing();
    void emptySourceFails();
    void resumeAtTheEndCompletesTheFile();
    void emptyBlockBeforeTheEndFailsAtOnce();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUpdaterBuild::init()
{
    // Runs before each data row too. Replacing the pointer destroys the previous QTemporaryDir,
    // which removes its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestUpdaterBuild::sizeZeroReadsAsMissing_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("result");

    QTest::newRow("missing") << false << QByteArray() << int(ResultFail);
    // Same expectation as the missing file, although this file exists; one byte is the smallest
    // size that has to read as present.
    QTest::newRow("empty") << true << QByteArray() << int(ResultFail);
    QTest::newRow("one byte") << true << QByteArray("x") << int(ResultOk);
}

void TestUpdaterBuild::sizeZeroReadsAsMissing()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(int, result);

    if (exists)
        QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("f")), content));
    DiskFileDevice device(m_dir->path());
    // Asks for 10 bytes, more than any row holds, so the one-byte row also covers a read that
    // reaches past the end.
    const std::shared_ptr<Buffer> buffer = device.Read(0, 10, MakeFile("f"));
    QCOMPARE(int(buffer->result), result);
    QCOMPARE(buffer->total, std::int64_t(content.size()));
    // A successful read carries a text, which resumeAtTheEndCompletesTheFile takes as the md5; a
    // failed one has to leave it empty.
    QCOMPARE(buffer->text.empty(), result != ResultOk);
}

void TestUpdaterBuild::emptySourceFails()
{
    QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("source/f")), QByteArray()));
    QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("target/f")), OldTarget));
    const std::shared_ptr<Log> log = RunCopy(
        QSharedPointer<IIODevice>(new DiskFileDevice(m_dir->filePath(QStringLiteral("source")))),
        QSharedPointer<IIODevice>(new DiskFileDevice(m_dir->filePath(QStringLiteral("target")))));
    QCOMPARE(log->Deleted(), 1);
    QCOMPARE(log->Count(), 1);
    QCOMPARE(log->Failed(), 1);
    QCOMPARE(ReadAll(m_dir->filePath(QStringLiteral("target/f"))), OldTarget);
}

void TestUpdaterBuild::resumeAtTheEndCompletesTheFile()
{
    // The temporary file already holds every byte: the empty block at the end still completes
    // the file, and only then is the copy reported finished.
    const QByteArray content("0123456789");
    QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("source/f")), content));
    QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("target/f")), OldTarget));
    auto source = QSharedPointer<DiskFileDevice>::create(m_dir->filePath(QStringLiteral("source")));
    auto destination = QSharedPointer<DiskFileDevice>::create(m_dir->filePath(QStringLiteral("target")));
    // A read of length 0 is enough to get the text. File and package below share it, so both
    // describe the same content.
    const std::string md5 = source->Read(0, 0, MakeFile("f"))->text;
    const auto file = MakeFile("f", content.size(), md5);
    QVERIFY(destination->BeginWrite(file));
    QCOMPARE(destination->Write(std::make_shared<Package>(*MakeFile("f", 0, md5), 0,
                                                          std::vector<std::uint8_t>(content.cbegin(), content.cend()))),
             ResultOk);

    const std::shared_ptr<Log> log = RunCopy(source, destination);
    QCOMPARE(log->Failed(), 0);
    QCOMPARE(log->Finished(), 1);
    // The last report has to reach all 10 bytes, although they were written before this copy
    // began.
    QCOMPARE(log->Reports().last().done, std::int64_t(content.size()));
    QCOMPARE(ReadAll(m_dir->filePath(QStringLiteral("target/f"))), content);
    QVERIFY(!destination->IsBeginWrite(file));
}

void TestUpdaterBuild::emptyBlockBeforeTheEndFailsAtOnce()
{
    QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("target/f")), OldTarget));
    auto reads = std::make_shared<std::atomic<int>>(0);
    // Claims a total of 100 but gives 10 bytes at offset 0 and none at any other offset, still
    // with ResultOk. The counter is atomic and shared because the copying thread may run this
    // function.
    QSharedPointer<IIODevice> source(new ScriptedDevice([reads](std::int64_t offset, std::int64_t) {
        ++*reads;
        return std::make_shared<Buffer>(ResultOk, 100, offset, "t",
                                        std::vector<std::uint8_t>(offset == 0 ? 10 : 0, 'x'));
    }));
    const std::shared_ptr<Log> log = RunCopy(
        source, QSharedPointer<IIODevice>(new DiskFileDevice(m_dir->filePath(QStringLiteral("target")))));
    QCOMPARE(log->Deleted(), 1);
    QCOMPARE(log->Finished(), 0);
    QCOMPARE(log->Failed(), 1);
    // One read for the 10 bytes and one for the empty block. A third would mean that the block was
    // asked for again, which the stall limit set in RunCopy would have left room for.
    QCOMPARE(reads->load(), 2);
    QCOMPARE(ReadAll(m_dir->filePath(QStringLiteral("target/f"))), OldTarget);
}

QTEST_GUILESS_MAIN(TestUpdaterBuild)
#include "tst_updaterbuild.moc"
