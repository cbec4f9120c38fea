#pragma once

#include "zuconfiguration_global.h"
#include "ZuIThread.h"
#include "ZuIWorkSite.h"
#include "ZuMutex.h"

#include <QList>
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

    // The work clock is not part of this build: StartClock starts nothing and answers false.
    bool StartClock() override;
    bool EndClock() override;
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

    void RunLoop() override;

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

private:
    QSharedPointer<ZuIDevice> RouteDevice(const ZuIdentify &id) const;

    // Devices before channels: the channels (and their threads) go first.
    QList<QSharedPointer<ZuIDevice>> m_devices;
    QList<QSharedPointer<ZuIChannel>> m_channels;
    long m_cycle = 1000;
    QString m_title;
    mutable ZuMutex m_lock;
};

} // namespace zuconfiguration
