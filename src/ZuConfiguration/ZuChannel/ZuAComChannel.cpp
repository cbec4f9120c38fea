#include "ZuAComChannel.h"

#include "SerialComBridge.h"
#include "ZuBytePackage.h"
#include "ZuComIOException.h"
#include "ZuComTimeoutException.h"
#include "ZuIO/ZuIIO.h"
#include "ZuWorkSite/ZuIDevice.h"
#include "ZuWorkSite/ZuIWorkSite.h"

#include <QSerialPort>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#endif

namespace zuconfiguration {

namespace {

const QString kLine = QStringLiteral("串口");

QSerialPort::FlowControl flowControlOf(int setting)
{
    switch (setting) {
    case ComPortSettings::HardwareFlowControl: return QSerialPort::HardwareControl;
    case ComPortSettings::SoftwareFlowControl: return QSerialPort::SoftwareControl;
    default: return QSerialPort::NoFlowControl;
    }
}

// The IO's accept script run as a check on bytes that may be no reply at all (what came after a
// reply, a reply cut short): it sets no value and starts no IO, and whatever fails in it means
// the bytes hold no reply.
bool takenOnTrial(ZuIIO &io, const QByteArray &bytes)
{
    try {
        return io.AcceptResultPackage(ZuBytePackage(bytes), true);
    } catch (...) {
        return false;
    }
}

} // namespace

ZuAComChannel::ZuAComChannel()
    : m_bridge(new SerialComBridge)
{
    m_clock.start();
}

ZuAComChannel::ZuAComChannel(const ZuIWorkSite *workSite)
    : ZuAReadWriteChannel(workSite)
    , m_bridge(new SerialComBridge)
{
    m_clock.start();
}

qint64 ZuAComChannel::Now() const
{
    return m_clock.elapsed();
}

ZuAComChannel::~ZuAComChannel()
{
    EndAndFinish();
}

void ZuAComChannel::LoopFields(FieldsLooper &looper) const
{
    LoopChannelFields(looper) && m_settings.LoopFields(looper);
}

bool ZuAComChannel::FromXml(const QDomElement &element)
{
    ZuMutexLocker locker(GetMutex());
    const bool read = ZuAReadWriteChannel::FromXml(element);
    m_settings.DefaultAbsent(element);
    return read;
}

ComPortSettings ZuAComChannel::GetSettings() const
{
    ZuMutexLocker locker(GetMutex());
    return m_settings;
}

void ZuAComChannel::SetSettings(const ComPortSettings &settings)
{
    ZuMutexLocker locker(GetMutex());
    m_settings = settings;
}

void ZuAComChannel::SetComBridge(const QSharedPointer<IComBridge> &bridge)
{
    ZuMutexLocker locker(GetMutex());
    m_bridge = bridge ? bridge : QSharedPointer<IComBridge>(new SerialComBridge);
}

void ZuAComChannel::run()
{
    ZuAReadWriteChannel::run();
    ClosePort();
}

bool ZuAComChannel::WeakSleep() const
{
    return m_initialised && ZuAReadWriteChannel::WeakSleep();
}

void ZuAComChannel::RunLoop()
{
    if (!m_initialised) {
        // A pushed task wakes the pause; the line is still set up at most once a second.
        while (m_lastSetUp.isValid() && m_lastSetUp.elapsed() < SetUpIntervalMs) {
            _Sleep(SetUpIntervalMs - m_lastSetUp.elapsed(), [] { return false; });
            if (_IsEnd())
                return;
        }
        // The pause counts from the end of the last attempt, so that two attempts are a second
        // apart however long opening the port took.
        try {
            Init();
        } catch (...) {
            m_lastSetUp.start();
            ReportFailure(kLine, ZuFailureFilter::TextOfCurrent());
            return;
        }
        m_lastSetUp.start();
        m_initialised = true;
        Failures().Cleared(kLine);
    }
    ZuAReadWriteChannel::RunLoop();
}

void ZuAComChannel::Init()
{
    ClosePort();
    ComPortSettings settings;
    QSharedPointer<IComBridge> bridge;
    {
        ZuMutexLocker locker(GetMutex());
        settings = m_settings;
        bridge = m_bridge;
    }

    auto port = std::make_unique<QSerialPort>();
    port->setPortName(settings.portName);
    port->setFlowControl(flowControlOf(settings.flowControl));
    port->setReadBufferSize(MaxReceivedBytes);
    // No event loop runs here: the port signals while it is polled, on this thread.
    connect(port.get(), &QSerialPort::readyRead, this, &ZuAComChannel::ReadyToReadCom, Qt::DirectConnection);
    connect(
        port.get(), &QSerialPort::errorOccurred, this,
        [this](QSerialPort::SerialPortError error) {
            if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError && m_portError == 0)
                m_portError = int(error);
        },
        Qt::DirectConnection);

    bridge->CloseCom(*port);
    if (!bridge->SetCom(*port, ComBridgeLoader::Convert(settings)))
        throw ZuComIOException(QStringLiteral("串口初始化失败！"));
    m_portError = 0;
    if (!port->open(QIODevice::ReadWrite))
        throw ZuComIOException(QStringLiteral("打开串口失败！错误码：") + QString::number(int(port->error())));
    m_portError = 0;
    m_port = std::move(port);
    m_lastByteAt = Now();
    m_requestSent = false;
    m_line.SetUp(ComBridgeLoader::Convert(settings));
    ZuMutexLocker locker(m_receivedMutex);
    m_received.clear();
    m_overflow = false;
}

void ZuAComChannel::ClosePort()
{
    m_initialised = false;
    if (!m_port)
        return;
    m_port->disconnect(this);
    m_port->close();
    m_port.reset();
}

void ZuAComChannel::ThrowIfPortFailed()
{
    if (m_port && m_portError == 0)
        return;
    const int error = m_portError ? m_portError : int(QSerialPort::NotOpenError);
    ClosePort();
    throw ZuComIOException(QStringLiteral("串口错误！错误码：") + QString::number(error));
}

void ZuAComChannel::ReadyToReadCom()
{
    if (!m_port)
        return;
    const QByteArray bytes = m_port->readAll();
    if (!bytes.isEmpty())
        m_lastByteAt = Now();
    ZuMutexLocker locker(m_receivedMutex);
    const int room = MaxReceivedBytes - m_received.size();
    if (bytes.size() > room) {
        m_received.append(bytes.constData(), qMax(room, 0));
        m_overflow = true;
    } else {
        m_received.append(bytes);
    }
}

QByteArray ZuAComChannel::PickData()
{
    ZuMutexLocker locker(m_receivedMutex);
    if (m_overflow) {
        m_overflow = false;
        m_received.clear();
        throw ZuComIOException(QStringLiteral("接收数据过长"));
    }
    QByteArray bytes;
    bytes.swap(m_received);
    return bytes;
}

void ZuAComChannel::PollPort(int ms)
{
    ThrowIfPortFailed();
    m_pickedLate = !NothingWaits();
    if (!m_pickedLate)
        m_nothingWaitedAt = Now();
    m_port->waitForReadyRead(ms);
    ThrowIfPortFailed();
}

bool ZuAComChannel::NothingWaits()
{
    {
        ZuMutexLocker locker(m_receivedMutex);
        if (!m_received.isEmpty())
            return false;
    }
    if (m_port->bytesAvailable() > 0)
        return false;
#ifdef Q_OS_UNIX
    int queued = 0;
    return ::ioctl(int(m_port->handle()), FIONREAD, &queued) == 0 && queued == 0;
#else
    return true;
#endif
}

int ZuAComChannel::DropPending()
{
    qint64 dropped = 0;
    if (m_port) {
        dropped = m_port->bytesAvailable();
        m_port->clear(QSerialPort::Input);
        m_port->readAll();
    }
    m_nothingWaitedAt = Now();
    ZuMutexLocker locker(m_receivedMutex);
    dropped += m_overflow ? MaxReceivedBytes : m_received.size();
    m_received.clear();
    m_overflow = false;
    return int(qMin<qint64>(dropped, MaxReceivedBytes));
}

bool ZuAComChannel::DropUntilQuiet(long limitMs)
{
    const qint64 start = Now();
    ThrowIfPortFailed();
    // Nothing is read between steps: bytes that wait now came outside a reply. Flushing alone
    // would hide them.
    m_port->waitForReadyRead(0);
    const int dropped = DropPending();
    if (dropped > 0) {
        m_line.Stray(dropped);
        m_line.DroppedBeforeRequest();
    }
    // A read that failed leaves its settle time to wait besides the write's own.
    const qint64 limit = limitMs + m_line.SettleMs();
    // When nothing waits, the line has been quiet since the last byte taken; bytes that wait may
    // have come just now.
    qint64 quietSince = dropped > 0 ? start : m_line.QuietSince(m_lastByteAt);
    for (;;) {
        const qint64 now = Now();
        const bool pastLimit = now - start >= limit;
        const qint64 left = m_line.QuietBeforeRequestMs(pastLimit) - (now - quietSince);
        if (left <= 0)
            return true;
        if (_IsEnd())
            return false;
        ThrowIfPortFailed();
        // The kernel's queue is flushed at every turn: a flood costs no copying. Past the limit
        // the line has only the short quiet left to show.
        const qint64 wait = pastLimit ? left : qMin<qint64>(left, limit - (now - start));
        const bool came = m_port->waitForReadyRead(int(wait));
        const int more = DropPending();
        if (more > 0 || came) {
            m_line.Stray(more);
            m_line.DroppedBeforeRequest();
            if (pastLimit)
                return false;
            quietSince = Now();
        }
    }
}

int ZuAComChannel::ReplyLength(ZuIIO &io, const ZuIdentify &ioId, const QByteArray &bytes, int from) const
{
    const auto takes = [&io, &bytes](int length) { return takenOnTrial(io, bytes.left(length)); };
    int longest = bytes.size();
    if (longest <= qMax(from, m_replies.ShortestLength(ioId)) || !takes(longest - 1))
        return longest;
    // A script that takes a reply takes it with more after it: the shortest part it takes.
    int shortest = from;
    --longest;
    while (shortest < longest) {
        const int middle = shortest + (longest - shortest) / 2;
        if (takes(middle))
            longest = middle;
        else
            shortest = middle + 1;
    }
    return longest;
}

void ZuAComChannel::WatchForSecondReply(ZuIIO &io, const ZuIdentify &ioId, qint64 answerMs, char lead,
                                        QByteArray after, long limitMs)
{
    const qint64 gapMs = m_line.ReplyGap();
    const qint64 watchMs = m_line.WatchUntilMs(answerMs, m_replies.UsualAnswerMs(ioId), limitMs);
    // A second reply starts with a chunk of its own, or where a byte it may start with is: the
    // byte the first one started with (after a line end in the same chunk, say). It may come in a
    // few chunks: the latest places it may start at are looked at again as bytes come.
    QList<int> starts;
    const auto addStarts = [&after, &starts, lead](int from) {
        for (int at = from; at < after.size(); ++at) {
            if (at == from || after.at(at) == lead)
                starts.append(at);
        }
        if (starts.size() > SecondReplyStarts)
            starts.erase(starts.begin(), starts.end() - SecondReplyStarts);
    };
    const auto holdsReply = [&io, &after, &starts] {
        for (const int start : starts) {
            if (takenOnTrial(io, after.mid(start)))
                return true;
        }
        return false;
    };
    addStarts(0);
    for (;;) {
        if (holdsReply()) {
            m_line.SecondReply();
            throw ZuComIOException(QStringLiteral("收到多个应答，无法确定本次请求的应答"));
        }
        QByteArray bytes;
        while (bytes.isEmpty()) {
            const qint64 since = Now() - m_requestAt;
            const qint64 sinceByte = Now() - m_lastByteAt;
            if ((since >= watchMs && sinceByte >= gapMs) || since >= limitMs || _IsEnd())
                return;
            PollPort(int(qBound<qint64>(1, qMax(watchMs - since, gapMs - sinceByte), PollMs)));
            bytes = PickData();
        }
        m_line.Stray(bytes.size());
        if (after.size() + bytes.size() > MaxReceivedBytes)
            throw ZuComIOException(QStringLiteral("接收数据过长"));
        after.append(bytes);
        addStarts(after.size() - bytes.size());
    }
}

QSharedPointer<ZuIPackage> ZuAComChannel::Read(const ZuIdentify &ioId)
{
    ZuIWorkSite *workSite = GetWorkSite();
    const QSharedPointer<ZuIIO> io = workSite ? workSite->FindIO(ioId) : QSharedPointer<ZuIIO>();
    if (!io)
        throw ZuComIOException(QStringLiteral("IO丢失"));
    if (!io->IsAcceptResult())
        throw ZuComIOException(QStringLiteral("IO类型不匹配"));
    const ZuIDevice *device = io->GetDevice();
    const long limit = device ? device->GetTimeout() : 0;
    const qint64 start = Now();
    // A read of its own (no request before it) counts from now.
    if (!m_requestSent)
        m_requestAt = start;
    m_requestSent = false;

    QSharedPointer<ZuIPackage> package(new ZuBytePackage);
    ZuLineState::Arrival arrival;
    qint64 lastPieceAt = 0;
    try {
        for (;;) {
            if (_IsEnd())
                return QSharedPointer<ZuIPackage>();
            PollPort(PollMs);
            const QByteArray bytes = PickData();
            if (package->Size() + bytes.size() > MaxReceivedBytes)
                throw ZuComIOException(QStringLiteral("接收数据过长"));
            if (!bytes.isEmpty()) {
                const qint64 pieceAt = Now();
                if (package->Size() > 0) {
                    arrival.inPieces = true;
                    arrival.atLineSpeed = arrival.atLineSpeed && m_line.AtLineSpeed(pieceAt - lastPieceAt, bytes.size());
                }
                lastPieceAt = pieceAt;
                package->AppendByteArray(bytes);
                if (io->AcceptResultPackage(*package, true)) {
                    const qint64 answerMs = pieceAt - m_requestAt;
                    // Bytes that waited when the poll began (this thread was off the processor
                    // a while) came at any time since the line was last seen with none.
                    arrival.earliestAnswerMs =
                        m_pickedLate ? qBound<qint64>(0, m_nothingWaitedAt - m_requestAt, answerMs) : answerMs;
                    arrival.usualAnswerMs = m_replies.UsualAnswerMs(ioId);
                    // The reply a read that heard nothing still owed comes first, and sooner than
                    // this request's own would: it is dropped, and the read waits on.
                    if (m_line.TakeOwedReply(arrival)) {
                        m_line.Stray(package->Size());
                        package.reset(new ZuBytePackage);
                        arrival = ZuLineState::Arrival();
                        continue;
                    }
                    arrival.usuallyInPieces = m_replies.UsuallyInPieces(ioId);
                    const QByteArray received = package->ToByteArray();
                    const int length = ReplyLength(*io, ioId, received, received.size() - bytes.size() + 1);
                    const QByteArray after = received.mid(length);
                    if (!after.isEmpty())
                        m_line.Stray(after.size());
                    if (m_line.InDoubt(arrival))
                        WatchForSecondReply(*io, ioId, answerMs, received.at(0), after, limit);
                    if (_IsEnd())
                        return QSharedPointer<ZuIPackage>();
                    m_line.ReplyStood(Now());
                    m_replies.Note(ioId, answerMs, length, arrival.inPieces);
                    return package;
                }
            }
            if (Now() - start > limit)
                throw ZuComTimeoutException(QStringLiteral("读取Com超时"));
        }
    } catch (...) {
        // Bytes that made no reply may have been a device's stray bytes taken for the start of
        // one; and whatever the read failed on, its reply may still be on its way.
        if (m_lastByteAt >= start)
            m_line.Stray(package->Size());
        m_line.ReadFailed(Now(), m_replies.UsualAnswerMs(ioId), limit, package->Size() == 0);
        throw;
    }
}

bool ZuAComChannel::Write(const QSharedPointer<ZuIPackage> &package) const
{
    if (!package || package->Size() == 0)
        return false;
    // Writing changes the line's state (what waits is dropped, a failed port closed).
    return const_cast<ZuAComChannel *>(this)->WriteBytes(package->ToByteArray());
}

bool ZuAComChannel::WriteBytes(const QByteArray &bytes)
{
    if (!m_port)
        return false;
    const ComPortSettings settings = GetSettings();
    const long timeout = settings.WriteTimeout();
    // What arrives now cannot be the reply to this request: a reply held back from an earlier one
    // would be taken for it.
    if (!DropUntilQuiet(timeout)) {
        ThrowIfPortFailed();
        if (_IsEnd())
            return false;
        throw ZuComIOException(QStringLiteral("串口持续收到数据，无法发送"));
    }
    QElapsedTimer timer;
    timer.start();
    bool sent = m_port->write(bytes) == bytes.size();
    while (sent && m_port->bytesToWrite() > 0 && m_portError == 0) {
        const long remaining = timeout - timer.elapsed();
        if (remaining <= 0 || !m_port->waitForBytesWritten(int(remaining)))
            sent = false;
    }
    ThrowIfPortFailed();
    if (!sent || m_port->bytesToWrite() > 0) {
        m_port->clear(QSerialPort::Output);
        return false;
    }
    // A reply counts from here; what came outside one before belongs to the last request.
    m_requestAt = Now();
    m_requestSent = true;
    m_line.RequestSent();
    return true;
}

} // namespace zuconfiguration
