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
struct ComBridgeArguments;

// A channel over a serial port. The port lives on the channel's thread: its first step sets the
// line up (Init) and opens the port, which stays open until the thread ends or the port fails; a
// failed port is closed and set up again at the next step, at most once a second.
//
// The thread has no event loop: a read polls the port (10 ms at most per poll, without using the
// processor while it waits), and every chunk that arrives is offered to the IO's accept script
// until it says the reply is complete or the device's time-out has passed. What arrives is held
// up to 64 KiB.
//
// Before each request the line is drained of what waits. While the line may still carry bytes
// outside a reply (after it is set up, and for a while after it last did: a byte a device sends
// after its reply, a late reply, replies held back behind a flood) the request also waits until
// the line has been quiet for a moment, so that none of them is taken for the reply to this one.
// A line that has kept quiet after its replies sends at once.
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
    // How long a line that may carry bytes outside a reply must have been silent before a request
    // goes out, counted from the last byte that came; never less than three characters at the
    // line's speed. A stray byte or two that comes meanwhile starts that quiet again. When more
    // came than takes that long on the line, the device is talking: the quiet asked for is then
    // QuietAfterTalkMs, as a talking device may pause between bursts (a USB adapter hands bytes on
    // every 16 ms), but only up to the write time-out; a line quiet by then is not refused.
    static constexpr int QuietMs = 5;
    static constexpr int QuietAfterTalkMs = 50;
    // How many requests in a row wait for a quiet line once the line is set up, and again each
    // time it shows bytes outside a reply: found before a request, coming while it waits, or in a
    // read that made no reply of them. A line that has not shown any since sends at once.
    static constexpr int QuietRequestsAfterStray = 16;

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
    // Drops what waits and, while the line may carry bytes outside a reply, what keeps coming
    // until the line is quiet (QuietMs), then sends the package; true only when every byte left
    // within the settings' time-out. A line that has not gone quiet by that time-out (and stayed
    // so for the short quiet) sends nothing and throws ZuComIOException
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
    // Drops what has arrived; answers how many bytes that was.
    int DropPending();
    // Drops what waits and, while the line may carry bytes outside a reply, until it has been
    // quiet long enough at line's speed; false when bytes still came after limitMs (at most the
    // short quiet later), or the channel is ending.
    bool DropUntilQuiet(long limitMs, const ComBridgeArguments &line);
    // The line carried bytes outside a reply: the next requests wait for it to be quiet.
    void NoteStray();
    void ClosePort();

    // Channel thread only.
    std::unique_ptr<QSerialPort> m_port;
    int m_portError = 0;
    QElapsedTimer m_lastSetUp;
    // Since the last byte arrived, or the port opened.
    QElapsedTimer m_lastByte;
    // Requests that still wait for a quiet line (QuietRequestsAfterStray).
    int m_quietRequestsLeft = 0;
    std::atomic<bool> m_initialised{false};

    // Under the channel's mutex (GetMutex).
    ComPortSettings m_settings;
    QSharedPointer<IComBridge> m_bridge;

    ZuMutex m_receivedMutex;
    QByteArray m_received;
    bool m_overflow = false;
};

} // namespace zuconfiguration
