#pragma once

#include "zuconfiguration_global.h"
#include "ZuFailureFilter.h"
#include "ZuIO/MultiProgramControlRegistry.h"
#include "ZuIThread.h"
#include "ZuIWorkSite.h"
#include "ZuMutex.h"

#include <QList>
#include <QMutex>
#include <QSharedPointer>

namespace zuconfiguration {

class ZuIDevice;

// The root of a configuration, and the object a host works with: it owns the devices and the
// channels, answers property reads and writes by identifier, hands property notifications to
// every device and runs the work clock on its own thread. Its document is "WorkSite": "Title",
// "Cycle" (the clock period in milliseconds, 1000 when made) and the lists "Devices" and
// "Channels".
//
// Identifiers are routed to the first device whose identifier equals the given one or is
// followed by "." in it (".COM1" does not take ".COM10.Temp").
//
// The model's lists change under this work site's mutex (GetListMutex); walks take a copy under
// it and call out without it. Property values have locks of their own.
//
// The work clock runs a pass every "Cycle" milliseconds (back to back when a pass takes longer;
// 10 ms apart when the cycle is 0 or less). Each pass is planned a cycle after the planned start
// of the one before, so a late wake-up on a busy machine shortens the next pause instead of
// stretching the period: every clock IO of every device queues its work on the
// device's channel, unless a task of that IO still waits there. A device whose pass fails (no
// such channel, a failing script) is logged once per text until it works again, and the devices
// after it still run. Nothing leaves the clock's thread.
//
// Destroying the work site ends, in this order, the clock, the multi-step runs of its IOs and
// the channels' threads, waiting for each, before channels and devices go.
class ZUCONFIGURATION_EXPORT ZuAWorkSite : public ZuIWorkSite, public ZuIThread
{
public:
    ZuAWorkSite();
    ZuAWorkSite(const QList<QSharedPointer<ZuIDevice>> &devices, const QList<QSharedPointer<ZuIChannel>> &channels,
                long cycle);
    ZuAWorkSite(const ZuAWorkSite &) = delete;
    ZuAWorkSite &operator=(const ZuAWorkSite &) = delete;
    ~ZuAWorkSite() override;

    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;
    bool FromXml(const QDomElement &element) override;
    bool ToXml(QDomElement &element) const override;

    // Starts the clock thread unless it runs; a clock ended before runs again. True when the
    // clock runs.
    bool StartClock() override;
    // Ends the clock and returns once its thread has finished (the current pass and pause cut
    // short). Multi-step runs already started go on. True.
    bool EndClock() override;
    // One pass of the clock; elapsed is not used.
    void RunWorkClock(long elapsed) override;

    QSharedPointer<ZuIIO> FindIO(const ZuIdentify &id) override;
    QSharedPointer<ZuIProperty> FindProperty(const ZuIdentify &id) override;
    bool LoopProperty(ZuIPropertyLooper &looper) const override;
    // False when no device takes the identifier; the device's exception when it has no such
    // property.
    bool SetPropertyValue(const ZuIdentify &id, const QString &value) override;
    void Slot(const SlotParam &param) override;
    QSharedPointer<ZuIChannel> FindChannel(const ZuIdentify &id) override;
    ZuMutex &GetListMutex() const override;
    MultiProgramControlRegistry *GetProgramControlThreads() override;

    // The clock thread's body: passes until the clock is ended.
    void RunLoop() override;

    // The pause between passes when the cycle is 0 or less.
    static constexpr long MinimumPauseMs = 10;

    long GetCycle() const;
    void SetCycle(long cycle);
    QString GetTitle() const;
    void SetTitle(const QString &title);

    // Building a work site in code: appends and makes this work site the owner.
    void AddDevice(const QSharedPointer<ZuIDevice> &device);
    void AddChannel(const QSharedPointer<ZuIChannel> &channel);
    QList<QSharedPointer<ZuIDevice>> GetDevices() const;
    QList<QSharedPointer<ZuIChannel>> GetChannels() const;

    // Reading appends to the lists; do not load into a running work site.
    bool LoadFromFile(const QString &path);
    bool StoreToFile(const QString &path) const;

protected:
    // Ends the clock, the multi-step runs of its IOs and the channels' threads, waiting for each.
    // Each destructor of a derived work site calls it first, while its own part still answers.
    void EndThreads();

private:
    QSharedPointer<ZuIDevice> RouteDevice(const ZuIdentify &id) const;
    void RunDeviceClock(ZuIDevice &device);
    void ReportClockFailure(const QString &device, const QString &text);

    // Devices before channels: the channels (and their threads) go first.
    QList<QSharedPointer<ZuIDevice>> m_devices;
    QList<QSharedPointer<ZuIChannel>> m_channels;
    long m_cycle = 1000;
    QString m_title;
    mutable ZuMutex m_lock;

    QMutex m_clockControl;
    ZuFailureFilter m_clockFailures;
    MultiProgramControlRegistry m_programControlThreads;
};

} // namespace zuconfiguration
