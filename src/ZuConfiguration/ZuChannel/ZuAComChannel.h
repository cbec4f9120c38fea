#pragma once

#include "zuconfiguration_global.h"
#include "ComPortSettings.h"
#include "ZuAReadWriteChannel.h"
#include "ZuLineState.h"
#include "ZuReplyHistory.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QSharedPointer>

#include <atomic>
#include <memory>

class QSerialPort;

namespace zuconfiguration {

class IComBridge;
class ZuIIO;

// A channel over a serial port. The port lives on the channel's thread: its first step sets the
// line up (Init) and opens the port, which stays open until the thread ends or the port fails; a
// failed port is closed and set up again at the next step, at most once a second.
//
// The thread has no event loop: a read polls the port (10 ms at most per poll, without using the
// processor while it waits), and every chunk that arrives is offered to the IO's accept script
// until it says the reply is complete or the device's time-out has passed. What arrives is held
// up to 64 KiB.
//
// Bytes that reach the line outside a reply (a status a device sends unasked, a late reply,
// replies held back behind a flood) must never be taken for a reply, once or as a chain. The
// line's state (ZuLineState: in step, out of step, talking) says what they ask:
// - Before each request the line is drained. On a line that is not in step the request also
//   waits until the line has been quiet for a while: a device that sends a burst in pieces close
//   together gets no request before its last piece, and a reply late for a read that failed is
//   dropped before the next request.
// - A reply in doubt stands only when no second reply for the same IO follows it within the time
//   the IO's replies usually take, and the quiet besides: else one of the two was not this
//   request's, and the read fails. A reply is in doubt on a line that is not in step, when more
//   bytes came in the chunk that completed it (bytes longer than the IO's shortest reply are
//   offered to the accept script shorter, to tell where the reply ends), when it came in pieces
//   (unless they came at the line's speed from an IO whose replies usually come in pieces), or
//   when it came much sooner than its IO's replies usually do.
// - A read that heard nothing leaves its reply owed: until bytes outside a reply show it, up to
//   ZuLineState::LateTimeouts time-outs, every reply is in doubt, and the first that comes much
//   sooner than its IO's replies usually do is taken for it and dropped, the read waiting on for
//   its own.
// A line in step sends at once and takes its replies at once.
//
// What the line cannot tell without a request number in the reply: a late reply that comes in a
// read as that request's own reply would (not much sooner than usual, nothing after it) while the
// request's own reply never comes within the time-out (the device lost the request or answers it
// late too); and a device that answers every request only after its time-out, which from its
// second request on looks like a device that answers at once with the reply before.
//
// To tell where a reply ends and whether a second one came, the accept script is run on bytes
// that may be no reply at all, as a check that sets no value and starts no IO: there a throw, or
// any failure, means "no reply there", never the read's failure.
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
    // How many of the latest places a second reply may start at are looked at as bytes come.
    static constexpr int SecondReplyStarts = 8;

    ZuAComChannel();
    explicit ZuAComChannel(const ZuIWorkSite *workSite);
    ~ZuAComChannel() override;

    void LoopFields(FieldsLooper &looper) const override;
    // A serial attribute the document lacks reads as its default.
    bool FromXml(const QDomElement &element) override;

    // Reads one reply for the IO: polls until its accept script says the bytes are complete, then
    // watches a reply in doubt for a second one. Throws ZuComIOException "IO丢失" (no such IO),
    // "IO类型不匹配" (the IO takes no reply), "接收数据过长" (more than 64 KiB),
    // "收到多个应答，无法确定本次请求的应答" (a second reply followed) or "串口错误！错误码：" +
    // QSerialPort's error code, and ZuComTimeoutException "读取Com超时" when the device's
    // time-out passed. Answers null when the channel is ending.
    QSharedPointer<ZuIPackage> Read(const ZuIdentify &ioId) override;
    // Drops what waits and, while the line is not in step, what keeps coming until the line has
    // been quiet as long as its state asks (ZuLineState), then sends the package; true only when
    // every byte left within the settings' time-out. A line that has not gone quiet by that
    // time-out (and the settle time a failed read left) and then stayed so for the short quiet
    // sends nothing and throws ZuComIOException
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
    // Waits up to ms for bytes; notes whether some waited already as it began, and when none did.
    void PollPort(int ms);
    // Nothing that came waits to be picked up, here or at the port.
    bool NothingWaits();
    // A failed port is closed (set up again at a later step) and its failure thrown.
    void ThrowIfPortFailed();
    // Drops what has arrived; answers how many bytes that was.
    int DropPending();
    // Drops what waits and, while the line is not in step, until it has been quiet as long as its
    // state asks; false when bytes still came after limitMs and the settle time (at most the
    // short quiet later), or the channel is ending.
    bool DropUntilQuiet(long limitMs);
    // The length of the reply at the start of bytes, which the IO's accept script takes: the
    // shortest part of them it takes, at least from bytes long; bytes no longer than the IO's
    // shortest reply are its reply.
    int ReplyLength(ZuIIO &io, const ZuIdentify &ioId, const QByteArray &bytes, int from) const;
    // Watches the line after a reply in doubt, which came answerMs after the request and started
    // with lead, until ZuLineState::WatchUntilMs since the request and the line is quiet for the
    // reply gap. after holds what came beyond the reply already. Throws when what comes holds
    // another reply the IO takes.
    void WatchForSecondReply(ZuIIO &io, const ZuIdentify &ioId, qint64 answerMs, char lead, QByteArray after,
                             long limitMs);
    // Milliseconds on the channel's clock.
    qint64 Now() const;
    void ClosePort();

    // Channel thread only.
    std::unique_ptr<QSerialPort> m_port;
    int m_portError = 0;
    QElapsedTimer m_lastSetUp;
    QElapsedTimer m_clock;
    // When the last byte arrived, or the port opened; when the last request left; when the line
    // was last seen with nothing waiting (what is picked up next came after it).
    qint64 m_lastByteAt = 0;
    qint64 m_requestAt = 0;
    qint64 m_nothingWaitedAt = 0;
    bool m_pickedLate = false;
    bool m_requestSent = false;
    ZuLineState m_line;
    ZuReplyHistory m_replies;
    std::atomic<bool> m_initialised{false};

    // Under the channel's mutex (GetMutex).
    ComPortSettings m_settings;
    QSharedPointer<IComBridge> m_bridge;

    ZuMutex m_receivedMutex;
    QByteArray m_received;
    bool m_overflow = false;
};

} // namespace zuconfiguration
