#include "DiskFileDevice.h"
#include "FaultHttpServer.h"
#include "FileDownloadThread.h"
#include "FileTransferThread.h"
#include "HttpFileDevice.h"
#include "IAsyncReader.h"
#include "ReadWindow.h"
#include "RecordingDiskDevice.h"
#include "RecordingListener.h"
#include "ScriptedDevice.h"
#include "TransferTestSupport.h"
#include "ZuTestNginx.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWaitCondition>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

// Blocks in flight: the window rule, a transfer stopped with a full window and resumed, and
// sources that go wrong in the middle of the window, which must end exactly as the one-block
// copy ends. Built for both builds of the engine.
using namespace zuft;
using fttest::MakeFile;
using fttest::RandomBytes;
using fttest::ReadAll;
using fttest::Sha256;
using fttest::WriteAll;

using Log = RecordingListener::Log;

namespace {

const QByteArray OldTarget("the old target stays whole");
const qint64 IceBlock = ThreadData::BlockSize;

// Reads at or past an offset wait at a gate until it opens; every read's offset is recorded once
// it passed.
class GatedDiskDevice : public RecordingDiskDevice
{
public:
    struct Gate
    {
        QMutex mutex;
        QWaitCondition changed;
        qint64 from = 0;
        // Reads before the gate take this long, as over a long link.
        std::atomic<int> delayMs{0};
        bool open = false;
        int waiting = 0;

        int Waiting()
        {
            QMutexLocker locker(&mutex);
            return waiting;
        }
        void Open()
        {
            QMutexLocker locker(&mutex);
            open = true;
            changed.wakeAll();
        }
    };

    GatedDiskDevice(const QString &root, std::shared_ptr<Reads> reads, std::shared_ptr<Gate> gate)
        : RecordingDiskDevice(root, std::move(reads)), _gate(std::move(gate))
    {
    }

    std::shared_ptr<Buffer> Read(std::int64_t offset, std::int64_t length,
                                 const std::shared_ptr<File> &file) override
    {
        if (offset >= _gate->from) {
            QMutexLocker locker(&_gate->mutex);
            ++_gate->waiting;
            while (!_gate->open)
                _gate->changed.wait(&_gate->mutex);
            --_gate->waiting;
        } else if (_gate->delayMs > 0) {
            QThread::msleep(_gate->delayMs);
        }
        return RecordingDiskDevice::Read(offset, length, file);
    }

private:
    const std::shared_ptr<Gate> _gate;
};

// A source whose connection takes setUpMs to come up before the first read can go out; once it
// is up, every read is answered at once. It tells when the connection was up only when
// reportsConnection. Reads ahead are answered in order on a thread of its own. The first of them is held until the copy
// loop has asked for holdUntil reads, or has asked for no more for a second: how many it asked
// for by then is the window that the first block started.
class ConnectingSource : public ScriptedDevice, public IAsyncReader
{
public:
    ConnectingSource(QByteArray content, int setUpMs, bool reportsConnection, int holdUntil)
        : ScriptedDevice([this](std::int64_t offset, std::int64_t length) { return readFirst(offset, length); }),
          _content(std::move(content)), _setUpMs(setUpMs), _reportsConnection(reportsConnection),
          _holdUntil(holdUntil), _answering([this] { answerLoop(); })
    {
    }
    ~ConnectingSource() override
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
        }
        _changed.notify_all();
        _answering.join();
    }

    Clock::time_point ConnectedAt() const override
    {
        return Clock::time_point(Clock::duration(_connectedAt.load()));
    }
    void ReadAsync(std::int64_t offset, std::int64_t length, const std::shared_ptr<File> &, Done done) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _asked.push_back({offset, length, std::move(done)});
        ++_askedCount;
        _changed.notify_all();
    }
    int FirstWindow() const { return _firstWindow.load(); }

private:
    struct Asked
    {
        std::int64_t offset;
        std::int64_t length;
        Done done;
    };

    std::shared_ptr<Buffer> block(std::int64_t offset, std::int64_t length) const
    {
        const QByteArray bytes = _content.mid(int(offset), int(length));
        return std::make_shared<Buffer>(ResultOk, _content.size(), offset, "v",
                                        std::vector<std::uint8_t>(bytes.cbegin(), bytes.cend()));
    }
    std::shared_ptr<Buffer> readFirst(std::int64_t offset, std::int64_t length)
    {
        if (!_connected.exchange(true)) {
            // The set-up's length is what the first read is to show, not a wait for something
            // to happen: a busy machine only makes it longer, which the test allows for.
            std::this_thread::sleep_for(std::chrono::milliseconds(_setUpMs));
            if (_reportsConnection)
                _connectedAt.store(Clock::now().time_since_epoch().count());
        }
        return block(offset, length);
    }
    void answerLoop()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [this] { return _stopping || _askedCount > 0; });
        for (int seen = 0; !_stopping && _askedCount < _holdUntil && seen != _askedCount;) {
            seen = _askedCount;
            _changed.wait_for(lock, std::chrono::seconds(1), [&] { return _stopping || _askedCount != seen; });
        }
        _firstWindow.store(_askedCount);
        for (;;) {
            _changed.wait(lock, [this] { return _stopping || !_asked.empty(); });
            if (_asked.empty())
                return;
            Asked next = std::move(_asked.front());
            _asked.pop_front();
            lock.unlock();
            next.done(block(next.offset, next.length), nullptr);
            lock.lock();
        }
    }

    const QByteArray _content;
    const int _setUpMs;
    const bool _reportsConnection;
    const int _holdUntil;
    std::atomic<bool> _connected{false};
    std::atomic<Clock::rep> _connectedAt{0};
    std::atomic<int> _firstWindow{-1};
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Asked> _asked;
    int _askedCount = 0;
    bool _stopping = false;
    std::thread _answering;
};

// Starts thread with force-end flag and waits until it has deleted itself with its listener.
bool RunToTheEnd(FileTransferThreadBase *thread, const ZuForceEndFlag &flag, const Log &log)
{
    thread->SetForceEnd(flag);
    thread->start();
    return log.WaitDeleted(30000);
}

// What a copy left behind, to compare two copies.
struct Outcome
{
    QList<RecordingListener::Report> reports;
    QByteArray target;
    qint64 stored;

    // "total/done" per report, with "end" and "failed" marks.
    QStringList ReportTexts() const
    {
        QStringList texts;
        for (const RecordingListener::Report &r : reports)
            texts.append(QStringLiteral("%1/%2%3%4").arg(r.total).arg(r.done)
                             .arg(r.finished ? QStringLiteral(" end") : QString())
                             .arg(r.failed ? QStringLiteral(" failed") : QString()));
        return texts;
    }
};

// A scripted answer to a read at offset, by whether the fault has been answered before.
using Fault = std::function<std::shared_ptr<Buffer>(const QByteArray &content, std::int64_t offset,
                                                     std::int64_t length, bool firstTime)>;

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestTransferWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowFollowsTheLink_data();
    void windowFollowsTheLink();
    void windowShrinksOnSlowAndFailedReads();
    void stoppedIceTransferResumesFromTheLastBlockWritten();
    void stoppedHttpTransferResumesFromTheLastBlockWritten();
    void faultsInTheWindowEndAsWithOneBlock_data();
    void faultsInTheWindowEndAsWithOneBlock();
    void firstBlockIsTimedFromItsConnection_data();
    void firstBlockIsTimedFromItsConnection();
    void httpServersThatCloseConnections_data();
    void httpServersThatCloseConnections();

private:
    // A local folder of the current test's own, holding the old target file.
    QString localFolder(const QString &name);

    fttest::IceAndWebFolder m_folder;
};

void TestTransferWindow::initTestCase()
{
    QString error;
    QVERIFY2(m_folder.Start(&error), qPrintable(error));
}

void TestTransferWindow::cleanupTestCase()
{
    m_folder.Stop();
}

QString TestTransferWindow::localFolder(const QString &name)
{
    const QString folder = m_folder.dir.filePath(QLatin1String(QTest::currentTestFunction()) + QLatin1Char('/')
                                          + QString::fromLatin1(QTest::currentDataTag())
                                                .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_"))
                                          + QLatin1Char('/') + name);
    WriteAll(folder + QStringLiteral("/data.bin"), OldTarget);
    return folder;
}

void TestTransferWindow::windowFollowsTheLink_data()
{
    QTest::addColumn<double>("roundTripMs");
    QTest::addColumn<double>("megabytesPerSecond");
    QTest::addColumn<int>("maxBlocks");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");

    // Blocks of 100 KiB asked for as the window allows; bandwidth times round trip in blocks:
    // 117 on the long fast link, 24 on the one of 1 Gbit/s, 2 and 12 at 100 Mbit/s, less than
    // one on loopback.
    const int bound = ReadWindow::BlocksWithin(FileTransferThreadBase::DefaultInFlightBound, IceBlock);
    QTest::newRow("long fast link: grows to what it carries") << 20.0 << 600.0 << bound << 117 << bound;
    QTest::newRow("1 Gbit/s: holds what it carries, with room") << 20.0 << 125.0 << bound << 25 << 128;
    QTest::newRow("100 Mbit/s") << 20.0 << 12.5 << bound << 3 << 32;
    QTest::newRow("100 Mbit/s, 50 ms each way") << 100.0 << 12.5 << bound << 12 << 128;
    QTest::newRow("loopback: stays small") << 0.05 << 1500.0 << bound << 1 << ReadWindow::MinHeldBlocks;
    // One block a round trip and more: a window larger than a few blocks would keep the last of
    // them waiting past the Ice client's time-out.
    QTest::newRow("1 Mbit/s: a block or two") << 20.0 << 0.125 << bound << 1 << 2;
    QTest::newRow("held by the bound of bytes in flight") << 20.0 << 600.0 << 10 << 10 << 10;
    // Each block takes more than a fifth of its time-out of 5000 ms: the one-block copy.
    QTest::newRow("every block slow") << 1500.0 << 600.0 << bound << 1 << 1;
}

void TestTransferWindow::windowFollowsTheLink()
{
    QFETCH(double, roundTripMs);
    QFETCH(double, megabytesPerSecond);
    QFETCH(int, maxBlocks);
    QFETCH(int, least);
    QFETCH(int, most);

    // A link that carries a block a round trip after it was asked for, and no sooner than its
    // bandwidth has carried the blocks before it; the copy asks for the next blocks as soon as
    // one arrives, as many as the window holds.
    ReadWindow window(ThreadData::ClientTimeoutMs, maxBlocks);
    QCOMPARE(window.Size(), 1);
    const ReadWindow::Clock::time_point origin = ReadWindow::Clock::now();
    auto at = [origin](double ms) {
        return origin + std::chrono::duration_cast<ReadWindow::Clock::duration>(std::chrono::duration<double, std::milli>(ms));
    };
    const double transmitMs = IceBlock / (megabytesPerSecond * 1000.0);
    std::deque<std::pair<double, double>> inFlight; // asked, arrives
    double linkFree = 0;
    auto ask = [&](double now) {
        while (int(inFlight.size()) < window.Size()) {
            linkFree = std::max(now + roundTripMs / 2, linkFree) + transmitMs;
            inFlight.emplace_back(now, linkFree + roundTripMs / 2);
        }
    };
    ask(0);
    const int blocks = megabytesPerSecond < 1 ? 300 : 4000;
    int largest = 0;
    int held = maxBlocks;
    double longestWait = 0;
    for (int block = 0; block < blocks; ++block) {
        const auto [asked, arrives] = inFlight.front();
        inFlight.pop_front();
        window.Arrived(IceBlock, at(asked), at(arrives));
        longestWait = std::max(longestWait, arrives - asked);
        QVERIFY(window.Size() <= maxBlocks);
        largest = std::max(largest, window.Size());
        if (block >= blocks / 2)
            held = std::min(held, window.Size());
        ask(arrives);
    }
    // Once settled, the window holds what the link carries (or the bound), with room to spare
    // but within a few times that.
    QVERIFY2(held >= least && held <= most,
             qPrintable(QStringLiteral("held %1, largest %2").arg(held).arg(largest)));
    // No block waited anywhere near its time-out because of the window (the one slow row waits
    // its round trip alone).
    QVERIFY2(longestWait < std::max(ThreadData::ClientTimeoutMs / 2.0, roundTripMs + transmitMs),
             qPrintable(QString::number(longestWait)));
}

void TestTransferWindow::windowShrinksOnSlowAndFailedReads()
{
    ReadWindow window(5000, 64);
    const ReadWindow::Clock::time_point origin = ReadWindow::Clock::now();
    auto at = [origin](int ms) { return origin + std::chrono::milliseconds(ms); };
    // Blocks that take 10 ms each, as many at once as the window holds: the first starts the
    // window at the least it holds once grown, and every block grows it.
    int now = 0;
    window.Arrived(IceBlock, at(now - 10), at(now));
    QCOMPARE(window.Size(), ReadWindow::MinHeldBlocks + ReadWindow::GrowthPerBlock);
    // A first block that shows a long link starts it smaller: at its pace only four blocks would
    // arrive within a tenth of the time-out.
    ReadWindow far(5000, 64);
    far.Arrived(IceBlock, at(0), at(100));
    QCOMPARE(far.Size(), 4 + ReadWindow::GrowthPerBlock);
    while (window.Size() < 60) {
        const int blocks = window.Size();
        now += 10;
        for (int i = 0; i < blocks; ++i)
            window.Arrived(IceBlock, at(now - 10), at(now));
    }
    QVERIFY(window.Growing());
    const int grown = window.Size();
    // A block that took more than a fifth of its time-out halves the window, and the growth
    // ends; the other slow blocks asked for before then change nothing more, as they were held
    // back by the window just halved; one asked for afterwards halves it again.
    now += 1001;
    window.Arrived(IceBlock, at(now - 1001), at(now));
    QCOMPARE(window.Size(), grown / 2);
    QVERIFY(!window.Growing());
    window.Arrived(IceBlock, at(now - 1001), at(now + 1));
    QCOMPARE(window.Size(), grown / 2);
    window.Arrived(IceBlock, at(now + 2), at(now + 1003));
    QCOMPARE(window.Size(), grown / 4);
    // One within the limit leaves it.
    window.Arrived(IceBlock, at(now + 3), at(now + 1003));
    QCOMPARE(window.Size(), grown / 4);
    // A failed read starts again from one block, growing.
    window.Failed();
    QCOMPARE(window.Size(), 1);
    QVERIFY(window.Growing());
    // Blocks that arrive late in their time-out (though not slow) do not make it grow.
    ReadWindow late(5000, 8);
    late.Arrived(IceBlock, at(0), at(600));
    QCOMPARE(late.Size(), 1);
    // Without a time-out no block is slow or late.
    ReadWindow unbounded(0, 8);
    unbounded.Arrived(IceBlock, at(0), at(100000));
    QCOMPARE(unbounded.Size(), 1 + ReadWindow::GrowthPerBlock);
}

void TestTransferWindow::stoppedIceTransferResumesFromTheLastBlockWritten()
{
    // 90 blocks; reads before block 60 take 40 ms each, as over a long link, so the window grows
    // to the bound of bytes in flight (16 blocks here); reads from block 60 on wait at a gate.
    // Once blocks 0 to 59 are written and the whole window waits at the gate, the transfer is
    // told to stop and the gate opens.
    const int blocks = 90;
    const int gateBlock = 60;
    const int boundBlocks = 16;
    const qint64 bound = boundBlocks * (IceBlock + 1);
    QCOMPARE(ReadWindow::BlocksWithin(bound, IceBlock + 1), boundBlocks);
    const QByteArray content = RandomBytes(int(IceBlock) * blocks + 321, 31);
    const QString remote = m_folder.dir.filePath(QStringLiteral("gated/remote"));
    QVERIFY(WriteAll(remote + QStringLiteral("/data.bin"), content));
    const QString local = localFolder(QStringLiteral("local"));
    auto reads = std::make_shared<RecordingDiskDevice::Reads>();
    auto gate = std::make_shared<GatedDiskDevice::Gate>();
    gate->from = gateBlock * IceBlock;
    gate->delayMs = 40;
    FileServerAddress address;
    // Enough dispatch threads for a full window.
    const std::unique_ptr<IFileSever> server =
        fttest::StartIceServer([&] { return new GatedDiskDevice(remote, reads, gate); }, &address, boundBlocks + 8);
    QVERIFY2(server, ZuFileTransfer::message.c_str());
    QSharedPointer<IIODevice> localDevice(new DiskFileDevice(local));
    auto opener = qScopeGuard([gate] { gate->Open(); });

    auto first = std::make_shared<Log>();
    const ZuForceEndFlag flag = ZuIThread::MakeForceEndFlag();
    auto *thread = new FileDownloadThread(localDevice, MakeFile("data.bin"), address, new RecordingListener(first));
    thread->SetInFlightBound(bound);
    thread->SetForceEnd(flag);
    thread->start();
    QTRY_VERIFY_WITH_TIMEOUT(first->Count() == gateBlock && gate->Waiting() == boundBlocks, 30000);
    flag->store(true);
    gate->Open();
    QTRY_COMPARE_WITH_TIMEOUT(first->Deleted(), 1, 20000);

    // Blocks 0 to 59 were written, and block 60 too when the loop was already waiting for it as
    // the stop came; what was read after the last block written was forgotten, each block was
    // asked for once, nothing beyond the bound, and no final report came.
    const int count = first->Count();
    QVERIFY2(count == gateBlock || count == gateBlock + 1, qPrintable(QString::number(count)));
    const qint64 written = count * IceBlock;
    QCOMPARE(first->Finished() + first->Failed(), 0);
    QCOMPARE(QFileInfo(local + QStringLiteral("/data.bin.zuupload")).size(), written);
    QCOMPARE(ReadAll(local + QStringLiteral("/data.bin")), OldTarget);
    QList<qint64> offsets = reads->Offsets();
    std::sort(offsets.begin(), offsets.end());
    QCOMPARE(offsets.size(), gateBlock + boundBlocks);
    for (int b = 0; b < offsets.size(); ++b)
        QCOMPARE(offsets.at(b), b * IceBlock);

    // The next run reads from the last block written on, and the result is whole.
    reads->Clear();
    gate->delayMs = 0;
    auto second = std::make_shared<Log>();
    QVERIFY(RunToTheEnd(new FileDownloadThread(localDevice, MakeFile("data.bin"), address,
                                               new RecordingListener(second)),
                        ZuIThread::MakeForceEndFlag(), *second));
    QVERIFY(!reads->Offsets().isEmpty());
    QCOMPARE(reads->Offsets().first(), written);
    QCOMPARE(second->Failed(), 0);
    QCOMPARE(second->Finished(), 1);
    QCOMPARE(second->Count(), blocks + 1 - count + 1);
    QCOMPARE(Sha256(ReadAll(local + QStringLiteral("/data.bin"))), Sha256(content));
}

void TestTransferWindow::stoppedHttpTransferResumesFromTheLastBlockWritten()
{
    // Blocks of 4096 bytes, so a full one holds 4097 (the device's ranges include both ends).
    // The transfer is told to stop once eight blocks are stored, while the GETs of the blocks after
    // them are in flight; they are waited for and forgotten.
    const int block = 4096;
    const int stride = block + 1;
    const int blocks = 30;
    const QByteArray content = RandomBytes(stride * blocks + 77, 32);
    QVERIFY(WriteAll(m_folder.dir.filePath(QStringLiteral("web/window/data.bin")), content));
    const QString local = localFolder(QStringLiteral("local"));
    QSharedPointer<IIODevice> localDevice(new DiskFileDevice(local));
    const QString base = m_folder.nginx.BaseUrl() + QStringLiteral("/window");
    const QRegularExpression get(QStringLiteral("^GET /window/data.bin \"bytes=(\\d+)-(\\d+)\" .* 206 "));
    auto getOffsets = [this, &get] {
        QList<qint64> offsets;
        for (const QString &line : m_folder.nginx.AccessLog()) {
            const QRegularExpressionMatch match = get.match(line);
            if (match.hasMatch())
                offsets.append(match.captured(1).toLongLong());
        }
        return offsets;
    };
    m_folder.nginx.ClearAccessLog();
    // A bound of 16 blocks in flight.
    const qint64 bound = 16 * stride;

    auto first = std::make_shared<Log>();
    const ZuForceEndFlag flag = ZuIThread::MakeForceEndFlag();
    first->onReport = [flag](const RecordingListener::Report &report) {
        if (report.done == 8 * 4097)
            flag->store(true);
    };
    auto *thread = new FileTransferThread(MakeFile("data.bin"), QSharedPointer<IIODevice>(new HttpFileDevice(base)),
                                          localDevice, new RecordingListener(first), block);
    thread->SetInFlightBound(bound);
    QVERIFY(RunToTheEnd(thread, flag, *first));
    const qint64 written = 8 * stride;
    QCOMPARE(first->Count(), 8);
    QCOMPARE(first->Finished() + first->Failed(), 0);
    QCOMPARE(QFileInfo(local + QStringLiteral("/data.bin.zuupload")).size(), written);
    QCOMPARE(ReadAll(local + QStringLiteral("/data.bin")), OldTarget);
    // Every block from the first on was asked for once, in the ranges of full blocks, and no
    // more were in flight than the bound allows.
    QList<qint64> offsets = getOffsets();
    std::sort(offsets.begin(), offsets.end());
    QVERIFY(offsets.size() >= 8);
    QVERIFY2(offsets.size() <= 8 + 16, qPrintable(QString::number(offsets.size())));
    for (int b = 0; b < offsets.size(); ++b)
        QCOMPARE(offsets.at(b), qint64(b) * stride);

    m_folder.nginx.ClearAccessLog();
    auto second = std::make_shared<Log>();
    QVERIFY(RunToTheEnd(new FileTransferThread(MakeFile("data.bin"), QSharedPointer<IIODevice>(new HttpFileDevice(base)),
                                               localDevice, new RecordingListener(second), block),
                        ZuIThread::MakeForceEndFlag(), *second));
    QCOMPARE(second->Failed(), 0);
    QCOMPARE(second->Finished(), 1);
    offsets = getOffsets();
    QVERIFY(!offsets.isEmpty());
    QCOMPARE(*std::min_element(offsets.cbegin(), offsets.cend()), written);
    QCOMPARE(Sha256(ReadAll(local + QStringLiteral("/data.bin"))), Sha256(content));
}

void TestTransferWindow::faultsInTheWindowEndAsWithOneBlock_data()
{
    QTest::addColumn<Fault>("fault");

    using Bytes = std::vector<std::uint8_t>;
    auto part = [](const QByteArray &content, std::int64_t from, std::int64_t length) {
        const QByteArray bytes = content.mid(int(from), int(length));
        return Bytes(bytes.cbegin(), bytes.cend());
    };
    QTest::newRow("answered out of turn") << Fault([part](const QByteArray &c, std::int64_t offset, std::int64_t length, bool) {
        return std::make_shared<Buffer>(ResultOk, c.size(), offset + length, "v", part(c, offset + length, length));
    });
    QTest::newRow("failed read") << Fault([](const QByteArray &, std::int64_t offset, std::int64_t, bool) {
        return std::make_shared<Buffer>(ResultFail, 0, offset, "", Bytes());
    });
    QTest::newRow("read throws") << Fault([](const QByteArray &, std::int64_t, std::int64_t, bool) -> std::shared_ptr<Buffer> {
        throw std::runtime_error("broken");
    });
    QTest::newRow("short block") << Fault([part](const QByteArray &c, std::int64_t offset, std::int64_t length, bool) {
        return std::make_shared<Buffer>(ResultOk, c.size(), offset, "v", part(c, offset, length / 2));
    });
    QTest::newRow("empty block once") << Fault([part](const QByteArray &c, std::int64_t offset, std::int64_t length, bool firstTime) {
        return std::make_shared<Buffer>(ResultOk, c.size(), offset, "v", firstTime ? Bytes() : part(c, offset, length));
    });
    QTest::newRow("check text changes") << Fault([part](const QByteArray &c, std::int64_t offset, std::int64_t length, bool) {
        return std::make_shared<Buffer>(ResultOk, c.size(), offset, "w", part(c, offset, length));
    });
}

void TestTransferWindow::faultsInTheWindowEndAsWithOneBlock()
{
    QFETCH(Fault, fault);

    // Twenty blocks; the read of block 8 goes wrong, while the window holds the blocks after it.
    const QByteArray content = RandomBytes(int(IceBlock) * 20 + 99, 33);
    const std::int64_t faultAt = 8 * IceBlock;
    // Each source keeps the furthest offset it was asked for. The source behind the server
    // answers block 8 only once a block after it was asked for, so the window holds it.
    auto makeSource = [&content, fault, faultAt](std::shared_ptr<std::atomic<qint64>> furthest, bool awaitReadAhead) {
        auto answered = std::make_shared<std::atomic<bool>>(false);
        return new ScriptedDevice([content, fault, faultAt, answered, furthest, awaitReadAhead](std::int64_t offset, std::int64_t length) {
            qint64 seen = furthest->load();
            while (offset > seen && !furthest->compare_exchange_weak(seen, offset)) {
            }
            if (offset == faultAt && !answered->load() && awaitReadAhead) {
                const QDeadlineTimer deadline(20000);
                while (furthest->load() <= faultAt && !deadline.hasExpired())
                    QThread::msleep(1);
            }
            if (offset == faultAt)
                return fault(content, offset, length, !answered->exchange(true));
            using Bytes = std::vector<std::uint8_t>;
            const QByteArray bytes = content.mid(int(offset), int(length));
            return std::make_shared<Buffer>(ResultOk, content.size(), offset, "v", Bytes(bytes.cbegin(), bytes.cend()));
        });
    };
    auto outcome = [](const QString &folder, const Log &log) {
        return Outcome{log.Reports(), ReadAll(folder + QStringLiteral("/data.bin")),
                       QFileInfo(folder + QStringLiteral("/data.bin.zuupload")).size()};
    };

    // The one-block copy: the same source, read on the transfer's thread.
    const QString oneFolder = localFolder(QStringLiteral("one"));
    auto one = std::make_shared<Log>();
    auto oneFurthest = std::make_shared<std::atomic<qint64>>(0);
    auto *oneThread = new FileTransferThread(MakeFile("data.bin"), QSharedPointer<IIODevice>(makeSource(oneFurthest, false)),
                                             QSharedPointer<IIODevice>(new DiskFileDevice(oneFolder)),
                                             new RecordingListener(one), IceBlock);
    oneThread->SetStallLimit(3, 10);
    QVERIFY(RunToTheEnd(oneThread, ZuIThread::MakeForceEndFlag(), *one));

    // The same source behind an Ice file server, read with blocks in flight.
    FileServerAddress address;
    auto windowFurthest = std::make_shared<std::atomic<qint64>>(0);
    const std::unique_ptr<IFileSever> server = fttest::StartIceServer([&] { return makeSource(windowFurthest, true); }, &address, 12);
    QVERIFY2(server, ZuFileTransfer::message.c_str());
    const QString windowFolder = localFolder(QStringLiteral("window"));
    auto windowed = std::make_shared<Log>();
    auto *windowThread = new FileDownloadThread(QSharedPointer<IIODevice>(new DiskFileDevice(windowFolder)),
                                                MakeFile("data.bin"), address, new RecordingListener(windowed));
    windowThread->SetStallLimit(3, 10);
    QVERIFY(RunToTheEnd(windowThread, ZuIThread::MakeForceEndFlag(), *windowed));

    const Outcome expected = outcome(oneFolder, *one);
    const Outcome got = outcome(windowFolder, *windowed);
    QCOMPARE(got.ReportTexts(), expected.ReportTexts());
    QCOMPARE(got.stored, expected.stored);
    QCOMPARE(Sha256(got.target), Sha256(expected.target));
    // A copy that failed left the old target whole; one that finished holds the content.
    QVERIFY(got.target == OldTarget || got.target == content);
    QCOMPARE(got.target == content, expected.reports.last().finished);
    // Where the copy failed at block 8, blocks after it had been read ahead and were dropped.
    if (expected.reports.last().failed) {
        QCOMPARE(oneFurthest->load(), qint64(faultAt));
        QVERIFY(windowFurthest->load() > faultAt);
    }
}

void TestTransferWindow::firstBlockIsTimedFromItsConnection_data()
{
    QTest::addColumn<bool>("reportsConnection");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");

    // The connection takes longer than a tenth of the time-out: timed from the start, the first
    // block looks like a link on which not even two blocks fit; timed from its connection, it is
    // the link's own round trip.
    QTest::newRow("source tells when its connection was up") << true << ReadWindow::MinHeldBlocks << 1000;
    QTest::newRow("source does not tell") << false << 1 << 1 + ReadWindow::GrowthPerBlock;
}

void TestTransferWindow::firstBlockIsTimedFromItsConnection()
{
    QFETCH(bool, reportsConnection);
    QFETCH(int, least);
    QFETCH(int, most);

    const int block = 1000;
    const QByteArray content = RandomBytes(block * 60 + 7, 61);
    // The first answer waits for least reads asked for where the window is to be large, and for
    // more than most (or the end of the asking) where it is to stay small.
    auto *source = new ConnectingSource(content, ThreadData::ClientTimeoutMs / 10 + 100, reportsConnection,
                                        reportsConnection ? least : most + 1);
    const QSharedPointer<IIODevice> keep(source);
    const QString folder = localFolder(QStringLiteral("copy"));
    auto log = std::make_shared<Log>();
    auto *thread = new FileTransferThread(MakeFile("data.bin"), keep, QSharedPointer<IIODevice>(new DiskFileDevice(folder)),
                                          new RecordingListener(log), block);
    QVERIFY(RunToTheEnd(thread, ZuIThread::MakeForceEndFlag(), *log));
    QVERIFY(log->Reports().last().finished);
    QCOMPARE(ReadAll(folder + QStringLiteral("/data.bin")), content);
    QVERIFY2(source->FirstWindow() >= least && source->FirstWindow() <= most,
             qPrintable(QString::number(source->FirstWindow())));
}

void TestTransferWindow::httpServersThatCloseConnections_data()
{
    QTest::addColumn<QString>("server");

    // Every answer says "Connection: close": one request per connection.
    QTest::newRow("closes after every answer") << QStringLiteral("fault server");
    // Keeps a connection for five requests: the requests pipelined behind the fifth are dropped
    // unanswered when it closes, and go out again on another connection.
    QTest::newRow("closes after five requests") << QStringLiteral("nginx");
}

void TestTransferWindow::httpServersThatCloseConnections()
{
    QFETCH(QString, server);

    // Blocks of 1000 bytes (1001 on the wire), enough for the window to grow well past one.
    const int block = 1000;
    const QByteArray content = RandomBytes((block + 1) * 150 + 7, 34);
    std::unique_ptr<FaultHttpServer> faultServer;
    zutest::ZuTestNginx nginx;
    QString base;
    if (server == QLatin1String("nginx")) {
        QVERIFY(WriteAll(m_folder.dir.filePath(QStringLiteral("closing/data.bin")), content));
        QString error;
        QVERIFY2(nginx.Start(m_folder.dir.filePath(QStringLiteral("closing")), QStringLiteral("keepalive_requests 5;"), &error),
                 qPrintable(error));
        base = nginx.BaseUrl();
    } else {
        faultServer = std::make_unique<FaultHttpServer>(content, FaultHttpServer::None);
        base = faultServer->BaseUrl();
    }
    const QString local = localFolder(QStringLiteral("local"));
    auto log = std::make_shared<Log>();
    QVERIFY(RunToTheEnd(new FileTransferThread(MakeFile("data.bin"), QSharedPointer<IIODevice>(new HttpFileDevice(base)),
                                               QSharedPointer<IIODevice>(new DiskFileDevice(local)),
                                               new RecordingListener(log), block),
                        ZuIThread::MakeForceEndFlag(), *log));
    QCOMPARE(log->Failed(), 0);
    QCOMPARE(log->Finished(), 1);
    QCOMPARE(Sha256(ReadAll(local + QStringLiteral("/data.bin"))), Sha256(content));
    // Each block's range was answered: none was lost. A request that went out on a connection the
    // server was closing may have been answered there and asked again elsewhere, so the nginx row
    // may answer some twice; one request at a time on each connection answers each once.
    QStringList ranges;
    if (server == QLatin1String("nginx")) {
        const QRegularExpression get(QStringLiteral("^GET /data.bin \"(bytes=\\d+-\\d+)\" .* 206 "));
        for (const QString &line : nginx.AccessLog()) {
            const QRegularExpressionMatch match = get.match(line);
            if (match.hasMatch())
                ranges.append(match.captured(1));
        }
    } else {
        for (const QString &request : faultServer->Requests()) {
            if (request.startsWith(QLatin1String("GET ")))
                ranges.append(request.mid(4));
        }
    }
    const int answered = ranges.size();
    ranges.removeDuplicates();
    QCOMPARE(ranges.size(), 151);
    if (server == QLatin1String("nginx"))
        QVERIFY2(answered <= 2 * 151, qPrintable(QString::number(answered)));
    else
        QCOMPARE(answered, 151);
}

QTEST_GUILESS_MAIN(TestTransferWindow)
#include "tst_transferwindow.moc"
