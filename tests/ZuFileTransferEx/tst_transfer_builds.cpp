#include "DiskFileDevice.h"
#include "FileTransferThread.h"
#include "RecordingListener.h"
#include "ScriptedDevice.h"
#include "TransferTestSupport.h"
#include "ZuTestBuild.h"

#include <QTemporaryDir>
#include <QtTest>

// What the two builds of the transfer engine do differently, the main build's and the updater
// build's outcome side by side: in the updater build a file of size 0 reads as missing from a disk
// device, and an empty block before the end ends the copy at once. The same source is built
// against ZuFileTransferEx and against ZuUpdate_FileTransferEx.
using namespace zuft;
using zutest::ThisBuild;
using fttest::MakeFile;
using fttest::ReadAll;
using fttest::WriteAll;

using Log = RecordingListener::Log;

namespace {

const QByteArray OldTarget("old target");

std::shared_ptr<Log> RunCopy(QSharedPointer<IIODevice> source, QSharedPointer<IIODevice> destination)
{
    auto log = std::make_shared<Log>();
    auto *thread = new FileTransferThread(MakeFile("f"), std::move(source), std::move(destination),
                                          new RecordingListener(log), 4096);
    // A few quick passes for empty blocks: the main build gives up after them, the updater build
    // must not use them at all.
    thread->SetStallLimit(5, 1);
    thread->start();
    log->WaitDeleted(10000);
    return log;
}

} // namespace

class TestTransferBuilds : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sizeZeroReads_data();
    void sizeZeroReads();
    void emptySourceFile();
    void resumeAtTheEndCompletesTheFile();
    void emptyBlockBeforeTheEnd();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTransferBuilds::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTransferBuilds::sizeZeroReads_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mainResult");
    QTest::addColumn<int>("updaterResult");

    QTest::newRow("missing") << false << QByteArray() << int(ResultFail) << int(ResultFail);
    QTest::newRow("empty") << true << QByteArray() << int(ResultOk) << int(ResultFail);
    QTest::newRow("one byte") << true << QByteArray("x") << int(ResultOk) << int(ResultOk);
}

void TestTransferBuilds::sizeZeroReads()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(int, mainResult);
    QFETCH(int, updaterResult);
    const int result = ThisBuild(mainResult, updaterResult);

    if (exists)
        QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("f")), content));
    DiskFileDevice device(m_dir->path());
    const std::shared_ptr<Buffer> buffer = device.Read(0, 10, MakeFile("f"));
    QCOMPARE(int(buffer->result), result);
    QCOMPARE(buffer->total, std::int64_t(content.size()));
    QCOMPARE(buffer->text.empty(), result != ResultOk);
}

// An empty source file: the main build copies it (the target becomes empty), the updater build
// reads it as missing and fails, the target kept.
void TestTransferBuilds::emptySourceFile()
{
    QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("source/f")), QByteArray()));
    QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("target/f")), OldTarget));
    const std::shared_ptr<Log> log = RunCopy(
        QSharedPointer<IIODevice>(new DiskFileDevice(m_dir->filePath(QStringLiteral("source")))),
        QSharedPointer<IIODevice>(new DiskFileDevice(m_dir->filePath(QStringLiteral("target")))));
    QCOMPARE(log->Deleted(), 1);
    QCOMPARE(log->Failed(), ThisBuild(0, 1));
    QCOMPARE(log->Finished(), ThisBuild(1, 0));
    QCOMPARE(ReadAll(m_dir->filePath(QStringLiteral("target/f"))), ThisBuild(QByteArray(), OldTarget));
}

void TestTransferBuilds::resumeAtTheEndCompletesTheFile()
{
    // Both builds: the temporary file already holds every byte; the empty block at the end still
    // completes the file, and only then is the copy reported finished.
    const QByteArray content("0123456789");
    QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("source/f")), content));
    QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("target/f")), OldTarget));
    auto source = QSharedPointer<DiskFileDevice>::create(m_dir->filePath(QStringLiteral("source")));
    auto destination = QSharedPointer<DiskFileDevice>::create(m_dir->filePath(QStringLiteral("target")));
    const std::string md5 = source->Read(0, 0, MakeFile("f"))->text;
    const auto file = MakeFile("f", content.size(), md5);
    QVERIFY(destination->BeginWrite(file));
    QCOMPARE(destination->Write(std::make_shared<Package>(*MakeFile("f", 0, md5), 0,
                                                          std::vector<std::uint8_t>(content.cbegin(), content.cend()))),
             ResultOk);

    const std::shared_ptr<Log> log = RunCopy(source, destination);
    QCOMPARE(log->Failed(), 0);
    QCOMPARE(log->Finished(), 1);
    QCOMPARE(log->Reports().last().done, std::int64_t(content.size()));
    QCOMPARE(ReadAll(m_dir->filePath(QStringLiteral("target/f"))), content);
    QVERIFY(!destination->IsBeginWrite(file));
}

// A source that answers an empty block before the end: the main build tries again a few times,
// the updater build fails at once. Neither touches the target.
void TestTransferBuilds::emptyBlockBeforeTheEnd()
{
    QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("target/f")), OldTarget));
    auto reads = std::make_shared<std::atomic<int>>(0);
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
    QVERIFY2(ThisBuild(reads->load() > 2, reads->load() == 2), qPrintable(QString::number(reads->load())));
    QCOMPARE(ReadAll(m_dir->filePath(QStringLiteral("target/f"))), OldTarget);
}

QTEST_GUILESS_MAIN(TestTransferBuilds)
#include "tst_transfer_builds.moc"
