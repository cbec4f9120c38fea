#pragma once

#include "zuconfiguration_global.h"
#include "ZuConfigurationKinds.h"
#include "ZuFieldsObjectProxy.h"
#include "ZuSingletonFactory.h"

namespace zuconfiguration {

class ZuIChannel;
class ZuIDevice;
class ZuIIO;
class ZuIProgramControl;
class ZuIProperty;
class ZuISlot;
class ZuITask;
class ZuIWorkSite;

// Registration functions: each fills a kind factory with the classes of one element interface,
// in ascending kind order. A host may fill factories of its own with them; the loaders of this
// library use one process-wide factory per interface (below), filled on first use.
ZUCONFIGURATION_EXPORT void g_RegisterChannels(ZuFactory<ChannelKind, ZuIChannel> &factory);
ZUCONFIGURATION_EXPORT void g_RegisterDevices(ZuFactory<DeviceKind, ZuIDevice> &factory);
ZUCONFIGURATION_EXPORT void g_RegisterIO(ZuFactory<IOKind, ZuIIO> &factory);
ZUCONFIGURATION_EXPORT void g_RegisterPropertys(ZuFactory<PropertyKind, ZuIProperty> &factory);
ZUCONFIGURATION_EXPORT void g_RegisterSlot(ZuFactory<SlotKind, ZuISlot> &factory);
ZUCONFIGURATION_EXPORT void g_RegisterTasks(ZuFactory<TaskKind, ZuITask> &factory);
ZUCONFIGURATION_EXPORT void g_RegisterProgramControl(ZuFactory<ProgramControlKind, ZuIProgramControl> &factory);

// The process-wide factories of the loaders.
ZUCONFIGURATION_EXPORT ZuFactory<ChannelKind, ZuIChannel> &ZuChannelFactory();
ZUCONFIGURATION_EXPORT ZuFactory<DeviceKind, ZuIDevice> &ZuDeviceFactory();
ZUCONFIGURATION_EXPORT ZuFactory<IOKind, ZuIIO> &ZuIOFactory();
ZUCONFIGURATION_EXPORT ZuFactory<PropertyKind, ZuIProperty> &ZuPropertyFactory();
ZUCONFIGURATION_EXPORT ZuFactory<SlotKind, ZuISlot> &ZuSlotFactory();
ZUCONFIGURATION_EXPORT ZuFactory<TaskKind, ZuITask> &ZuTaskFactory();

// Item creators of the documents' lists. Each reads the item's kind attribute ("DeviceKind",
// "ChannelKind", "PropertyKind", "IOKind", "SlotKind", "TaskKind"; absent or not a number reads
// 0), makes the item through the factory, links it to its owner and answers a proxy that owns
// it; a kind without class answers no proxy, so the item is left out.
ZUCONFIGURATION_EXPORT ZuFieldsObjectCreator ZuDeviceCreator(ZuIWorkSite *workSite);
ZUCONFIGURATION_EXPORT ZuFieldsObjectCreator ZuChannelCreator(ZuIWorkSite *workSite);
ZUCONFIGURATION_EXPORT ZuFieldsObjectCreator ZuPropertyCreator(ZuIDevice *device);
ZUCONFIGURATION_EXPORT ZuFieldsObjectCreator ZuIOCreator(ZuIDevice *device);
ZUCONFIGURATION_EXPORT ZuFieldsObjectCreator ZuSlotCreator(ZuIIO *io);
ZUCONFIGURATION_EXPORT ZuFieldsObjectCreator ZuTaskCreator();

} // namespace zuconfiguration
