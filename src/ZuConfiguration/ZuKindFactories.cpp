/*
 * Maps the kind numbers found in documents to concrete classes and turns list items into linked
 * objects. The register functions fill a factory, and the accessors hand the matching function to
 * the process-wide singleton. The creators return functions that read an item's kind, let the
 * factory make the object, link it to its owner and wrap it in an owning proxy. Program controls
 * have a register function only, for a factory supplied by the caller. A new class must be added
 * to its register function before documents can name its kind.
 */
#include "ZuKindFactories.h"

#include "ZuChannel/ZuCom232Channel.h"
#include "ZuChannel/ZuCom485Channel.h"
#include "ZuChannel/ZuReadTask.h"
#include "ZuChannel/ZuWriteTask.h"
#include "ZuIO/ZuClockReadPropertyIO.h"
#include "ZuIO/ZuModifyPropertyIO.h"
#include "ZuIO/ZuMultiProgramControl.h"
#include "ZuIO/ZuSingleProgramControl.h"
#include "ZuWorkSite/ZuDevice.h"
#include "ZuWorkSite/ZuIOSlot.h"
#include "ZuWorkSite/ZuIWorkSite.h"
#include "ZuWorkSite/ZuTProperty.h"

#include <QDateTime>
#include <QDomElement>
#include <QUuid>

namespace zuconfiguration {

namespace {

// The kind attribute of an item, base 10; absent or not a number reads 0.
int kindOf(const QDomElement &item, const QString &attribute)
{
    // "12" reads 12, while "0x12" and "12a" fail the conversion as a whole and read 0, just as the
    // empty text of an absent attribute does.
    bool ok = false;
    const int kind = item.attribute(attribute).toInt(&ok, 10);
    return ok ? kind : 0;
}

// A creator making items of Interface through factory, each handed to link before it is read.
template <typename Kind, typename Interface, typename Link>
ZuFieldsObjectCreator itemCreator(ZuFactory<Kind, Interface> &factory, const QString &attribute, Link link)
{
    // The lambda outlives this call, so attribute and link are copied into it. The factory is held
    // by reference and must outlive the creator.
    return [&factory, attribute, link](const QDomElement &item) -> ZuFieldsObjectProxyPtr {
        // The shared pointer takes ownership at once, so the object is freed if linking throws. A
        // number outside the enumeration is cast as it is; the factory decides whether there is a
        // class for it.
        const QSharedPointer<Interface> created(factory.Create(Kind(kindOf(item, attribute))));
        if (!created)
            return ZuFieldsObjectProxyPtr();
        // Linking has to come before the reading: a device, for one, locks its work site's mutex
        // in FromXml and would lock its own instead if the work site were still unset.
        link(*created);
        return ZuMakeOwnerProxy(created);
    };
}

} // namespace

void g_RegisterChannels(ZuFactory<ChannelKind, ZuIChannel> &factory)
{
    factory.Register<ZuCom232Channel>(Com232Channel);
    factory.Register<ZuCom485Channel>(Com485Channel);
}

void g_RegisterDevices(ZuFactory<DeviceKind, ZuIDevice> &factory)
{
    factory.Register<ZuDevice>(StandardDevice);
}

void g_RegisterIO(ZuFactory<IOKind, ZuIIO> &factory)
{
    factory.Register<ZuClockReadPropertyIO>(ClockReadPropertyIO);
    factory.Register<ZuModifyPropertyIO>(ModifyPropertyIO);
}

void g_RegisterPropertys(ZuFactory<PropertyKind, ZuIProperty> &factory)
{
    // Each value type is an instance of the same template under its own kind, so the kind in the
    // document alone fixes the C++ type that holds the value.
    factory.Register<ZuTProperty<long>>(LongProperty);
    factory.Register<ZuTProperty<int>>(IntProperty);
    factory.Register<ZuTProperty<QString>>(StringProperty);
    factory.Register<ZuTProperty<QDateTime>>(DateTimeProperty);
    factory.Register<ZuTProperty<QUuid>>(UuidProperty);
    factory.Register<ZuTProperty<double>>(DoubleProperty);
    factory.Register<ZuTProperty<float>>(FloatProperty);
    factory.Register<ZuTProperty<short>>(ShortProperty);
}

void g_RegisterSlot(ZuFactory<SlotKind, ZuISlot> &factory)
{
    factory.Register<ZuIOSlot>(IOSlot);
}

void g_RegisterTasks(ZuFactory<TaskKind, ZuITask> &factory)
{
    factory.Register<ZuReadTask>(ReadTask);
    factory.Register<ZuWriteTask>(WriteTask);
}

void g_RegisterProgramControl(ZuFactory<ProgramControlKind, ZuIProgramControl> &factory)
{
    factory.Register<ZuSingleProgramControl>(SingleProgramControl);
    factory.Register<ZuMultiProgramControl>(MultiProgramControl);
}

ZuFactory<ChannelKind, ZuIChannel> &ZuChannelFactory()
{
    // The register function travels with the call, so no start-up code has to fill the factory
    // before a loader asks for it. The accessors below work the same way.
    return ZuSingletonFactory<ChannelKind, ZuIChannel>::Instance(g_RegisterChannels);
}

ZuFactory<DeviceKind, ZuIDevice> &ZuDeviceFactory()
{
    return ZuSingletonFactory<DeviceKind, ZuIDevice>::Instance(g_RegisterDevices);
}

ZuFactory<IOKind, ZuIIO> &ZuIOFactory()
{
    return ZuSingletonFactory<IOKind, ZuIIO>::Instance(g_RegisterIO);
}

ZuFactory<PropertyKind, ZuIProperty> &ZuPropertyFactory()
{
    return ZuSingletonFactory<PropertyKind, ZuIProperty>::Instance(g_RegisterPropertys);
}

ZuFactory<SlotKind, ZuISlot> &ZuSlotFactory()
{
    return ZuSingletonFactory<SlotKind, ZuISlot>::Instance(g_RegisterSlot);
}

ZuFactory<TaskKind, ZuITask> &ZuTaskFactory()
{
    return ZuSingletonFactory<TaskKind, ZuITask>::Instance(g_RegisterTasks);
}

ZuFieldsObjectCreator ZuDeviceCreator(ZuIWorkSite *workSite)
{
    // The lambda keeps a plain pointer to the owner, so the creator must not be used once the work
    // site is gone. The same holds for the owners in the creators below.
    return itemCreator(ZuDeviceFactory(), QStringLiteral("DeviceKind"),
                       [workSite](ZuIDevice &device) { device.setWorkSite(workSite); });
}

ZuFieldsObjectCreator ZuChannelCreator(ZuIWorkSite *workSite)
{
    return itemCreator(ZuChannelFactory(), QStringLiteral("ChannelKind"),
                       [workSite](ZuIChannel &channel) { channel.setWorkSite(workSite); });
}

ZuFieldsObjectCreator ZuPropertyCreator(ZuIDevice *device)
{
    return itemCreator(ZuPropertyFactory(), QStringLiteral("PropertyKind"),
                       [device](ZuIProperty &property) { property.setDevice(device); });
}

ZuFieldsObjectCreator ZuIOCreator(ZuIDevice *device)
{
    return itemCreator(ZuIOFactory(), QStringLiteral("IOKind"), [device](ZuIIO &io) { io.setDevice(device); });
}

ZuFieldsObjectCreator ZuSlotCreator(ZuIIO *io)
{
    return itemCreator(ZuSlotFactory(), QStringLiteral("SlotKind"), [io](ZuISlot &slot) { slot.setIO(io); });
}

ZuFieldsObjectCreator ZuTaskCreator()
{
    // Tasks have no owner to be linked to, but itemCreator calls its link in every case, hence the
    // empty function.
    return itemCreator(ZuTaskFactory(), QStringLiteral("TaskKind"), [](ZuITask &) {});
}

} // namespace zuconfiguration
