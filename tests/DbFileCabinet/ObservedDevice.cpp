/*
 * Wraps another device and passes calls through to it, writing begin, remove, write and read calls
 * into a shared Log. Reads and writes also create a Block, which counts them in flight and may
 * delay or hold them before they are noted. The test keeps its own pointer to the Log and steers
 * it from another thread while the server uses the device. Two mutexes divide the work: lock
 * guards the call list and holdLock the holding of blocks.
 */
#include "ObservedDevice.h"

#include <QDeadlineTimer>
#include <QThread>

class ObservedDevice::Block
{
public:
    explicit Block(Log &log)
        : m_log(log)
    {
        // Counted before the pause and the hold, so waiting blocks are in flight too and overlap
        // becomes visible in mostInFlight.
        const int now = ++m_log.inFlight;
        int most = m_log.mostInFlight;
        // A failed exchange reloads most, so the loop ends once this count is stored or a higher
        // one is there: with now 3 and another thread just storing 4, most becomes 4 and the loop
        // stops.
        while (now > most && !m_log.mostInFlight.compare_exchange_weak(most, now)) {
        }
        if (m_log.pauseMs > 0)
            QThread::msleep(ulong(m_log.pauseMs.load()));
        // Reads and writes share this numbering, and Clear does not restart it, so HoldFrom must
        // allow for blocks that came earlier.
        const int index = m_log.blocks++;
        // One deadline covers the whole wait, so repeated wakeups cannot extend it. Once it
        // passes, the block goes on as if released.
        const QDeadlineTimer limit(60000);
        QMutexLocker locker(&m_log.holdLock);
        while (m_log.Holds(index) && m_log.released.wait(&m_log.holdLock, limit)) {
        }
    }
    ~Block() { --m_log.inFlight; }

private:
    Log &m_log;
};

QStringList ObservedDevice::Log::Calls() const
{
    QMutexLocker locker(&lock);
    return calls;
}

QList<qint64> ObservedDevice::Log::Offsets(const QString &kind) const
{
    QMutexLocker locker(&lock);
    QList<qint64> offsets;
    for (const QString &call : calls) {
        // "write K 4096 100" splits so that part 0 is the kind and part 2 the offset, 4096. This
        // relies on keys without spaces.
        const QStringList parts = call.split(QLatin1Char(' '));
        if (parts.value(0) == kind)
            offsets.append(parts.value(2).toLongLong());
    }
    return offsets;
}

int ObservedDevice::Log::Count(const QString &prefix) const
{
    QMutexLocker locker(&lock);
    int count = 0;
    for (const QString &call : calls)
        count += call.startsWith(prefix) ? 1 : 0;
    return count;
}

void ObservedDevice::Log::Clear()
{
    QMutexLocker locker(&lock);
    calls.clear();
    // The blocks counter, the blocks in flight and any hold are left as they are.
    mostInFlight = 0;
}

void ObservedDevice::Log::HoldFrom(int first)
{
    QMutexLocker locker(&holdLock);
    holdFrom = first;
}

void ObservedDevice::Log::Release()
{
    QMutexLocker locker(&holdLock);
    // Changed under holdLock before waking, so a block cannot test the old value and then miss the
    // wakeup.
    holdFrom = -1;
    released.wakeAll();
}

bool ObservedDevice::Log::Holds(int index) const
{
    return holdFrom >= 0 && index >= holdFrom;
}

ObservedDevice::ObservedDevice(std::unique_ptr<zuft::IIODevice> inner, std::shared_ptr<Log> log)
    : m_inner(std::move(inner))
    , m_log(std::move(log))
{
}

ObservedDevice::~ObservedDevice() = default;

void ObservedDevice::Note(const QString &line)
{
    QMutexLocker locker(&m_log->lock);
    m_log->calls.append(line);
}

bool ObservedDevice::BeginWrite(const std::shared_ptr<zuft::File> &file)
{
    Note(QStringLiteral("begin ") + QString::fromStdString(file->key));
    return m_inner->BeginWrite(file);
}

bool ObservedDevice::RemoveWrite(const std::shared_ptr<zuft::File> &file)
{
    Note(QStringLiteral("remove ") + QString::fromStdString(file->key));
    return m_inner->RemoveWrite(file);
}

zuft::Result ObservedDevice::Write(const std::shared_ptr<zuft::Package> &package)
{
    // Made before the note, so a held write does not show in calls until it is let go. It lasts
    // until the inner write has returned.
    Block block(*m_log);
    Note(QStringLiteral("write %1 %2 %3")
             .arg(QString::fromStdString(package->file.key))
             .arg(package->offset)
             .arg(package->data.size()));
    return m_inner->Write(package);
}

bool ObservedDevice::IsBeginWrite(const std::shared_ptr<zuft::File> &file)
{
    // This query and the next are passed on without a note, so they do not disturb the recorded
    // order.
    return m_inner->IsBeginWrite(file);
}

std::int64_t ObservedDevice::GetWritedSize(const std::shared_ptr<zuft::File> &file)
{
    return m_inner->GetWritedSize(file);
}

std::shared_ptr<zuft::Buffer> ObservedDevice::Read(std::int64_t offset, std::int64_t length,
                                                   const std::shared_ptr<zuft::File> &file)
{
    Block block(*m_log);
    Note(QStringLiteral("read %1 %2").arg(QString::fromStdString(file->key)).arg(offset));
    // The read was already noted and counted; the inner device is not asked, and the caller gets a
    // failed buffer with no data.
    if (m_log->refuseReads)
        return std::make_shared<zuft::Buffer>(zuft::ResultFail, 0, offset, std::string(), std::vector<std::uint8_t>());
    return m_inner->Read(offset, length, file);
}
