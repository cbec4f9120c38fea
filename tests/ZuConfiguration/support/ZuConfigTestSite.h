#pragma once

#include "ZuConfigurationKinds.h"
#include "ZuIO/ZuClockReadPropertyIO.h"
#include "ZuIO/ZuModifyPropertyIO.h"
#include "ZuKindFactories.h"
#include "ZuMemoryChannel.h"
#include "ZuWorkSite/ZuDevice.h"
#include "ZuWorkSite/ZuIOSlot.h"
#include "ZuWorkSite/ZuIProperty.h"
#include "ZuWorkSite/ZuWorkSite.h"

#include "ZuException.h"

#include <QSharedPointer>
#include <QString>

#include <functional>

namespace zutest {

// The message of the ZuException run throws, or an empty text when it throws none.
inline QString FailureOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const ZuException &e) {
        return e.message();
    }
    return QString();
}

// A property of a kind, made by the kind factory, named and valued.
inline QSharedPointer<zuconfiguration::ZuIProperty> MakeProperty(zuconfiguration::PropertyKind kind,
                                                                const QString &name,
                                                                const QString &value = QString())
{
    QSharedPointer<zuconfiguration::ZuIProperty> property(zuconfiguration::ZuPropertyFactory().Create(kind));
    property->GetField()->SetName(name);
    property->SetValueString(value);
    return property;
}

// A work site with one device ".COM1" (channel "COM1" in memory) and, optionally, more.
struct ZuConfigTestSite
{
    zuconfiguration::ZuWorkSite site;
    QSharedPointer<zuconfiguration::ZuDevice> device;
    QSharedPointer<ZuMemoryChannel> channel;

    explicit ZuConfigTestSite(const QString &channelName = QStringLiteral("COM1"), bool canRead = true,
                              bool canWrite = true)
        : device(new zuconfiguration::ZuDevice)
        , channel(new ZuMemoryChannel(channelName, canRead, canWrite))
    {
        site.AddChannel(channel);
        device->SetChannelId(channel->GetIdentify());
        site.AddDevice(device);
    }

    QSharedPointer<zuconfiguration::ZuIProperty> Add(zuconfiguration::PropertyKind kind, const QString &name,
                                                     const QString &value = QString())
    {
        QSharedPointer<zuconfiguration::ZuIProperty> property = MakeProperty(kind, name, value);
        device->AddProperty(property);
        return property;
    }

    QString Value(const QString &id) { return site.FindProperty(zuconfiguration::ZuIdentify(id))->GetValueString(); }
};

} // namespace zutest
