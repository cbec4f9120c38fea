/*
 * Plays a serial field device on its own thread. Each round of run() opens the line again if it
 * failed, sends the outbox and the scheduled chunks that are due, then reads and answers the
 * requests found in the bytes gathered so far. The test thread reaches it through data under
 * m_mutex and through atomic flags, while the port, the clock and the schedule belong to the
 * device thread. Stopping has a mutex and condition of its own so that a delay can be cut short.
 */
#include "ZuFakeSerialDevice.h"

#include "ZuSocatPair.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSerialPort>

#include <memory>

namespace zutest {

ZuFakeSerialDevice::ZuFakeSerialDevice(const QString &portName)
    : m_portName(portName)
{
}

ZuFakeSerialDevice::~ZuFakeSerialDevice()
{
    {
        // Setting the flag under the mutex closes the gap between the sleeper's test of m_stop and
        // its wait, where a wake-up would be lost. wait() then keeps the members alive until run()
        // has returned.
        QMutexLocker locker(&m_stopMutex);
        m_stop = true;
    }
    m_stopped.wakeAll();
    wait();
}

void ZuFakeSerialDevice::SetReply(const QByteArray &request, const QList<Chunk> &reply)
{
    SetReply(request, [reply](const QByteArray &) { return reply; });
}

void ZuFakeSerialDevice::SetReply(const QByteArray &request, const Reply &reply)
{
    QMutexLocker locker(&m_mutex);
    m_replies.insert(request, reply);
}

void ZuFakeSerialDevice::SetSilent(bool silent)
{
    m_silent = silent;
}

void ZuFakeSerialDevice::Send(const QByteArray &bytes)
{
    QMutexLocker locker(&m_mutex);
    m_outbox.append(bytes);
}

QByteArray ZuFakeSerialDevice::TakeOutbox()
{
    QMutexLocker locker(&m_mutex);
    QByteArray bytes;
    // Taken and emptied under one lock, so bytes that Send adds meanwhile stay for the next round.
    bytes.swap(m_outbox);
    return bytes;
}

bool StartUntilOpen(QThread &device, const std::atomic<bool> &open)
{
    if (!device.isRunning())
        device.start();
    QElapsedTimer timer;
    timer.start();
    while (!open && timer.elapsed() < 5000)
        QThread::msleep(5);
    return open;
}

bool ZuFakeSerialDevice::Open()
{
    return StartUntilOpen(*this, m_open);
}

QByteArray ZuFakeSerialDevice::Received() const
{
    QMutexLocker locker(&m_mutex);
    return m_received;
}

int ZuFakeSerialDevice::Heard(const QByteArray &request) const
{
    QMutexLocker locker(&m_mutex);
    return m_heard.value(request);
}

void ZuFakeSerialDevice::ClearReceived()
{
    QMutexLocker locker(&m_mutex);
    m_received.clear();
    m_heard.clear();
}

// The request that starts earliest in pending wins, whatever the order of the rules. At equal
// starts the smaller key does: with rules AB and ABC, the bytes ABC match AB and leave C.
bool ZuFakeSerialDevice::TakeRequest(QByteArray &pending, QByteArray &request, Reply &reply)
{
    QMutexLocker locker(&m_mutex);
    int first = -1;
    for (auto it = m_replies.cbegin(); it != m_replies.cend(); ++it) {
        const int at = pending.indexOf(it.key());
        if (at >= 0 && (first < 0 || at < first)) {
            first = at;
            request = it.key();
            reply = it.value();
        }
    }
    if (first < 0) {
        // Unmatched bytes are kept, since a request may arrive in parts, but not past 4096, so
        // noise cannot pile up.
        if (pending.size() > 4096)
            pending.clear();
        return false;
    }
    pending.remove(0, first + request.size());
    ++m_heard[request];
    return true;
}

void ZuFakeSerialDevice::Schedule(const QList<Chunk> &chunks)
{
    // Delays add up: at 100 ms, chunks of 10 and 20 fall due at 110 and 130. Inserting from the
    // back keeps the list sorted, which WriteDue relies on, and equal times in the order they
    // came.
    qint64 due = m_clock.elapsed();
    for (const Chunk &chunk : chunks) {
        due += chunk.delayMs;
        int at = m_later.size();
        while (at > 0 && m_later.at(at - 1).first > due)
            --at;
        m_later.insert(at, {due, chunk.bytes});
    }
}

namespace {

void writeAll(QSerialPort &port, const QByteArray &bytes, const std::atomic<bool> &stop)
{
    // write() may just fill the port's buffer; waiting in 50 ms slices lets a stop or a broken
    // line end the loop.
    port.write(bytes);
    while (!stop && port.bytesToWrite() > 0 && port.error() != QSerialPort::WriteError
           && port.error() != QSerialPort::ResourceError) {
        port.waitForBytesWritten(50);
    }
}

} // namespace

qint64 ZuFakeSerialDevice::WriteDue(QSerialPort &port)
{
    while (!m_later.isEmpty() && m_later.first().first <= m_clock.elapsed())
        writeAll(port, m_later.takeFirst().second, m_stop);
    return m_later.isEmpty() ? -1 : m_later.first().first - m_clock.elapsed();
}

void ZuFakeSerialDevice::run()
{
    std::unique_ptr<QSerialPort> port;
    QByteArray pending;
    RunBeforeOrdinaryThreads();
    m_clock.start();
    // The device's own delay (a reply's time to come): bytes sent unasked still go out at their
    // times meanwhile, and the end of the test wakes it at once.
    const auto sleepUnlessStopped = [this, &port](int ms) {
        QElapsedTimer timer;
        timer.start();
        QMutexLocker locker(&m_stopMutex);
        while (!m_stop && timer.elapsed() < ms) {
            qint64 step = ms - timer.elapsed();
            if (port) {
                const qint64 next = WriteDue(*port);
                if (next >= 0)
                    step = qMin(next, step);
            }
            // The wait releases m_stopMutex and ends at the next scheduled chunk if that comes
            // before the delay does. The minimum of 1 ms keeps the loop from spinning.
            m_stopped.wait(&m_stopMutex, QDeadlineTimer(qMax<qint64>(step, 1), Qt::PreciseTimer));
        }
    };

    while (!m_stop) {
        if (!port || port->error() == QSerialPort::ReadError || port->error() == QSerialPort::ResourceError
            || port->error() == QSerialPort::WriteError) {
            m_open = false;
            // Chunks scheduled for the lost line are dropped, not sent on the new one.
            m_later.clear();
            port.reset(new QSerialPort(m_portName));
            if (!port->open(QIODevice::ReadWrite)) {
                port.reset();
                sleepUnlessStopped(20);
                continue;
            }
            pending.clear();
            m_open = true;
        }
        port->clearError();
        const QByteArray unasked = TakeOutbox();
        if (!unasked.isEmpty()) {
            port->write(unasked);
            port->waitForBytesWritten(100);
        }
        // The read below waits 1 to 10 ms: 3 if a chunk is due in 3, 10 if it is due in 50, so the
        // outbox and m_stop are soon looked at again.
        const qint64 next = WriteDue(*port);
        // Bytes that came while a reply went out wait in the port already.
        if (port->bytesAvailable() == 0 && !port->waitForReadyRead(next < 0 ? 10 : int(qBound<qint64>(1, next, 10))))
            continue;
        const QByteArray bytes = port->readAll();
        {
            QMutexLocker locker(&m_mutex);
            m_received.append(bytes);
        }
        pending.append(bytes);

        QByteArray request;
        Reply reply;
        // One read can hold several requests. A silent device still removes and counts them, so
        // they are not answered late when it speaks again.
        while (!m_stop && TakeRequest(pending, request, reply)) {
            if (m_silent)
                continue;
            const QList<Chunk> chunks = reply(request);
            for (int i = 0; i < chunks.size() && !m_stop; ++i) {
                if (chunks.at(i).unasked) {
                    Schedule(chunks.mid(i));
                    break;
                }
                sleepUnlessStopped(chunks.at(i).delayMs);
                writeAll(*port, chunks.at(i).bytes, m_stop);
            }
        }
    }
    m_open = false;
}

} // namespace zutest
