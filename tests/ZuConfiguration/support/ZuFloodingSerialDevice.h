#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>

namespace zutest {

// A field device at the far end of a serial line (a ZuSocatPair's "b") that answers its first
// read request with a flood of junk and queues its later replies behind it: the requests it hears
// while the flood goes out are held, and the first request heard after the flood has gone out
// gets the held replies, oldest first, ahead of its own. Request k (counted from 1) is read
// request ReadRequest(device) and its reply is ValueReply(device, firstValue + k), so a stored
// value tells which request it answered. An endless flood goes on until StopFlood.
class ZuFloodingSerialDevice : public QThread
{
public:
    // floodBytes below 0: the flood has no end of its own.
    ZuFloodingSerialDevice(const QString &portName, int device, int firstValue, int floodBytes);
    ~ZuFloodingSerialDevice() override;

    // Starts the thread and waits (up to 5 s) until the line is open.
    bool Open();
    void StopFlood();

    // Requests heard so far.
    int Heard() const;
    // The whole flood has left the device.
    bool FloodOut() const;
    // Replies held back now.
    int Held() const;

protected:
    void run() override;

private:
    const QString m_portName;
    const QByteArray m_request;
    const int m_device;
    const int m_firstValue;
    const int m_floodBytes;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_stopFlood{false};
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_floodOut{false};
    std::atomic<int> m_heard{0};
    std::atomic<int> m_held{0};
};

} // namespace zutest
