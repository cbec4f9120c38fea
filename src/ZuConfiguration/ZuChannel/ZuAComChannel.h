#pragma once

#include "zuconfiguration_global.h"
#include "ComPortSettings.h"
#include "ZuAReadWriteChannel.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QSharedPointer>

#include <atomic>
#include <memory>

class QSerialPort;

namespace zuconfiguration {

class IComBridge;

// A channel over a serial port. The port lives on the channel's thread: its first step sets the
// line up (Init) and opens the port, which stays open until the thread ends or the port fails; a
// failed port is closed and set up again at the next step, at most once a second.
//
// The thread has no event loop: a read polls the port (10 ms at most per poll, without using the
// processor while it waits), and every chunk that arrives is offered to the IO's accept script
// until it says the reply is complete or the device's time-out has passed. What arrives is held
// up to 64 KiB.
//
// Before each request the line is drained until it has been quiet for a moment, so that nothing
// a device sent for an earlier request (a late reply, replies it held back behind a flood) is
// taken for the reply to this one.
//
// The serial settings are attributes of the channel's document (ComPortSettings).
class ZUCONFIGURATION_EXPORT ZuAComChannel : public ZuAReadWriteChannel
{
    Q_OBJECT

public:
    // The most bytes a reply, and what waits to be picked up, may hold.
    static constexpr int MaxReceivedBytes = 64 * 1024;
    // The least time between two set-ups of the line.
    static constexpr int SetUpIntervalMs = 1000;
    // The longest a read waits for bytes at a time.
    static constexpr int PollMs = 10;
    // How long the line must have been silent before a request goes out (counted from the last
    // byte that came), and, when something came that was not picked up, how long after its last
    // byte: a device that is talking may pause between bursts (a USB adapter hands bytes on every
    // 16 ms). Never less than three characters at the line's speed.
    static constexpr int QuietMs = 5;
    static constexpr int QuietAfterTalkMs = 50;

    ZuAComChannel();
    explicit ZuAComChannel(const ZuIWorkSite *workSite);
    ~ZuAComChannel() override;

    void LoopFields(FieldsLooper &looper) const override;
    // A serial attribute the document lacks reads as its default.
    bool FromXml(const QDomElement &element) override;

    // Reads one reply for the IO: polls until its accept script says the bytes are complete.
    // Throws ZuComIOException "IO丢失" (no such IO), "IO类型不匹配" (the IO takes no reply),
    // "接收数据过长" (more than 64 KiB) or "串口错误！错误码：" + QSerialPort's error code, and
    // ZuComTimeoutException "读取Com超时"
    // when the device's time-out passed. Answers null when the channel is ending.
    QSharedPointer<ZuIPackage> Read(const ZuIdentify &ioId) override;
    // Drops what waits and what keeps coming until the line is quiet (QuietMs), then sends the
    // package; true only when every byte left within the settings' time-out. A line that does not
    // go quiet within that time-out sends nothing and throws ZuComIOException
    // "串口持续收到数据，无法发送". An empty package is false. A port that fails is closed and its
    // failure thrown (ZuComIOException "串口错误！错误码：" + QSerialPort's error code), as a read
    // does: sending again cannot help.
    bool Write(const QSharedPointer<ZuIPackage> &package) const override;

    // Sets the line up first when it is not (at most once a second), then runs a step.
    void RunLoop() override;
    // Steps follow each other without a pause only while the line is set up.
    bool WeakSleep() const override;

    ComPortSettings GetSettings() const;
    void SetSettings(const ComPortSettings &settings);
    // The bridge the line is set up through (SerialComBridge unless set); set it before the
    // first task.
    void SetComBridge(const QSharedPointer<IComBridge> &bridge);

    // Makes the port, sets the line up through the bridge and opens it. Throws ZuComIOException
    // "串口初始化失败！" when the bridge refuses and "打开串口失败！错误码：" + QSerialPort's error
    // code when the port does not open. On the channel's thread.
    void Init();
    // Takes what has arrived. Throws ZuComIOException "接收数据过长" when more than 64 KiB came.
    QByteArray PickData();

protected:
    // Closes the port on the channel's thread once the loop has left.
    void run() override;

protected slots:
    // Collects what the port has (called while the port is polled, on the channel's thread).
    void ReadyToReadCom();

private:
    bool WriteBytes(const QByteArray &bytes);
    void PollPort(int ms);
    // A failed port is closed (set up again at a later step) and its failure thrown.
    void ThrowIfPortFailed();
    // Drops what has arrived; true when there was something.
    bool DropPending();
    // Drops until the line has been quiet long enough; false when it was not within limitMs, or
    // the channel is ending.
    bool DropUntilQuiet(long limitMs, long quietMs);
    void ClosePort();

    // Channel thread only.
    std::unique_ptr<QSerialPort> m_port;
    int m_portError = 0;
    QElapsedTimer m_lastSetUp;
    // Since the last byte arrived, or the port opened.
    QElapsedTimer m_lastByte;
    std::atomic<bool> m_initialised{false};

    // Under the channel's mutex (GetMutex).
    ComPortSettings m_settings;
    QSharedPointer<IComBridge> m_bridge;

    ZuMutex m_receivedMutex;
    QByteArray m_received;
    bool m_overflow = false;
};

} // namespace zuconfiguration
