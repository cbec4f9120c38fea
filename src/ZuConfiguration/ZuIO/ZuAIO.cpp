/*
 * Holds what the IO kinds share: fields, slots, and the way from an IO to a request.
 * PushTaskToChannel wraps this IO in a FlowExecuter and gives it to a program control; when the
 * executer runs, it calls CreateRequestPackage, which by default runs the request script and packs
 * the bytes it wrote. Slot works the other way, offering an event to the slots. The slot list is
 * guarded by ListMutex.
 */
#include "ZuAIO.h"

#include "FlowExecuter.h"
#include "ZuBytePackage.h"
#include "ZuFieldObjXml.h"
#include "ZuIProgramControl.h"
#include "ZuKindFactories.h"
#include "ZuWorkSite/ZuIDevice.h"
#include "ZuWorkSite/ZuISlot.h"
#include "tool/ZuScript.h"

namespace zuconfiguration {

ZuAIO::ZuAIO() = default;
ZuAIO::~ZuAIO() = default;

bool ZuAIO::LoopIOFields(FieldsLooper &looper) const
{
    // The chain stops at the first visit that answers false, and the result lets subclasses skip
    // their own fields then.
    return looper.VisitValue(QStringLiteral("IOKind"), int(GetIOKind()))
        && looper.Visit(QStringLiteral("Identify"), m_identify)
        && looper.Visit(QStringLiteral("ToPackageScript"), m_toPackageScript)
        && looper.VisitValue(QStringLiteral("Device"), 0);
}

void ZuAIO::LoopFields(FieldsLooper &looper) const
{
    LoopIOFields(looper);
}

bool ZuAIO::LoopSlotArray(const ArrayLooper &fn) const
{
    auto slotList = ZuMakeArrayProxy(m_slots);
    // The loop is const because writing uses it too, but the slots created while reading need a
    // changeable IO, hence the cast.
    return fn(QStringLiteral("Slots"), slotList, ZuSlotCreator(const_cast<ZuAIO *>(this)));
}

void ZuAIO::LoopObjectArrays(ArrayLooper fn) const
{
    LoopSlotArray(fn);
}

bool ZuAIO::FromXml(const QDomElement &element)
{
    // Held around the whole document, since LoopSlotArray goes over m_slots without locking.
    ZuMutexLocker locker(ListMutex());
    return ZuIIO::FromXml(element);
}

bool ZuAIO::ToXml(QDomElement &element) const
{
    ZuMutexLocker locker(ListMutex());
    return ZuIIO::ToXml(element);
}

ZuIdentify ZuAIO::GetIdentify() const
{
    // Device A.B and own identifier C give A.B.C; without a device, C is added to an empty
    // identifier.
    return (m_device ? m_device->GetIdentify() : ZuIdentify()).Add(m_identify);
}

ZuIDevice *ZuAIO::GetDevice() const
{
    return m_device;
}

QSharedPointer<ZuIProgramControl> ZuAIO::getProgramControl()
{
    return m_programControl;
}

QSharedPointer<ZuIPackage> ZuAIO::CreateRequestPackage(const IOArguments &)
{
    return BuildRequestPackage(IOArguments());
}

QSharedPointer<ZuIPackage> ZuAIO::BuildRequestPackage(const IOArguments &arguments)
{
    ZuScript script(m_device ? m_device->GetWorkSite() : nullptr, m_device, false, false);
    // The arguments must be set before Run, and the buffer is read after it, because running the
    // script fills it.
    script.SetArguments(arguments);
    script.Run(m_toPackageScript);
    return QSharedPointer<ZuIPackage>(new ZuBytePackage(script.GetBuffer()));
}

bool ZuAIO::PushTaskToChannel(ZuIChannel &channel, const QSharedPointer<ZuIProgramControl> &control) const
{
    if (!control)
        return false;
    // The executer keeps plain pointers to the channel and to this IO, so both must outlive it,
    // even when the control holds it for a multi-step run.
    const QSharedPointer<ZuIFlowExecuter> executer =
        QSharedPointer<FlowExecuter>::create(&channel, const_cast<ZuAIO *>(this));
    control->Execute(executer);
    return true;
}

void ZuAIO::Slot(const SlotParam &param)
{
    // GetSlots gives a copy, so the slots run without the mutex, and one added meanwhile is first
    // offered the next event. Every slot whose check passes is executed, not just the first.
    for (const QSharedPointer<ZuISlot> &slot : GetSlots()) {
        if (slot->Check(param))
            slot->Execute();
    }
}

void ZuAIO::setDevice(const ZuIDevice *device)
{
    m_device = const_cast<ZuIDevice *>(device);
}

void ZuAIO::SetProgramControl(const QSharedPointer<ZuIProgramControl> &control)
{
    m_programControl = control;
}

void ZuAIO::AddSlot(const QSharedPointer<ZuISlot> &slot)
{
    // The IO is set before the slot enters the list, so nobody finds a slot there without it. The
    // slot must not be null.
    slot->setIO(this);
    ZuMutexLocker locker(ListMutex());
    m_slots.append(slot);
}

QList<QSharedPointer<ZuISlot>> ZuAIO::GetSlots() const
{
    ZuMutexLocker locker(ListMutex());
    return m_slots;
}

ZuMutex &ZuAIO::ListMutex() const
{
    // Setting a device changes which mutex guards the lists, so setDevice belongs before the IO is
    // shared between threads.
    return m_device ? m_device->GetListMutex() : m_ownListMutex;
}

bool ZuAIO::loadFromFile(const QString &path)
{
    return ZuFieldObjXml::loadFromXml(path, *this);
}

bool ZuAIO::storeToFile(const QString &path) const
{
    return ZuFieldObjXml::saveToXml(path, *this, QStringLiteral("IO"));
}

} // namespace zuconfiguration
