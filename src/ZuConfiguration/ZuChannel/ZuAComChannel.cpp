#include "ZuAComChannel.h"

#include "SerialComBridge.h"
#include "ZuBytePackage.h"
#include "ZuComIOException.h"
#include "ZuComTimeoutException.h"
#include "ZuIO/ZuIIO.h"
#include "ZuWorkSite/ZuIDevice.h"
#include "ZuWorkSite/ZuIWorkSite.h"

#include <QSerialPort>

#include <cmath>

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

// Milliseconds one character takes on the line: start bit, data, parity and stop bits.
double characterMsAt(const ComBridgeArguments &line)
{
    const int bits = 1 + line.dataBits + (line.parity == 'N' ? 0 : 1) + line.stopBits;
    return bits * 1000.0 / line.baudRate;
}

} // namespace

ZuAComChannel::ZuAComChannel()
    : m_bridge(new SerialComBridge)
{
}

ZuAComChannel::ZuAComChannel(const ZuIWorkSite *workSite)
    : ZuAReadWriteChannel(workSite)
    , m_bridge(new SerialComBridge)
{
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
    m_lastByte.start();
    m_requestSent = false;
    m_straysSinceRequest = 0;
    m_talkingRequestsLeft = 0;
    // Whatever the device sent before is still on its way: the first requests wait for quiet.
    m_quietRequestsLeft = QuietRequestsAfterSetUp;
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
        m_lastByte.start();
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
    m_port->waitForReadyRead(ms);
    ThrowIfPortFailed();
}

int ZuAComChannel::DropPending()
{
    qint64 dropped = 0;
    if (m_port) {
        dropped = m_port->bytesAvailable();
        m_port->clear(QSerialPort::Input);
        m_port->readAll();
    }
    ZuMutexLocker locker(m_receivedMutex);
    dropped += m_overflow ? MaxReceivedBytes : m_received.size();
    m_received.clear();
    m_overflow = false;
    return int(qMin<qint64>(dropped, MaxReceivedBytes));
}

void ZuAComChannel::NoteStray(int bytes)
{
    m_quietRequestsLeft = QuietRequestsAfterStray;
    m_straysSinceRequest = qMin(m_straysSinceRequest + qMax(bytes, 1), int(MaxReceivedBytes));
}

bool ZuAComChannel::DropUntilQuiet(long limitMs, const ComBridgeArguments &line)
{
    QElapsedTimer waited;
    waited.start();
    ThrowIfPortFailed();
    // Nothing is read between steps: bytes that wait now came outside a reply. Flushing alone
    // would hide them.
    m_port->waitForReadyRead(0);
    const int dropped = DropPending();
    if (dropped > 0)
        NoteStray(dropped);
    if (m_straysSinceRequest == 0 && m_quietRequestsLeft == 0)
        return true;

    const double characterMs = characterMsAt(line);
    const long quietMs = qMax<long>(QuietMs, long(std::ceil(3 * characterMs)));
    // When nothing waits, the line has been quiet since the last byte taken; bytes that wait may
    // have come just now.
    qint64 quietSince = dropped > 0 ? 0 : -m_lastByte.elapsed();
    for (;;) {
        const qint64 now = waited.elapsed();
        const bool pastLimit = now >= limitMs;
        // More bytes outside a reply since the last request than fit in the quiet on the line, or
        // any on a line that gave a second reply lately, are a device talking, given longer, up to
        // the limit: a line quiet by then is not refused.
        const bool talking = m_straysSinceRequest * characterMs > quietMs
            || (m_straysSinceRequest > 0 && m_talkingRequestsLeft > 0);
        const qint64 needed = talking && !pastLimit ? qMax<long>(quietMs, QuietAfterTalkMs) : quietMs;
        const qint64 left = needed - (now - quietSince);
        if (left <= 0) {
            if (m_straysSinceRequest == 0)
                --m_quietRequestsLeft;
            m_talkingRequestsLeft = qMax(m_talkingRequestsLeft - 1, 0);
            return true;
        }
        if (_IsEnd())
            return false;
        ThrowIfPortFailed();
        // The kernel's queue is flushed at every turn: a flood costs no copying. Past the limit
        // the line has only the quiet left to show.
        const qint64 wait = pastLimit ? left : qMin<qint64>(left, limitMs - now);
        const bool came = m_port->waitForReadyRead(int(wait));
        const int more = DropPending();
        if (more > 0 || came) {
            NoteStray(more);
            if (pastLimit)
                return false;
            quietSince = waited.elapsed();
        }
    }
}

int ZuAComChannel::ReplyLength(ZuIIO &io, const ZuIdentify &ioId, const QByteArray &bytes, int from) const
{
    const auto takes = [&io, &bytes](int length) {
        return io.AcceptResultPackage(ZuBytePackage(bytes.left(length)), true);
    };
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

void ZuAComChannel::WatchForSecondReply(ZuIIO &io, const ZuIdentify &ioId, qint64 answerMs, QByteArray after,
                                        long limitMs)
{
    const double characterMs = characterMsAt(ComBridgeLoader::Convert(GetSettings()));
    const long gapMs = qMax<long>(ReplyGapMs, long(std::ceil(3 * characterMs)));
    // The device may have sent the first reply before it took the request up: its own comes its
    // usual answer time after that at the latest, handed on up to an adapter interval late. (The
    // line's first reply followed a quiet line: the quiet alone.)
    const qint64 usualMs = qMax<qint64>(m_replies.UsualAnswerMs(ioId), 0);
    const qint64 watchMs = qMin<qint64>(answerMs + usualMs + QuietMs, limitMs);
    // A second reply starts with a chunk of its own, or right after the first reply; it may come
    // in a few chunks.
    QList<int> starts;
    const auto holdsReply = [&io, &after, &starts] {
        for (int i = qMax(0, starts.size() - 4); i < starts.size(); ++i) {
            if (io.AcceptResultPackage(ZuBytePackage(after.mid(starts.at(i))), true))
                return true;
        }
        return false;
    };
    if (!after.isEmpty())
        starts.append(0);
    for (;;) {
        if (holdsReply()) {
            m_talkingRequestsLeft = QuietRequestsAfterStray;
            throw ZuComIOException(QStringLiteral("收到多个应答，无法确定本次请求的应答"));
        }
        QByteArray bytes;
        while (bytes.isEmpty()) {
            const qint64 since = m_sinceRequest.elapsed();
            const qint64 sinceByte = m_lastByte.elapsed();
            if ((since >= watchMs && sinceByte >= gapMs) || since >= limitMs || _IsEnd())
                return;
            PollPort(int(qBound<qint64>(1, qMax(watchMs - since, gapMs - sinceByte), PollMs)));
            bytes = PickData();
        }
        NoteStray(bytes.size());
        if (after.size() + bytes.size() > MaxReceivedBytes)
            throw ZuComIOException(QStringLiteral("接收数据过长"));
        starts.append(after.size());
        after.append(bytes);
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
    // A read of its own (no request before it) counts from now.
    if (!m_requestSent)
        m_sinceRequest.start();
    m_requestSent = false;

    QElapsedTimer timer;
    timer.start();
    const QSharedPointer<ZuIPackage> package(new ZuBytePackage);
    int chunks = 0;
    try {
        for (;;) {
            if (_IsEnd())
                return QSharedPointer<ZuIPackage>();
            PollPort(PollMs);
            const QByteArray bytes = PickData();
            if (package->Size() + bytes.size() > MaxReceivedBytes)
                throw ZuComIOException(QStringLiteral("接收数据过长"));
            if (!bytes.isEmpty()) {
                ++chunks;
                package->AppendByteArray(bytes);
                if (io->AcceptResultPackage(*package, true)) {
                    const qint64 answerMs = m_sinceRequest.elapsed();
                    const QByteArray received = package->ToByteArray();
                    const int length = ReplyLength(*io, ioId, received, received.size() - bytes.size() + 1);
                    const QByteArray after = received.mid(length);
                    if (!after.isEmpty())
                        NoteStray(after.size());
                    if (m_quietRequestsLeft > 0 || chunks > 1 || !after.isEmpty())
                        WatchForSecondReply(*io, ioId, answerMs, after, limit);
                    if (_IsEnd())
                        return QSharedPointer<ZuIPackage>();
                    m_replies.Note(ioId, answerMs, length);
                    return package;
                }
            }
            if (timer.elapsed() > limit)
                throw ZuComTimeoutException(QStringLiteral("读取Com超时"));
        }
    } catch (...) {
        // Bytes that made no reply may have been a device's stray bytes taken for the start of
        // one: the next requests wait for a quiet line again.
        if (m_lastByte.isValid() && m_lastByte.elapsed() <= timer.elapsed())
            NoteStray(package->Size());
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
    if (!DropUntilQuiet(timeout, ComBridgeLoader::Convert(settings))) {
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
    m_sinceRequest.start();
    m_requestSent = true;
    m_straysSinceRequest = 0;
    return true;
}

} // namespace zuconfiguration
