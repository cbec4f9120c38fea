#pragma once

#include "zuconfiguration_global.h"
#include "ZuIDevice.h"
#include "ZuMutex.h"

namespace zuconfiguration {

// A device: its properties and IOs (owned), the identifier of its channel, which is also its own
// identifier, and the milliseconds a channel waits for its answer. Its document is "Device":
// "ChannelId", "TimeOUT" and the lists "Properties" and "IOs", whose items are made by the kind
// factories.
//
// The lists change under the list mutex (the work site's); every walk works on a copy taken under
// it and calls out without it.
class ZUCONFIGURATION_EXPORT ZuADevice : public ZuIDevice
{
public:
    ZuADevice() = default;
    explicit ZuADevice(const ZuIWorkSite *workSite);
    ZuADevice(const ZuADevice &) = delete;
    ZuADevice &operator=(const ZuADevice &) = delete;
    ~ZuADevice() override;

    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;
    bool FromXml(const QDomElement &element) override;
    bool ToXml(QDomElement &element) const override;

    ZuIdentify GetIdentify() const override;
    QList<QSharedPointer<ZuIIO>> GetIOs() const override;
    ZuIdentify GetChannelId() const override;
    QSharedPointer<ZuIIO> FindIO(const ZuIdentify &id) override;
    QSharedPointer<ZuIProperty> FindProperty(const ZuIdentify &id) override;
    QString GetPropertyValue(const ZuIdentify &id) override;
    // Sets the first property of that identifier and notifies the work site (the device itself
    // when it has none): IsOnSeted always, IsOnChanged when the value's text changed.
    bool SetPropertyValue(const ZuIdentify &id, const QString &value) override;
    bool LoopProperty(ZuIPropertyLooper &looper) const override;
    void Slot(const SlotParam &param) override;
    ZuIWorkSite *GetWorkSite() const override;
    long GetTimeout() const override;
    void setWorkSite(const ZuIWorkSite *workSite) override;
    ZuMutex &GetListMutex() const override;

    // Building a device in code.
    void SetChannelId(const ZuIdentify &id);
    void SetTimeout(long milliseconds);
    // Appends the property or IO and makes this device its owner.
    void AddProperty(const QSharedPointer<ZuIProperty> &property);
    void AddIO(const QSharedPointer<ZuIIO> &io);
    QList<QSharedPointer<ZuIProperty>> GetProperties() const;

    bool loadFromFile(const QString &path);
    bool storeToFile(const QString &path) const;

private:
    QList<QSharedPointer<ZuIProperty>> m_properties;
    QList<QSharedPointer<ZuIIO>> m_ios;
    ZuIdentify m_channelId;
    long m_timeout = 0;
    ZuIWorkSite *m_workSite = nullptr;
    mutable ZuMutex m_ownListMutex;
};

} // namespace zuconfiguration
