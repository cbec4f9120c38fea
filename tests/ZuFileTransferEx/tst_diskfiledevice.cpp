/*
 * Checks DiskFileDevice against real files in a temporary folder that is new for each test row.
 * Table-driven tests replay writes, faults, reads and escaping names, and compare both the answers
 * and what is left on disk. The write tests follow one protocol: BeginWrite notes a verify text,
 * blocks collect in a ".zuupload" file, and the block that reaches the file's size puts it in the
 * target's place. The last two tests run threads against one device to check its locking, one of
 * them with a subclass that stops a chosen reader midway.
 */
#include "DiskFileDevice.h"
#include "TransferTestSupport.h"

#include "ZuTestSupport.h"
#include "ZuTestThreadState.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace zuft;
using fttest::MakeFile;
using fttest::ReadAll;
using fttest::WriteAll;

namespace {

// One operation of a write sequence and the answer it must get.
struct Step
{
    enum Op { Begin, Write, Remove };

    Op op;
    QByteArray data;
    std::int64_t offset;
    std::string verify;
    std::int64_t size;
    std::string key;
    // For a Write step this is a Result as an int, which writeSequences compares with the device's
    // answer.
    int expected;
};

Step Begin(const std::string &verify, const std::string &key = std::string())
{
    return Step{Step::Begin, {}, 0, verify, 0, key, true};
}

// The size is that of the whole file, not of the block: offset 3 with "lo" completes a file of
// size 5, since 3 + 2 = 5.
Step Write(std::int64_t offset, const QByteArray &data, const std::string &verify,
           std::int64_t size, Result expected, const std::string &key = std::string())
{
    return Step{Step::Write, data, offset, verify, size, key, expected};
}

Step Remove()
{
    return Step{Step::Remove, {}, 0, std::string(), 0, std::string(), true};
}

// Both texts are ten bytes long, so a replaced target is told from an old one by its content and
// not by its size.
const QByteArray OldTarget("old target");
const QByteArray Digits("0123456789");

// Lower-case hex, the form in which the device gives the check text of a file.
QByteArray Md5(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// Keeps every file of the device one folder further down.
class MappedDiskDevice : public DiskFileDevice
{
public:
    using DiskFileDevice::DiskFileDevice;

    // The prefix goes on before the base class builds the path, so the target and its two side
    // files should all move together.
    QString GetFileDiskPath(const QString &relative) const override
    {
        return DiskFileDevice::GetFileDiskPath(QStringLiteral("mapped/") + relative);
    }
};

// Holds one chosen thread inside Read, once it is registered as a reader, until released.
class HoldingDiskDevice : public DiskFileDevice
{
public:
    using DiskFileDevice::DiskFileDevice;

    QString GetFileDiskPath(const QString &relative) const override
    {
        // No thread has the id 0, so every thread passes until a test sets held. Each call by the
        // held thread signals inside and then uses up one permit of release.
        if (zutest::CurrentThreadId() == held) {
            inside.release();
            release.acquire();
        }
        return DiskFileDevice::GetFileDiskPath(relative);
    }

    std::atomic<pid_t> held{0};
    mutable QSemaphore inside;
    mutable QSemaphore release;
};

// A thread that records its kernel id first, so a test can see where it waits.
class IdThread
{
public:
    explicit IdThread(std::function<void()> fn)
        : m_thread([this, fn = std::move(fn)] {
              m_id = zutest::CurrentThreadId();
              fn();
          })
    {
    }
    // Joining blocks until the function returns, so whatever the thread waits for must be let go
    // before this object is destroyed.
    ~IdThread() { m_thread.join(); }

    // Once the thread waits on a lock.
    bool WaitsOnLock() const
    {
        // The id stays 0 until the new thread has run its first statement; asking about the lock
        // earlier would look at no thread.
        while (m_id == 0)
            std::this_thread::yield();
        return zutest::WaitUntilWaitingOnLock(m_id);
    }

private:
    // Must stay declared before m_thread. Members are initialised in this order, and the thread
    // stores its id as soon as it starts; the other way round, the 0 could overwrite the id and
    // WaitsOnLock would spin forever.
    std::atomic<pid_t> m_id{0};
    std::thread m_thread;
};

} // namespace

// Lets a QVariant hold the list, which a test data column needs. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Step>)

class TestDiskFileDevice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writeSequences_data();
    void writeSequences();
    void failedWritesKeepTheTarget_data();
    void failedWritesKeepTheTarget();
    void readAnswers_data();
    void readAnswers();
    void checkTextFollowsNewVersions();
    void escapingNamesAreRefused_data();
    void escapingNamesAreRefused();
    void subclassMapsEveryFile();
    void readersNeverSeeAHalfReplacedTarget();
    void waitsForOnePathHoldUpNoOther();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

// Qt Test calls this before every row, so no row sees files of another; replacing m_dir also
// deletes the folder before it.
void TestDiskFileDevice::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The root lies one level down, so that a test can put files beside it and see whether the
    // device reaches them. It is not created here.
    m_root = m_dir->filePath(QStringLiteral("root"));
}

void TestDiskFileDevice::writeSequences_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QByteArray>("target");
    // Size of the temporary file afterwards; -1: there is none.
    QTest::addColumn<qint64>("stored");
    // The verify file left afterwards, with its text; empty: none is left.
    QTest::addColumn<QString>("verifyFile");
    QTest::addColumn<QByteArray>("verifyText");

    QTest::newRow("begun, completed in one block replaces the target")
        << QList<Step>{Begin("v1"), Write(0, "hello", "v1", 5, ResultOk)}
        << QByteArray("hello") << qint64(-1) << QString() << QByteArray();
    // The first block leaves 3 of 5 bytes stored, the second starts at exactly 3 and reaches 5,
    // and only then is the target replaced.
    QTest::newRow("two blocks")
        << QList<Step>{Begin("v1"), Write(0, "hel", "v1", 5, ResultOk), Write(3, "lo", "v1", 5, ResultOk)}
        << QByteArray("hello") << qint64(-1) << QString() << QByteArray();
    // With 3 bytes stored only offset 3 continues the write. Offset 2 is refused without losing
    // the stored bytes or the verify file, so the sender could still go on.
    QTest::newRow("wrong offset leaves the stored bytes")
        << QList<Step>{Begin("v1"), Write(0, "hel", "v1", 5, ResultOk),
                       Write(2, "lo", "v1", 5, ResultOffsetMismatch)}
        << OldTarget << qint64(3) << QStringLiteral("f.zuuploadver") << QByteArray("v1");
    // The block would complete the file, but its text is not the one noted by Begin, so nothing is
    // stored and the begun write stays as it was.
    QTest::newRow("other verify text")
        << QList<Step>{Begin("v1"), Write(0, "hello", "v2", 5, ResultFail)}
        << OldTarget << qint64(-1) << QStringLiteral("f.zuuploadver") << QByteArray("v1");
    QTest::newRow("never begun, no verify text")
        << QList<Step>{Write(0, "hello", "", 5, ResultOk)}
        << QByteArray("hello") << qint64(-1) << QString() << QByteArray();
    // There is no verify file that could match v1, so the block is refused and no side file
    // appears.
    QTest::newRow("never begun, with a verify text")
        << QList<Step>{Write(0, "hello", "v1", 5, ResultFail)}
        << OldTarget << qint64(-1) << QString() << QByteArray();
    // Size 0 is already reached at offset 0, but it still takes one Write to put the new target in
    // place.
    QTest::newRow("empty file")
        << QList<Step>{Begin("v1"), Write(0, "", "v1", 0, ResultOk)}
        << QByteArray("") << qint64(-1) << QString() << QByteArray();
    // Six bytes do not fit into a size of 5. The block is refused as a whole; its first five bytes
    // are not stored either.
    QTest::newRow("block past the known size")
        << QList<Step>{Begin("v1"), Write(0, "hello!", "v1", 5, ResultFail)}
        << OldTarget << qint64(-1) << QStringLiteral("f.zuuploadver") << QByteArray("v1");
    // Offset 3 would fit the three bytes of "xyz", so the mismatch shows that the second Begin
    // dropped them and that the write starts again at 0.
    QTest::newRow("begin discards earlier bytes")
        << QList<Step>{Begin("v1"), Write(0, "xyz", "v1", 5, ResultOk), Begin("v2"),
                       Write(3, "lo", "v2", 5, ResultOffsetMismatch), Write(0, "hello", "v2", 5, ResultOk)}
        << QByteArray("hello") << qint64(-1) << QString() << QByteArray();
    QTest::newRow("remove abandons the write")
        << QList<Step>{Begin("v1"), Write(0, "hel", "v1", 5, ResultOk), Remove()}
        << OldTarget << qint64(-1) << QString() << QByteArray();
    // The length 7 counts "v1", the zero byte and "tail" (2 + 1 + 4). Without it the string would
    // be built only up to the zero byte, and the row would test a plain "v1".
    QTest::newRow("verify text ends at its first zero byte")
        << QList<Step>{Begin(std::string("v1\0tail", 7)), Write(0, "hel", "v1", 5, ResultOk)}
        << OldTarget << qint64(3) << QStringLiteral("f.zuuploadver") << QByteArray("v1");
    // The key names only the verify file, in a folder of its own; the temporary file is still
    // named after the path.
    QTest::newRow("verify file named after the key")
        << QList<Step>{Begin("v1", "k/key"), Write(0, "hel", "v1", 5, ResultOk, "k/key")}
        << OldTarget << qint64(3) << QStringLiteral("k/key.zuuploadver") << QByteArray("v1");
}

void TestDiskFileDevice::writeSequences()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QByteArray, target);
    QFETCH(qint64, stored);
    QFETCH(QString, verifyFile);
    QFETCH(QByteArray, verifyText);

    QVERIFY(WriteAll(m_root + QStringLiteral("/f"), OldTarget));
    DiskFileDevice device(m_root);
    for (const Step &step : steps) {
        // Each step gets a new File, so the device has to find a begun write again by its names
        // and not by the object.
        const auto file = MakeFile("f", step.size, step.verify, step.key);
        switch (step.op) {
        case Step::Begin:
            QVERIFY(device.BeginWrite(file));
            QVERIFY(device.IsBeginWrite(file));
            QCOMPARE(device.GetWritedSize(file), std::int64_t(0));
            break;
        case Step::Remove:
            QVERIFY(device.RemoveWrite(file));
            QVERIFY(!device.IsBeginWrite(file));
            break;
        case Step::Write:
            QCOMPARE(int(device.Write(std::make_shared<Package>(
                         *file, step.offset,
                         std::vector<std::uint8_t>(step.data.cbegin(), step.data.cend())))),
                     step.expected);
            break;
        }
    }

    QCOMPARE(ReadAll(m_root + QStringLiteral("/f")), target);
    const QFileInfo temp(m_root + QStringLiteral("/f.zuupload"));
    QCOMPARE(temp.exists() ? temp.size() : qint64(-1), stored);
    // Both possible names are checked, so a verify file left behind or written under the wrong
    // name fails the row.
    for (const QString &candidate : {QStringLiteral("f.zuuploadver"), QStringLiteral("k/key.zuuploadver")}) {
        const QString path = m_root + QLatin1Char('/') + candidate;
        QCOMPARE(QFileInfo::exists(path), candidate == verifyFile);
        if (candidate == verifyFile)
            QCOMPARE(ReadAll(path), verifyText);
    }
}

void TestDiskFileDevice::failedWritesKeepTheTarget_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("expected");

    // The folder cannot hold the new file under the target's name.
    QTest::newRow("target is a folder") << QStringLiteral("folder") << 4 << int(ResultFail);
    // Appending to the temporary file fails (it leads to /dev/full).
    QTest::newRow("disk full, completing block") << QStringLiteral("full") << 4 << int(ResultFail);
    // The block always has four bytes, so with size 8 the write is not complete after it. A
    // failure at that point is answered with ResultOffsetMismatch instead of ResultFail.
    QTest::newRow("disk full, earlier block") << QStringLiteral("full") << 8 << int(ResultOffsetMismatch);
}

void TestDiskFileDevice::failedWritesKeepTheTarget()
{
    QFETCH(QString, fault);
    QFETCH(int, size);
    QFETCH(int, expected);

    const QString target = m_root + QStringLiteral("/f");
    if (fault == QLatin1String("folder")) {
        QVERIFY(WriteAll(target + QStringLiteral("/inside"), OldTarget));
    } else {
        QVERIFY(WriteAll(target, OldTarget));
        // Opening /dev/full for writing works, but storing bytes in it fails as on a full disk.
        // The link bears the temporary file's name, so the device appends to it.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), target + QStringLiteral(".zuupload")));
    }
    // Two views are needed because the target is a folder in one case and a file in the other;
    // ReadAll gives nothing for a folder.
    const QMap<QString, QByteArray> before = zutest::FolderSnapshot(target);
    const QByteArray targetBefore = ReadAll(target);

    DiskFileDevice device(m_root);
    const auto file = MakeFile("f", size);
    QCOMPARE(int(device.Write(std::make_shared<Package>(*file, 0, std::vector<std::uint8_t>{'d', 'a', 't', 'a'}))),
             expected);
    QCOMPARE(zutest::FolderSnapshot(target), before);
    QCOMPARE(ReadAll(target), targetBefore);
    // After the failure nothing may count as stored, so a sender that asks where to go on is sent
    // back to 0.
    if (fault == QLatin1String("full"))
        QCOMPARE(device.GetWritedSize(file), std::int64_t(0));
}

void TestDiskFileDevice::readAnswers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("data");

    const QString f = QStringLiteral("d/f");
    QTest::newRow("first block") << f << qint64(0) << qint64(4) << int(ResultOk) << QByteArray("0123");
    QTest::newRow("inner block") << f << qint64(4) << qint64(4) << int(ResultOk) << QByteArray("4567");
    // Offset 8 plus length 4 would end at 12, but the file has ten bytes, so only the last two
    // come back.
    QTest::newRow("short last block") << f << qint64(8) << qint64(4) << int(ResultOk) << QByteArray("89");
    // Reading at or beyond the end is no failure: the answer is ResultOk without data, unlike a
    // negative offset or a missing file.
    QTest::newRow("at the end") << f << qint64(10) << qint64(4) << int(ResultOk) << QByteArray();
    QTest::newRow("past the end") << f << qint64(20) << qint64(4) << int(ResultOk) << QByteArray();
    QTest::newRow("negative length: the rest") << f << qint64(3) << qint64(-1) << int(ResultOk) << QByteArray("3456789");
    QTest::newRow("negative offset") << f << qint64(-1) << qint64(4) << int(ResultFail) << QByteArray();
    QTest::newRow("missing file") << QStringLiteral("d/g") << qint64(2) << qint64(4) << int(ResultFail) << QByteArray();
}

void TestDiskFileDevice::readAnswers()
{
    QFETCH(QString, path);
    QFETCH(qint64, offset);
    QFETCH(qint64, length);
    QFETCH(int, result);
    QFETCH(QByteArray, data);

    QVERIFY(WriteAll(m_root + QStringLiteral("/d/f"), Digits));
    DiskFileDevice device(m_root);
    const std::shared_ptr<Buffer> buffer = device.Read(offset, length, MakeFile(path.toStdString()));
    // A failed read gives a buffer too; the failure is in its result field, not in a null pointer.
    QVERIFY(buffer);
    QCOMPARE(int(buffer->result), result);
    // The asked offset comes back unchanged, also for a failed read (-1) and for one past the end
    // (20).
    QCOMPARE(buffer->offset, std::int64_t(offset));
    // The total and the check text describe the whole file, not the block returned: "89" comes
    // with total 10 and the MD5 of all ten digits.
    QCOMPARE(buffer->total, std::int64_t(result == ResultOk ? Digits.size() : 0));
    QCOMPARE(QByteArray::fromStdString(buffer->text), result == ResultOk ? Md5(Digits) : QByteArray());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer->data.data()), int(buffer->data.size())), data);
}

void TestDiskFileDevice::checkTextFollowsNewVersions()
{
    const QString path = m_root + QStringLiteral("/f");
    QVERIFY(WriteAll(path, Digits));
    DiskFileDevice device(m_root);
    const auto file = MakeFile("f");
    // This first read gives the device the chance to remember a digest, which the steps below
    // would then show to be out of date.
    QCOMPARE(QByteArray::fromStdString(device.Read(0, 4, file)->text), Md5(Digits));
    // Rewritten in place, same size: a new version all the same.
    const QByteArray other("9876543210");
    QVERIFY(WriteAll(path, other));
    QCOMPARE(QByteArray::fromStdString(device.Read(4, 4, file)->text), Md5(other));
    // Replaced through a completed write.
    QVERIFY(device.BeginWrite(file));
    // This needs a File of its own with size 3, so that the three bytes complete the write; the
    // one used for reading has size 0.
    QCOMPARE(device.Write(std::make_shared<Package>(*MakeFile("f", 3), 0, std::vector<std::uint8_t>{'a', 'b', 'c'})),
             ResultOk);
    QCOMPARE(QByteArray::fromStdString(device.Read(0, 4, file)->text), Md5("abc"));
}

void TestDiskFileDevice::escapingNamesAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key");

    QTest::newRow("parent") << QStringLiteral("../outside/victim") << QString();
    // The first ".." only undoes "a"; the second leaves the root. A check of how the name begins
    // would miss it.
    QTest::newRow("parent inside") << QStringLiteral("a/../../outside/victim") << QString();
    // The test fills in %1 itself, because Qt Test runs a data function before init has made the
    // folder for its rows.
    QTest::newRow("absolute") << QStringLiteral("%1/outside/victim") << QString();
    // To Linux a backslash is an ordinary character in a name, yet the device has to refuse this
    // one as well.
    QTest::newRow("backslashes") << QStringLiteral("..\\outside\\victim") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("root itself") << QStringLiteral(".") << QString();
    // The path is fine here; only the verify file, which is named after the key, would land
    // outside the root.
    QTest::newRow("escaping key") << QStringLiteral("fine") << QStringLiteral("../outside/victim");
}

void TestDiskFileDevice::escapingNamesAreRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, key);
    path.replace(QLatin1String("%1"), m_dir->path());

    // The victim and both its side files exist, so a call whose name got through would find
    // something to complete, read or delete.
    QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("outside/victim")), OldTarget));
    QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("outside/victim.zuupload")), "partial"));
    QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("outside/victim.zuuploadver")), ""));
    const QMap<QString, QByteArray> before = zutest::FolderSnapshot(m_dir->path());

    DiskFileDevice device(m_root);
    const auto file = MakeFile(path.toStdString(), 7, std::string(), key.toStdString());
    QVERIFY(!device.BeginWrite(file));
    // "partial" is seven bytes long, so a block without data at offset 7 of a file of size 7 would
    // complete that write and replace the victim.
    QCOMPARE(device.Write(std::make_shared<Package>(*file, 7, std::vector<std::uint8_t>())), ResultFail);
    QVERIFY(!device.IsBeginWrite(file));
    QCOMPARE(device.GetWritedSize(file), std::int64_t(0));
    QCOMPARE(device.Read(0, 100, file)->result, ResultFail);
    QVERIFY(!device.RemoveWrite(file));
    // The snapshot covers the folder above the root, so a file newly made on either side would
    // show as well.
    QCOMPARE(zutest::FolderSnapshot(m_dir->path()), before);
}

void TestDiskFileDevice::subclassMapsEveryFile()
{
    MappedDiskDevice device(m_root);
    const auto file = MakeFile("f", 5, "v1");
    QVERIFY(device.BeginWrite(file));
    QCOMPARE(device.Write(std::make_shared<Package>(*file, 0, std::vector<std::uint8_t>{'h', 'e'})), ResultOk);
    QVERIFY(QFileInfo::exists(m_root + QStringLiteral("/mapped/f.zuupload")));
    QVERIFY(QFileInfo::exists(m_root + QStringLiteral("/mapped/f.zuuploadver")));
    QCOMPARE(device.GetWritedSize(file), std::int64_t(2));
    QCOMPARE(device.Write(std::make_shared<Package>(*file, 2, std::vector<std::uint8_t>{'l', 'l', 'o'})), ResultOk);
    QCOMPARE(ReadAll(m_root + QStringLiteral("/mapped/f")), QByteArray("hello"));
    QCOMPARE(device.Read(0, 5, file)->data.size(), std::size_t(5));
    // No file may lie directly in the root, which shows that none of the calls went round the
    // overridden path.
    QCOMPARE(QDir(m_root).entryList(QDir::Files), QStringList());
}

void TestDiskFileDevice::readersNeverSeeAHalfReplacedTarget()
{
    // One writer puts a new version of the file in place again and again; each version is one
    // repeated byte, so a block of mixed bytes, a failed read or a check text of another version
    // would show a reader that saw the replacement half done.
    const int size = 64 * 1024;
    // Filled before the readers start and only looked up afterwards, so the threads share it
    // without a lock.
    QHash<char, QByteArray> md5s;
    for (char c = 'a'; c <= 'z'; ++c)
        md5s.insert(c, Md5(QByteArray(size, c)));
    QVERIFY(WriteAll(m_root + QStringLiteral("/f"), QByteArray(size, 'a')));
    DiskFileDevice device(m_root);

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    // Readers count faults instead of using QVERIFY, which would only return from the thread's
    // function; the main thread checks the sum at the end.
    std::atomic<int> faults{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&, r] {
            const auto file = MakeFile("f");
            // The step is odd and the size is a power of two, so a reader visits every offset
            // before it repeats one. Reader 3 starts at 3000 and goes on to 10919.
            for (std::int64_t offset = r * 1000; !stop; offset = (offset + 7919) % size) {
                const auto buffer = device.Read(offset, 4096, file);
                const char first = buffer->data.empty() ? 0 : char(buffer->data.front());
                const bool uniform = std::all_of(buffer->data.cbegin(), buffer->data.cend(),
                                                 [first](std::uint8_t b) { return char(b) == first; });
                // A block from beyond offset 61440 is shorter than 4096 bytes, so only an empty
                // one is a fault. The digest is looked up by the byte that was read, which ties
                // the check text to the same version as the data.
                if (buffer->result != ResultOk || buffer->total != size || buffer->data.empty()
                    || !uniform || QByteArray::fromStdString(buffer->text) != md5s.value(first))
                    ++faults;
                ++reads;
            }
        });
    }
    for (int version = 1; version <= 150; ++version) {
        // Version 1 is all 'b', version 25 all 'z' and version 26 all 'a' again, so two versions
        // in a row always differ.
        const char fill = char('a' + version % 26);
        const auto file = MakeFile("f", size, "v");
        QVERIFY(device.BeginWrite(file));
        const std::vector<std::uint8_t> data(size, std::uint8_t(fill));
        QCOMPARE(device.Write(std::make_shared<Package>(*file, 0, data)), ResultOk);
    }
    stop = true;
    for (std::thread &reader : readers)
        reader.join();
    // Without a single read the test would pass and have shown nothing.
    QVERIFY(reads > 0);
    QCOMPARE(faults.load(), 0);
}

void TestDiskFileDevice::waitsForOnePathHoldUpNoOther()
{
    // A slow reader of a; the completion of a waits for it; a second reader and a second writer
    // of a wait for the completion. Meanwhile a read of b and the completion of c must go
    // through.
    QVERIFY(WriteAll(m_root + QStringLiteral("/a"), OldTarget));
    QVERIFY(WriteAll(m_root + QStringLiteral("/b"), Digits));
    HoldingDiskDevice device(m_root);
    const auto a = MakeFile("a", Digits.size(), "v");
    const auto c = MakeFile("c", Digits.size(), "v");
    // From is included and to is not: block(a, 4, 10) carries "456789" at offset 4.
    auto block = [](const std::shared_ptr<File> &file, int from, int to) {
        const QByteArray part = Digits.mid(from, to - from);
        return std::make_shared<Package>(*file, from, std::vector<std::uint8_t>(part.cbegin(), part.cend()));
    };
    auto bytes = [](const std::shared_ptr<Buffer> &buffer) {
        return QByteArray(reinterpret_cast<const char *>(buffer->data.data()), int(buffer->data.size()));
    };
    // Both files now have 4 of 10 bytes stored, so the next block of each completes it and has to
    // replace its target.
    for (const auto &file : {a, c}) {
        QVERIFY(device.BeginWrite(file));
        QCOMPARE(device.Write(block(file, 0, 4)), ResultOk);
    }

    std::vector<std::unique_ptr<IdThread>> threads;
    // Lets the slow reader go before the threads are joined, also when a check fails.
    auto joinAll = qScopeGuard([&] {
        device.release.release();
        threads.clear();
    });
    // The vector holds pointers, so the returned reference stays valid when a later start makes
    // the vector grow.
    auto start = [&threads](std::function<void()> fn) -> IdThread & {
        threads.push_back(std::make_unique<IdThread>(std::move(fn)));
        return *threads.back();
    };

    std::shared_ptr<Buffer> slowRead, secondRead;
    // ResultReserved stands for "no answer yet". It is atomic because the main thread reads it
    // while the writer may still be running.
    std::atomic<Result> completionOfA{ResultReserved};
    bool secondWriterBegan = false;
    start([&] {
        // The thread marks itself just before its own read, so the setup calls above were not
        // held.
        device.held = zutest::CurrentThreadId();
        slowRead = device.Read(0, 100, a);
    });
    // The slow reader must be inside Read before the writer starts; otherwise the completion could
    // go through at once and nobody would wait.
    QVERIFY(device.inside.tryAcquire(1, 20000));
    // Each thread must be seen waiting before the next one starts. This puts the completion ahead
    // of the second reader and the second writer, which are to wait because of it.
    QVERIFY(start([&] { completionOfA = device.Write(block(a, 4, 10)); }).WaitsOnLock());
    QVERIFY(start([&] { secondRead = device.Read(0, 100, a); }).WaitsOnLock());
    QVERIFY(start([&] { secondWriterBegan = device.BeginWrite(MakeFile("a", 0, "w")); }).WaitsOnLock());

    // Each flag is set after its result is stored, so once the main thread sees the flag it may
    // read bRead and cResult, which are not atomic.
    std::atomic<bool> readOfB{false}, completionOfC{false};
    std::shared_ptr<Buffer> bRead;
    Result cResult = ResultReserved;
    start([&] {
        bRead = device.Read(0, 100, MakeFile("b"));
        readOfB = true;
    });
    start([&] {
        cResult = device.Write(block(c, 4, 10));
        completionOfC = true;
    });
    // Polling with a limit turns a read or write that is wrongly held up into a failed check
    // instead of a test that hangs.
    QTRY_VERIFY_WITH_TIMEOUT(readOfB && completionOfC, 10000);
    QCOMPARE(bytes(bRead), Digits);
    QCOMPARE(cResult, ResultOk);
    QCOMPARE(ReadAll(m_root + QStringLiteral("/c")), Digits);
    QCOMPARE(completionOfA.load(), ResultReserved); // still waiting for the slow reader

    // The guard would act only on leaving the function, but the results below can be read only
    // after the threads have ended, so its work is done here by hand.
    joinAll.dismiss();
    device.release.release();
    // Destroying each IdThread joins it, so slowRead, secondRead and secondWriterBegan have their
    // final values after this line.
    threads.clear();
    // The slow reader saw the old target, the second reader the new one.
    QCOMPARE(bytes(slowRead), OldTarget);
    QCOMPARE(completionOfA.load(), ResultOk);
    QCOMPARE(bytes(secondRead), Digits);
    QVERIFY(secondWriterBegan);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDiskFileDevice)
#include "tst_diskfiledevice.moc"
