// The database file device: reads answered from stored archives (whole, or staged on disk block by
// block), writes stored when they complete, per-key names, hostile keys, and two clients reading two
// files at once through the Ice file server.
#include "CabinetSchema.h"
#include "CabinetTestFiles.h"
#include "DBFileDevice.h"
#include "DataBaseLocalMdb.h"
#include "TestFileServer.h"
#include "ZuFileTransfer.h"
#include "ZuTestCerts.h"
#include "ZuTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <memory>

using namespace file_browser;
using namespace cabinettest;

namespace {

// The key goes over as the GUID's text with braces, as QUuid::toString writes it. The name is the
// same for every file, so a test that passes cannot owe it to the name. The size is left at 0 for
// reads and has to be given for writes, where it tells the device when the last byte has come.
std::shared_ptr<zuft::File> identity(const DBFile &file, const QString &verify, std::int64_t size = 0)
{
    return std::make_shared<zuft::File>(file.keyGuid.toString().toStdString(), "ignored.txt", size,
                                        verify.toStdString());
}

std::shared_ptr<zuft::File> identity(const DBFile &file, std::int64_t size = 0)
{
    // With the record's own MD5 as verify text the device accepts the request; refusedReads passes
    // another text through the longer overload to be turned down.
    return identity(file, file.md5, size);
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The array starts out empty and the call's outcome is not looked at, so a record without stored
// content shows up as a mismatch in the caller's comparison.
QByteArray readStored(const DataBaseLocalMdb &db, const DBFile &file)
{
    QByteArray data;
    db.ReadFileData(file, data);
    return data;
}

// Copies the bytes, so the result outlives the buffer. An empty buffer gives an empty array, which
// compares equal to any other empty or null QByteArray.
QByteArray bytesOf(const zuft::Buffer &buffer)
{
    return QByteArray(reinterpret_cast<const char *>(buffer.data.data()), int(buffer.data.size()));
}

std::shared_ptr<zuft::Package> package(const zuft::File &file, std::int64_t offset, const QByteArray &data)
{
    return std::make_shared<zuft::Package>(file, offset, std::vector<std::uint8_t>(data.constBegin(), data.constEnd()));
}

} // namespace

// Every data row gets its own folder, database and device from init() and loses them in cleanup(),
// so no row sees staged files or records of another. Tests reach the device directly through
// m_device, apart from the last one, which hands it to a file server. What the device leaves on
// disk is judged by listing its root folder.
class TestCabinetDbFileDevice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void wholeReadStagesNothing_data();
    void wholeReadStagesNothing();
    void partialReadsComeFromTheStagedArchive();
    void leftoversOfEarlierDevicesGoAtStart();
    void unreadStagedArchivesGo();
    void refusedReads_data();
    void refusedReads();
    void writeIsStoredWhenComplete();
    void writeNamesAgree();
    void completedWriteWithoutRecordIsDropped();
    void hostileKeysAreRefused_data();
    void hostileKeysAreRefused();
    void twoClientsReadTwoFilesAtOnce();

private:
    DBFile addRecord(const QByteArray &archive);
    QStringList rootFiles() const;

    // Declared in the order of dependence: the database file lies in the folder and the device
    // works on the database. Destruction in reverse order therefore takes the device first, as
    // cleanup() does by hand.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DataBaseLocalMdb> m_db;
    std::unique_ptr<DBFileDevice> m_device;
};

// A QVERIFY that fails here returns at once and Qt Test skips the test function, so the tests may
// use m_db and m_device without checking them.
void TestCabinetDbFileDevice::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString path = m_dir->filePath(QStringLiteral("cabinet.mdb"));
    QVERIFY(CabinetSchema::CreateDatabaseFile(path));
    m_db = std::make_unique<DataBaseLocalMdb>(path, QString(), QString());
    // The root is a folder of its own beside cabinet.mdb, so that rootFiles() lists what the
    // device puts there and not the database.
    QDir().mkpath(m_dir->filePath(QStringLiteral("root")));
    m_device = std::make_unique<DBFileDevice>(*m_db, m_dir->filePath(QStringLiteral("root")));
}

void TestCabinetDbFileDevice::cleanup()
{
    // The order matters: the device goes while its database still exists, and the folder goes
    // last, when nobody should hold a file in it open any more.
    m_device.reset();
    m_db.reset();
    m_dir.reset();
}

DBFile TestCabinetDbFileDevice::addRecord(const QByteArray &archive)
{
    // The record is made from 64 other bytes, not from the archive, so file.md5 must not be taken
    // for the MD5 of the stored bytes; the tests use it only as the verify text. The archive's
    // size is passed on as second argument, so archives of one size ask for the same 64 bytes.
    const DBFile file = RecordFor(RandomBytes(64, quint32(archive.size())));
    m_db->InsertDBFile(file);
    // Tests for null, not for empty: QByteArray() leaves a record with nothing stored, whereas an
    // empty but non-null array would still be written.
    if (!archive.isNull())
        m_db->WriteFileData(file, archive);
    return file;
}

// Returns bare file names without the path. Subfolders are not listed, so a test that expects an
// empty list says nothing about folders.
QStringList TestCabinetDbFileDevice::rootFiles() const
{
    return QDir(m_dir->filePath(QStringLiteral("root"))).entryList(QDir::Files);
}

void TestCabinetDbFileDevice::wholeReadStagesNothing_data()
{
    QTest::addColumn<qint64>("length");
    // Length 0 asks for everything: the answer must hold all 25000 bytes, just as for the exact
    // length and for 1048576.
    QTest::newRow("length 0") << qint64(0);
    QTest::newRow("length of the archive") << qint64(25000);
    QTest::newRow("longer") << qint64(1 << 20);
}

void TestCabinetDbFileDevice::wholeReadStagesNothing()
{
    QFETCH(qint64, length);
    const QByteArray archive = RandomBytes(25000, 3);
    const DBFile file = addRecord(archive);
    const auto buffer = m_device->Read(0, length, identity(file));
    QCOMPARE(buffer->result, zuft::ResultOk);
    // The total is the archive's size and not the length asked for; a request for 1048576 bytes
    // still reports 25000.
    QCOMPARE(buffer->total, std::int64_t(25000));
    QCOMPARE(bytesOf(*buffer), archive);
    QCOMPARE(QString::fromStdString(buffer->text), file.md5);
    QCOMPARE(rootFiles(), QStringList());
}

void TestCabinetDbFileDevice::partialReadsComeFromTheStagedArchive()
{
    const QByteArray archive = RandomBytes(25000, 4);
    const DBFile file = addRecord(archive);
    QByteArray joined;
    // 25000 bytes make two full blocks and a rest. The last request reaches to 30720, past the
    // end, and is answered with the bytes that are left instead of being refused.
    for (const qint64 offset : {0, 10240, 20480}) {
        const auto buffer = m_device->Read(offset, 10240, identity(file));
        QCOMPARE(buffer->result, zuft::ResultOk);
        QCOMPARE(buffer->offset, offset);
        QCOMPARE(buffer->total, std::int64_t(25000));
        QCOMPARE(QString::fromStdString(buffer->text), file.md5);
        joined += bytesOf(*buffer);
        // Staged from the first read on, gone with the last block (4520 bytes).
        QCOMPARE(rootFiles(), offset < 20480 ? QStringList{m_device->ReadName(file.keyGuid)} : QStringList());
    }
    QCOMPARE(joined, archive);
}

void TestCabinetDbFileDevice::leftoversOfEarlierDevicesGoAtStart()
{
    // A download given up after its first block, and a write that never completed.
    const DBFile file = addRecord(RandomBytes(25000, 5));
    QCOMPARE(m_device->Read(0, 10240, identity(file))->result, zuft::ResultOk);
    const auto written = identity(file, 20000);
    // 20000 bytes are announced and 10240 delivered, so the write stays open and its file stays in
    // the root folder.
    QVERIFY(m_device->BeginWrite(written));
    QCOMPARE(m_device->Write(package(*written, 0, RandomBytes(10240, 6))), zuft::ResultOk);
    // Both names have to be asked for now: they belong to this device, and its successor uses
    // others for the same key.
    const QString staged = m_device->ReadName(file.keyGuid);
    const QString unfinished = m_device->WriteName(file.keyGuid) + QStringLiteral(".zuupload");
    QVERIFY(rootFiles().contains(staged));
    QVERIFY(rootFiles().contains(unfinished));
    const QString root = m_dir->filePath(QStringLiteral("root"));
    // A foreign file in the root folder, there to show that the clearing goes by more than
    // "everything in the folder".
    QVERIFY(WriteFile(root + QStringLiteral("/kept.reader"), "not ours"));
    // Without this reset the assignment below would build the new device while the old one still
    // exists, since make_unique runs before the old pointer is released. That would not be a
    // restart.
    m_device.reset();

    // The restarted host's device: new names, and the old ones are gone.
    m_device = std::make_unique<DBFileDevice>(*m_db, root);
    QCOMPARE(rootFiles(), QStringList{QStringLiteral("kept.reader")});
    // The download begins anew and goes through.
    QByteArray joined;
    // The results are not checked one by one; a read that fails adds no bytes and is caught by the
    // comparison of the joined data.
    for (const qint64 offset : {0, 10240, 20480})
        joined += bytesOf(*m_device->Read(offset, 10240, identity(file)));
    QCOMPARE(joined, readStored(*m_db, file));
}

void TestCabinetDbFileDevice::unreadStagedArchivesGo()
{
    // With a lifetime of 0 a staged archive is due for removal as soon as another download stages
    // its own, so the test needs no waiting.
    m_device->SetStagedReadLifetime(0);
    const DBFile given = addRecord(RandomBytes(25000, 7));
    // One byte longer than the first archive, so that addRecord builds this record from a
    // different 64-byte request.
    const DBFile next = addRecord(RandomBytes(25001, 8));
    QCOMPARE(m_device->Read(0, 10240, identity(given))->result, zuft::ResultOk);
    QCOMPARE(rootFiles(), QStringList{m_device->ReadName(given.keyGuid)});
    // The next download that stages its archive removes the one not read since.
    QCOMPARE(m_device->Read(0, 10240, identity(next))->result, zuft::ResultOk);
    QCOMPARE(rootFiles(), QStringList{m_device->ReadName(next.keyGuid)});
    // The second block cannot be served once the staged archive is gone; a client has to start
    // again at offset 0, as the read further down does.
    QCOMPARE(m_device->Read(10240, 10240, identity(given))->result, zuft::ResultFail);
    // Within its lifetime a staged archive stays.
    m_device->SetStagedReadLifetime(DBFileDevice::DefaultStagedReadLifetimeMs);
    QCOMPARE(m_device->Read(0, 10240, identity(given))->result, zuft::ResultOk);
    // The names derive from keys whose order is not known here, so both lists are sorted before
    // they are compared.
    QCOMPARE(sorted(rootFiles()), sorted({m_device->ReadName(given.keyGuid), m_device->ReadName(next.keyGuid)}));
    // The archive staged earlier is not merely still listed: its second block can be read although
    // another download was staged in between.
    QCOMPARE(m_device->Read(10240, 10240, identity(next))->result, zuft::ResultOk);
}

void TestCabinetDbFileDevice::refusedReads_data()
{
    // The refusal column picks the branch in refusedReads(). The text column says whether the
    // answer must carry the record's MD5; where it is empty the text is not checked.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("text");
    QTest::newRow("other verify text") << "verify" << "md5";
    QTest::newRow("no record") << "record" << "";
    QTest::newRow("later block without a staged archive") << "offset" << "";
}

void TestCabinetDbFileDevice::refusedReads()
{
    QFETCH(QString, refusal);
    QFETCH(QString, text);
    const DBFile file = addRecord(RandomBytes(25000, 5));
    std::shared_ptr<zuft::Buffer> buffer;
    if (refusal == QLatin1String("verify")) {
        // The key is right and the verify text is not. The refusal still names the record's actual
        // MD5, so the caller learns which content the device has.
        buffer = m_device->Read(0, 10240, identity(file, QStringLiteral("0123")));
    } else if (refusal == QLatin1String("record")) {
        // Copies everything but the key, so the verify text looks right and the missing record is
        // the one cause left for the refusal.
        DBFile other = file;
        other.keyGuid = QUuid::createUuid();
        buffer = m_device->Read(0, 10240, identity(other));
    } else {
        // Only a read from offset 0 stages an archive; a later offset finds none and must not
        // stage one itself, which the check of the root folder confirms.
        buffer = m_device->Read(10240, 10240, identity(file));
    }
    QCOMPARE(buffer->result, zuft::ResultFail);
    QVERIFY(buffer->data.empty());
    if (text == QLatin1String("md5"))
        QCOMPARE(QString::fromStdString(buffer->text), file.md5);
    QCOMPARE(rootFiles(), QStringList());
}

void TestCabinetDbFileDevice::writeIsStoredWhenComplete()
{
    const DBFile file = addRecord(QByteArray());
    const QByteArray content = RandomBytes(25000, 6);
    // The size is what ends the write: the device knows it is complete when 25000 bytes have
    // arrived, as no call says so.
    const auto remote = identity(file, content.size());
    QVERIFY(m_device->BeginWrite(remote));
    for (const int offset : {0, 10240, 20480}) {
        QCOMPARE(m_device->Write(package(*remote, offset, content.mid(offset, 10240))), zuft::ResultOk);
        QByteArray stored;
        m_db->ReadFileData(file, stored);
        // After 10240 and 20480 bytes the database still holds nothing. The third block brings the
        // last 4520, and the content is stored by the time that Write returns, so no partial
        // content shows up at these points.
        QCOMPARE(stored, offset < 20480 ? QByteArray() : content);
    }
    QVERIFY(!m_device->IsBeginWrite(remote));
    // Nothing of the write stays in the root folder.
    QCOMPARE(rootFiles(), QStringList());
}

void TestCabinetDbFileDevice::writeNamesAgree()
{
    const DBFile file = addRecord(QByteArray());
    const QByteArray content = RandomBytes(30000, 8);
    const auto remote = identity(file, content.size());
    QVERIFY(!m_device->IsBeginWrite(remote));
    QVERIFY(m_device->BeginWrite(remote));
    QVERIFY(m_device->IsBeginWrite(remote));
    QCOMPARE(m_device->Write(package(*remote, 0, content.left(10240))), zuft::ResultOk);
    // 10240 bytes are there, so the next block has to start at 10240. One at 20480 would leave a
    // gap of 10240 bytes.
    QCOMPARE(m_device->GetWritedSize(remote), std::int64_t(10240));
    // A block at the wrong offset: the writer resynchronises from GetWritedSize.
    QCOMPARE(m_device->Write(package(*remote, 20480, content.mid(20480))), zuft::ResultOffsetMismatch);
    // A new beginning clears what the broken write left.
    QVERIFY(m_device->BeginWrite(remote));
    QCOMPARE(m_device->GetWritedSize(remote), std::int64_t(0));
    QVERIFY(m_device->RemoveWrite(remote));
    QVERIFY(!m_device->IsBeginWrite(remote));
    QCOMPARE(rootFiles(), QStringList());
}

void TestCabinetDbFileDevice::completedWriteWithoutRecordIsDropped()
{
    // This record is never inserted, so its key is well formed but unknown to the database.
    DBFile file = RecordFor("unknown");
    const QByteArray content = RandomBytes(100, 9);
    const auto remote = identity(file, content.size());
    QVERIFY(m_device->BeginWrite(remote));
    // The last block is acknowledged although there is no record to store it under: the caller
    // sees ResultOk, and the data is dropped. The write does not create a record either.
    QCOMPARE(m_device->Write(package(*remote, 0, content)), zuft::ResultOk);
    QCOMPARE(rootFiles(), QStringList());
    QCOMPARE(m_db->GetDBFile(file.keyGuid, nullptr), nullptr);
}

void TestCabinetDbFileDevice::hostileKeysAreRefused_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("empty") << "";
    QTest::newRow("parent folder") << "../x";
    // Begins with a well-formed key, so a check of the beginning alone would let it pass. Below
    // the root folder the path would resolve to x beside the root, the same place as "../x".
    QTest::newRow("key with a path") << "{11111111-2222-3333-4444-555555555555}/../../x";
    QTest::newRow("no key") << "{zzzz}";
}

void TestCabinetDbFileDevice::hostileKeysAreRefused()
{
    QFETCH(QString, key);
    const DBFile file = addRecord(RandomBytes(25000, 10));
    // The name tries to leave the root as well, and the block of 100 bytes would complete the
    // write at once, so a key that got through would show in the snapshot.
    const auto remote = std::make_shared<zuft::File>(key.toStdString(), "../escape", 100, file.md5.toStdString());
    // Taken after the record was added and over the whole temporary folder, not just the root,
    // because the keys point to the root's parent. It covers the database file too.
    const QMap<QString, QByteArray> before = zutest::FolderSnapshot(m_dir->path());
    QVERIFY(!m_device->BeginWrite(remote));
    QCOMPARE(m_device->Write(package(*remote, 0, RandomBytes(100, 1))), zuft::ResultFail);
    QVERIFY(!m_device->IsBeginWrite(remote));
    QCOMPARE(m_device->GetWritedSize(remote), std::int64_t(0));
    QVERIFY(!m_device->RemoveWrite(remote));
    QCOMPARE(m_device->Read(0, 10240, remote)->result, zuft::ResultFail);
    QCOMPARE(zutest::FolderSnapshot(m_dir->path()), before);
}

void TestCabinetDbFileDevice::twoClientsReadTwoFilesAtOnce()
{
    zutest::ZuTestCertsFolder certs;
    QVERIFY2(certs.IsValid(), qPrintable(certs.Error()));
    const QList<QByteArray> archives{RandomBytes(60000, 21), RandomBytes(60000, 22)};
    const QList<DBFile> files{addRecord(archives.at(0)), addRecord(archives.at(1))};
    // The server takes the device over and m_device is null from here on; the reset in cleanup()
    // then does nothing. The server is local, so it ends before cleanup() closes the database.
    TestFileServer server(std::move(m_device));
    QVERIFY(server.IsRunning());
    // Every block waits until both clients' reads are in the device at once.
    server.Log().HoldFrom(0);
    // Runs on a worker thread with a client of its own. It reports any failure by returning what
    // it has so far, because the comparison with the archive is made on the main thread.
    const auto readAll = [&server](const DBFile &file) {
        const std::unique_ptr<zuft::IFileClient> client(zuft::ZuFileTransfer::CreateClient(
            "127.0.0.1", server.Address().tcpPort, 0, server.Address().sslPort, zuft::DeliveryTwoway, 5000));
        QByteArray joined;
        if (!client)
            return joined;
        // The offset moves on by what was received, not by what was asked for. 60000 bytes take
        // five blocks of 10240 and one of 8800, after which the offset equals the total.
        for (std::int64_t offset = 0;;) {
            const auto buffer = client->Read(offset, 10240, identity(file));
            // The check for an empty block also keeps the loop from running forever, since the
            // offset would no longer move.
            if (buffer->result != zuft::ResultOk || buffer->data.empty())
                return joined;
            joined += bytesOf(*buffer);
            offset += std::int64_t(buffer->data.size());
            if (offset == buffer->total)
                return joined;
        }
    };
    // std::launch::async forces a thread for each client. A deferred call would only start in
    // get(), and the two reads could never be in the device together.
    std::future<QByteArray> first = std::async(std::launch::async, readAll, files.at(0));
    std::future<QByteArray> second = std::async(std::launch::async, readAll, files.at(1));
    // The outcome is kept and checked at the very end. A QVERIFY here would return before
    // Release(), and the futures' destructors would wait for reads that are still held.
    const bool together = QTest::qWaitFor([&server] { return server.Log().inFlight >= 2; }, 30000);
    server.Log().Release();
    QCOMPARE(first.get(), archives.at(0));
    QCOMPARE(second.get(), archives.at(1));
    QVERIFY(together);
}

QTEST_MAIN(TestCabinetDbFileDevice)
#include "tst_cabinet_dbfiledevice.moc"
