#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class QSerialPort;

namespace zutest {

// Starts the thread of a device stand-in and waits (up to 5 s) until it reports its line open.
bool StartUntilOpen(QThread &device, const std::atomic<bool> &open);

// A field device of our own at the far end of a serial line (a ZuSocatPair's "b"), running on a
// thread of its own. A script of rules says what it answers: a request is recognised when the
// bytes received contain it, and its reply goes out as chunks, each after its delay. From the
// first chunk marked unasked on, the chunks are bytes the device sends of its own accord after
// its reply: they go out at their times while the device listens and answers again. The device
// can be made silent, and it opens its line again when the line goes (socat restarted). Its
// thread runs before ordinary ones where the system allows it (RunBeforeOrdinaryThreads).
class ZuFakeSerialDevice : public QThread
{
public:
    struct Chunk
    {
        int delayMs;
        QByteArray bytes;
        bool unasked = false;
    };
    // The reply to one request, worked out when it comes.
    using Reply = std::function<QList<Chunk>(const QByteArray &request)>;

    explicit ZuFakeSerialDevice(const QString &portName);
    ~ZuFakeSerialDevice() override;

    void SetReply(const QByteArray &request, const QList<Chunk> &reply);
    void SetReply(const QByteArray &request, const Reply &reply);
    // A silent device hears requests but answers none.
    void SetSilent(bool silent);
    // Sends bytes unasked (a flow-control character, for one).
    void Send(const QByteArray &bytes);

    // Starts the thread and waits (up to 5 s) until the line is open.
    bool Open();

    // Every byte received so far, and how often a request was heard.
    QByteArray Received() const;
    int Heard(const QByteArray &request) const;
    void ClearReceived();

protected:
    void run() override;

private:
    // Bytes of the first request found in pending, removed from it with what came before it.
    bool TakeRequest(QByteArray &pending, QByteArray &request, Reply &reply);
    QByteArray TakeOutbox();
    // Unasked chunks: each due delayMs after the one before it, the first after the last reply chunk.
    void Schedule(const QList<Chunk> &chunks);
    // Writes what is due; answers the milliseconds to the next, or -1 when nothing waits.
    qint64 WriteDue(QSerialPort &port);

    const QString m_portName;
    // Set under m_stopMutex, with m_stopped woken: the device's delays end at once.
    std::atomic<bool> m_stop{false};
    QMutex m_stopMutex;
    QWaitCondition m_stopped;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_silent{false};

    mutable QMutex m_mutex;
    QMap<QByteArray, Reply> m_replies;
    QMap<QByteArray, int> m_heard;
    QByteArray m_received;
    QByteArray m_outbox;

    // Device thread only.
    QElapsedTimer m_clock;
    QList<QPair<qint64, QByteArray>> m_later;
};

} // namespace zutest
