/*
 * Runs a device that meets its first read request with a flood of junk and delays its later
 * replies until the flood is out. One loop in run() does it all: top up the flood, note when it
 * ends, then read requests and either hold or send their replies. The test steers and watches it
 * through atomics, with no lock.
 */
#include "ZuFloodingSerialDevice.h"

#include "ZuFakeSerialDevice.h"
#include "ZuSerialTestSite.h"

#include <QSerialPort>

namespace zutest {

namespace {

// The flood is handed to the port a piece at a time, so that requests are heard while it goes out.
constexpr int kPiece = 4096;

} // namespace

ZuFloodingSerialDevice::ZuFloodingSerialDevice(const QString &portName, int device, int firstValue, int floodBytes)
    : m_portName(portName)
    , m_request(ReadRequest(device))
    , m_device(device)
    , m_firstValue(firstValue)
    , m_floodBytes(floodBytes)
{
}

ZuFloodingSerialDevice::~ZuFloodingSerialDevice()
{
    m_stop = true;
    wait();
}

bool ZuFloodingSerialDevice::Open()
{
    return StartUntilOpen(*this, m_open);
}

void ZuFloodingSerialDevice::StopFlood()
{
    m_stopFlood = true;
}

int ZuFloodingSerialDevice::Heard() const
{
    return m_heard;
}

bool ZuFloodingSerialDevice::FloodOut() const
{
    return m_floodOut;
}

int ZuFloodingSerialDevice::Held() const
{
    return m_held;
}

void ZuFloodingSerialDevice::run()
{
    QSerialPort port(m_portName);
    // m_open stays false here, so Open() waits its full 5 s and then answers false.
    if (!port.open(QIODevice::ReadWrite))
        return;
    m_open = true;
    bool flooding = false;
    qint64 floodLeft = 0;
    QByteArray held;
    QByteArray pending;
    const QByteArray piece(kPiece, 'x');

    while (!m_stop) {
        if (flooding) {
            const bool endless = m_floodBytes < 0;
            // Topped up only while less than four pieces wait in the port, so the loop gets back
            // to reading; a flood of 10000 bytes goes in as 4096, 4096 and 1808.
            while (port.bytesToWrite() < 4 * kPiece && (endless ? !m_stopFlood : floodLeft > 0)) {
                const qint64 size = endless ? kPiece : qMin<qint64>(kPiece, floodLeft);
                port.write(piece.constData(), size);
                floodLeft -= size;
            }
            // Asking for an empty port as well makes FloodOut mean that nothing of the flood is
            // left in its buffer.
            if ((endless ? bool(m_stopFlood) : floodLeft <= 0) && port.bytesToWrite() == 0) {
                flooding = false;
                m_floodOut = true;
            }
        }
        // Also writes what the port holds.
        if (!port.waitForReadyRead(flooding ? 1 : 10)) {
            if (flooding && port.bytesToWrite() > 0)
                port.waitForBytesWritten(1);
            continue;
        }
        pending.append(port.readAll());
        for (int at = pending.indexOf(m_request); at >= 0; at = pending.indexOf(m_request)) {
            pending.remove(0, at + m_request.size());
            const int k = ++m_heard;
            if (k == 1 && m_floodBytes != 0) {
                flooding = true;
                floodLeft = m_floodBytes;
                continue;
            }
            // With m_firstValue 100, requests 2 and 3 heard during the flood hold 102 and 103;
            // request 4, heard after it, sends 102, 103 and 104 in one write.
            held.append(ValueReply(m_device, m_firstValue + k));
            if (flooding) {
                ++m_held;
                continue;
            }
            port.write(held);
            held.clear();
            m_held = 0;
        }
        if (pending.size() > 4096)
            pending.clear();
    }
    port.close();
}

} // namespace zutest
