/*
 * Drives the periodic IO work of a configuration and routes identifiers to its devices. On the
 * clock thread, control goes from RunLoop through RunWorkClock to RunDeviceClock, which only
 * queues tasks on channels and does not wait for their results. Callers on other threads share the
 * two lists, the title and the cycle with it, guarded by m_lock. Walks over devices and channels
 * use the copies that GetDevices and GetChannels return, so m_lock is free while a device or
 * channel is called. Starting and ending the clock has a mutex of its own, m_clockControl.
 */
#include "ZuAWorkSite.h"

#include "SlotParam.h"
#include "ZuChannel/ZuIChannel.h"
#include "ZuFieldObjXml.h"
#include "ZuException.h"
#include "ZuIDevice.h"
#include "ZuIO/ZuIIO.h"
#include "ZuIO/ZuSingleProgramControl.h"
#include "ZuIProperty.h"
#include "ZuIPropertyLooper.h"
#include "ZuKindFactories.h"
#include "ZuLog.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <functional>

namespace zuconfiguration {

ZuAWorkSite::ZuAWorkSite() = default;

ZuAWorkSite::ZuAWorkSite(const QList<QSharedPointer<ZuIDevice>> &devices,
                         const QList<QSharedPointer<ZuIChannel>> &channels, long cycle)
    : m_devices(devices)
    , m_channels(channels)
    , m_cycle(cycle)
{
}

ZuAWorkSite::~ZuAWorkSite()
{
    // ZuWorkSite's destructor has already made this call, so EndThreads must tolerate being run
    // twice.
    EndThreads();
}

void ZuAWorkSite::EndThreads()
{
    // The clock goes first because a pass still running would queue new tasks on channels that are
    // about to end.
    EndClock();
    m_programControlThreads.EndAll();
    for (const QSharedPointer<ZuIChannel> &channel : GetChannels()) {
        // A channel need not have a thread; one that is no ZuIThread has nothing to wait for.
        if (auto *thread = dynamic_cast<ZuIThread *>(channel.data()))
            thread->EndAndFinish();
    }
}

void ZuAWorkSite::LoopFields(FieldsLooper &looper) const
{
    // The && ends the visit early: when the looper returns false for the title, the cycle is not
    // visited.
    looper.Visit(QStringLiteral("Title"), m_title) && looper.Visit(QStringLiteral("Cycle"), m_cycle);
}

void ZuAWorkSite::LoopObjectArrays(ArrayLooper fn) const
{
    // The creators take a non-const work site, while this walk is const.
    auto *self = const_cast<ZuAWorkSite *>(this);
    auto devices = ZuMakeArrayProxy(m_devices);
    if (!fn(QStringLiteral("Devices"), devices, ZuDeviceCreator(self)))
        return;
    auto channels = ZuMakeArrayProxy(m_channels);
    fn(QStringLiteral("Channels"), channels, ZuChannelCreator(self));
}

bool ZuAWorkSite::FromXml(const QDomElement &element)
{
    // Held for the whole read, so other threads asking for the lists or the cycle wait instead of
    // seeing a half-filled model.
    ZuMutexLocker locker(m_lock);
    return ZuIWorkSite::FromXml(element);
}

bool ZuAWorkSite::ToXml(QDomElement &element) const
{
    // Held for the whole write, so that title, cycle and lists in the document belong to the same
    // moment.
    ZuMutexLocker locker(m_lock);
    return ZuIWorkSite::ToXml(element);
}

bool ZuAWorkSite::StartClock()
{
    // Without this lock two callers could both find the thread stopped and both start it.
    QMutexLocker locker(&m_clockControl);
    if (!isRunning() && ResetEnd())
        start();
    return isRunning();
}

bool ZuAWorkSite::EndClock()
{
    // Kept while waiting for the thread, so a StartClock from elsewhere begins only after the old
    // run has finished.
    QMutexLocker locker(&m_clockControl);
    EndAndFinish();
    return true;
}

void ZuAWorkSite::RunLoop()
{
    const std::function<bool()> never = [] { return false; };
    QElapsedTimer timer;
    timer.start();
    // The planned start of the pass that runs now. The next one is planned a cycle after it,
    // not after the moment the pause happened to end, so that the period does not drift.
    QDeadlineTimer mark = QDeadlineTimer::current(Qt::PreciseTimer);
    while (!_IsEnd()) {
        // Catches what RunWorkClock does not handle per device, such as a failure while reading an
        // identifier; it is reported with an empty device name and the loop goes on.
        try {
            RunWorkClock(long(timer.elapsed()));
        } catch (...) {
            ReportClockFailure(QString(), ZuFailureFilter::TextOfCurrent());
        }
        // Read anew after each pass, so SetCycle takes effect without restarting the clock.
        const long cycle = GetCycle();
        if (cycle <= 0) {
            _Sleep(MinimumPauseMs, never);
            // Keeps the mark current, so that a later switch to a positive cycle is planned from
            // now and not from an old pass.
            mark = QDeadlineTimer::current(Qt::PreciseTimer);
            continue;
        }
        // With a cycle of 1000 and a mark at 5000, the next pass is planned for 6000. If the
        // thread wakes at 6020, the mark is still 6000 and the pass after that is planned for
        // 7000. If instead the pass ends only at 6500, the mark becomes 6500 and the following
        // plan 7500.
        const QDeadlineTimer planned = mark + cycle;
        if (planned.hasExpired()) {
            // The pass took the whole cycle: the next one starts now, without catching up.
            mark = QDeadlineTimer::current(Qt::PreciseTimer);
        } else {
            SleepUntil(planned, never);
            mark = planned;
        }
    }
}

void ZuAWorkSite::RunWorkClock(long)
{
    for (const QSharedPointer<ZuIDevice> &device : GetDevices()) {
        if (_IsEnd())
            return;
        const QString source = device->GetIdentify().ToString();
        try {
            RunDeviceClock(*device);
            // Reached only when the device's pass did not throw; the same text is then logged
            // again should it come back.
            m_clockFailures.Cleared(source);
        } catch (...) {
            ReportClockFailure(source, ZuFailureFilter::TextOfCurrent());
        }
    }
}

void ZuAWorkSite::RunDeviceClock(ZuIDevice &device)
{
    // Looked up before the IOs, so an unknown channel fails the device even if it has no clock IO.
    const QSharedPointer<ZuIChannel> channel = FindChannel(device.GetChannelId());
    if (!channel)
        throw ZuException(QStringLiteral("使用未定义的Channel"));
    // A one-step control without values: it holds nothing a run changes, so one serves the pass.
    const QSharedPointer<ZuIProgramControl> control = QSharedPointer<ZuSingleProgramControl>::create();
    for (const QSharedPointer<ZuIIO> &io : device.GetIOs()) {
        if (_IsEnd())
            return;
        // Keeps a slow channel from piling up work: the clock adds no second task for an IO that
        // still has one waiting.
        if (!io->IsClockIO() || channel->IsTaskWaiting(io->GetIdentify()))
            continue;
        // A refused push does not throw, so the IOs after it still get their turn.
        if (!io->PushTaskToChannel(*channel, control))
            ZU_LOG(zulog::KindError, "时钟执行IO失败");
    }
}

void ZuAWorkSite::ReportClockFailure(const QString &device, const QString &text)
{
    // The end is tested first, so a failure met while the clock is ending is neither logged nor
    // handed to m_clockFailures.
    if (_IsEnd() || !m_clockFailures.Appeared(device, text))
        return;
    ZU_LOG(zulog::KindError, "时钟执行IO失败（%s）：%s", device.toUtf8().constData(), text.toUtf8().constData());
}

QSharedPointer<ZuIDevice> ZuAWorkSite::RouteDevice(const ZuIdentify &id) const
{
    // List order decides when several devices match.
    for (const QSharedPointer<ZuIDevice> &device : GetDevices()) {
        if (device->GetIdentify().Contains(id))
            return device;
    }
    return QSharedPointer<ZuIDevice>();
}

QSharedPointer<ZuIIO> ZuAWorkSite::FindIO(const ZuIdentify &id)
{
    const QSharedPointer<ZuIDevice> device = RouteDevice(id);
    // Only the routed device is asked; no later device is tried if it lacks the IO.
    return device ? device->FindIO(id) : QSharedPointer<ZuIIO>();
}

QSharedPointer<ZuIProperty> ZuAWorkSite::FindProperty(const ZuIdentify &id)
{
    const QSharedPointer<ZuIDevice> device = RouteDevice(id);
    return device ? device->FindProperty(id) : QSharedPointer<ZuIProperty>();
}

bool ZuAWorkSite::LoopProperty(ZuIPropertyLooper &looper) const
{
    for (const QSharedPointer<ZuIDevice> &device : GetDevices()) {
        if (!device->LoopProperty(looper))
            return false;
    }
    return true;
}

bool ZuAWorkSite::SetPropertyValue(const ZuIdentify &id, const QString &value)
{
    const QSharedPointer<ZuIDevice> device = RouteDevice(id);
    return device ? device->SetPropertyValue(id, value) : false;
}

void ZuAWorkSite::Slot(const SlotParam &param)
{
    // Runs on the caller's thread and without m_lock, so a slow slot does not hold up other
    // threads at the lists.
    for (const QSharedPointer<ZuIDevice> &device : GetDevices())
        device->Slot(param);
}

QSharedPointer<ZuIChannel> ZuAWorkSite::FindChannel(const ZuIdentify &id)
{
    for (const QSharedPointer<ZuIChannel> &channel : GetChannels()) {
        // Compares the whole identifier, unlike RouteDevice, which also accepts identifiers below
        // the device's own.
        if (channel->GetIdentify() == id)
            return channel;
    }
    return QSharedPointer<ZuIChannel>();
}

ZuMutex &ZuAWorkSite::GetListMutex() const
{
    return m_lock;
}

MultiProgramControlRegistry *ZuAWorkSite::GetProgramControlThreads()
{
    return &m_programControlThreads;
}

long ZuAWorkSite::GetCycle() const
{
    ZuMutexLocker locker(m_lock);
    return m_cycle;
}

void ZuAWorkSite::SetCycle(long cycle)
{
    ZuMutexLocker locker(m_lock);
    m_cycle = cycle;
}

QString ZuAWorkSite::GetTitle() const
{
    ZuMutexLocker locker(m_lock);
    return m_title;
}

void ZuAWorkSite::SetTitle(const QString &title)
{
    ZuMutexLocker locker(m_lock);
    m_title = title;
}

void ZuAWorkSite::AddDevice(const QSharedPointer<ZuIDevice> &device)
{
    // Set before the device is appended, so the clock cannot pick up a device from the list that
    // has no work site yet.
    device->setWorkSite(this);
    ZuMutexLocker locker(m_lock);
    m_devices.append(device);
}

void ZuAWorkSite::AddChannel(const QSharedPointer<ZuIChannel> &channel)
{
    // As in AddDevice, the owner is set before other threads can find the channel.
    channel->setWorkSite(this);
    ZuMutexLocker locker(m_lock);
    m_channels.append(channel);
}

QList<QSharedPointer<ZuIDevice>> ZuAWorkSite::GetDevices() const
{
    ZuMutexLocker locker(m_lock);
    // Only the list is copied; the devices are shared and stay alive as long as the copy does.
    return m_devices;
}

QList<QSharedPointer<ZuIChannel>> ZuAWorkSite::GetChannels() const
{
    ZuMutexLocker locker(m_lock);
    return m_channels;
}

bool ZuAWorkSite::LoadFromFile(const QString &path)
{
    return ZuFieldObjXml::loadFromXml(path, *this);
}

bool ZuAWorkSite::StoreToFile(const QString &path) const
{
    return ZuFieldObjXml::saveToXml(path, *this, QStringLiteral("WorkSite"));
}

} // namespace zuconfiguration
