#include "ZuAComChannel.h"

#include "SerialComBridge.h"
#include "ZuBytePackage.h"
#include "ZuComIOException.h"
#include "ZuComTimeoutException.h"
#include "ZuIO/ZuIIO.h"
#include "ZuWorkSite/ZuIDevice.h"
#include "ZuWorkSite/ZuIWorkSite.h"

#include <QSerialPort>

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

// The least quiet that tells a silent line at the line's speed: three characters of start bit,
// data, parity and stop bits.
long quietMsAt(const ComBridgeArguments &line, long quietMs)
{
    const int bits = 1 + line.dataBits + (line.parity == 'N' ? 0 : 1) + line.stopBits;
    const long threeCharacters = (3L * bits * 1000 + line.baudRate - 1) / line.baudRate;
    return qMax(quietMs, threeCharacters);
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

bool ZuAComChannel::DropPending()
{
    bool dropped = false;
    if (m_port) {
        dropped = m_port->bytesAvailable() > 0;
        m_port->clear(QSerialPort::Input);
        m_port->readAll();
    }
    ZuMutexLocker locker(m_receivedMutex);
    dropped = dropped || !m_received.isEmpty() || m_overflow;
    m_received.clear();
    m_overflow = false;
    return dropped;
}

bool ZuAComChannel::DropUntilQuiet(long limitMs, long quietMs)
{
    QElapsedTimer waited;
    waited.start();
    ThrowIfPortFailed();
    // Nothing is read between steps: when nothing waits now, the line has been quiet since the last
    // byte taken. Bytes that wait tell that the device was talking, which flushing would hide.
    bool talking = m_port->waitForReadyRead(0);
    talking = DropPending() || talking;
    qint64 quietSince = talking ? 0 : -m_lastByte.elapsed();
    for (;;) {
        const qint64 needed = talking ? qMax<long>(quietMs, QuietAfterTalkMs) : quietMs;
        const qint64 left = needed - (waited.elapsed() - quietSince);
        if (left <= 0)
            return true;
        if (_IsEnd() || waited.elapsed() >= limitMs)
            return false;
        ThrowIfPortFailed();
        // The kernel's queue is flushed at every turn: a flood costs no copying.
        const bool came = m_port->waitForReadyRead(int(qMin<qint64>(left, limitMs - waited.elapsed())));
        if (DropPending() || came) {
            talking = true;
            quietSince = waited.elapsed();
        }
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

    QElapsedTimer timer;
    timer.start();
    const QSharedPointer<ZuIPackage> package(new ZuBytePackage);
    for (;;) {
        if (_IsEnd())
            return QSharedPointer<ZuIPackage>();
        PollPort(PollMs);
        const QByteArray bytes = PickData();
        if (package->Size() + bytes.size() > MaxReceivedBytes)
            throw ZuComIOException(QStringLiteral("接收数据过长"));
        package->AppendByteArray(bytes);
        if (!bytes.isEmpty() && io->AcceptResultPackage(*package, true))
            return package;
        if (timer.elapsed() > limit)
            throw ZuComTimeoutException(QStringLiteral("读取Com超时"));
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
    if (!DropUntilQuiet(timeout, quietMsAt(ComBridgeLoader::Convert(settings), QuietMs))) {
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
    return true;
}

} // namespace zuconfiguration
