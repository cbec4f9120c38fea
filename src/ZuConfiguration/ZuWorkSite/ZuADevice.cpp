/*
 * Keeps a device's properties and IOs, loads and stores them, and carries value changes to the
 * slots. A value set through SetPropertyValue is stored in the property first and then announced
 * to the work site or, without one, to the device's own IOs. One mutex guards both lists, and
 * lookups go through the locked getters, so code called from a walk may use the device again.
 */
#include "ZuADevice.h"

#include "SlotParam.h"
#include "ZuFieldObjXml.h"
#include "ZuException.h"
#include "ZuIO/ZuIIO.h"
#include "ZuIProperty.h"
#include "ZuIPropertyLooper.h"
#include "ZuIWorkSite.h"
#include "ZuKindFactories.h"

namespace zuconfiguration {

namespace {

// Linear search: among items with the same identifier the first in list order wins, and a null
// pointer means that none matched.
template <typename T>
QSharedPointer<T> firstOf(const QList<QSharedPointer<T>> &list, const ZuIdentify &id)
{
    for (const QSharedPointer<T> &item : list) {
        if (item->GetIdentify() == id)
            return item;
    }
    return QSharedPointer<T>();
}

} // namespace

ZuADevice::ZuADevice(const ZuIWorkSite *workSite)
    : m_workSite(const_cast<ZuIWorkSite *>(workSite))
{
}

ZuADevice::~ZuADevice() = default;

void ZuADevice::LoopFields(FieldsLooper &looper) const
{
    looper.Visit(QStringLiteral("ChannelId"), m_channelId) && looper.Visit(QStringLiteral("TimeOUT"), m_timeout);
}

// Takes no lock itself, so a caller must hold the list mutex around the walk, as FromXml and ToXml
// do.
void ZuADevice::LoopObjectArrays(ArrayLooper fn) const
{
    auto *self = const_cast<ZuADevice *>(this);
    auto properties = ZuMakeArrayProxy(m_properties);
    if (!fn(QStringLiteral("Properties"), properties, ZuPropertyCreator(self)))
        return;
    auto ios = ZuMakeArrayProxy(m_ios);
    fn(QStringLiteral("IOs"), ios, ZuIOCreator(self));
}

bool ZuADevice::FromXml(const QDomElement &element)
{
    // Held for the whole read, so GetIOs and GetProperties on another thread cannot copy a
    // half-filled list.
    ZuMutexLocker locker(GetListMutex());
    return ZuIDevice::FromXml(element);
}

bool ZuADevice::ToXml(QDomElement &element) const
{
    ZuMutexLocker locker(GetListMutex());
    return ZuIDevice::ToXml(element);
}

ZuIdentify ZuADevice::GetIdentify() const
{
    return m_channelId;
}

QList<QSharedPointer<ZuIIO>> ZuADevice::GetIOs() const
{
    ZuMutexLocker locker(GetListMutex());
    return m_ios;
}

ZuIdentify ZuADevice::GetChannelId() const
{
    return m_channelId;
}

QSharedPointer<ZuIIO> ZuADevice::FindIO(const ZuIdentify &id)
{
    // The search runs on a copy, and the returned shared pointer keeps the IO alive even if it
    // leaves the list meanwhile.
    return firstOf(GetIOs(), id);
}

QSharedPointer<ZuIProperty> ZuADevice::FindProperty(const ZuIdentify &id)
{
    return firstOf(GetProperties(), id);
}

QString ZuADevice::GetPropertyValue(const ZuIdentify &id)
{
    const QSharedPointer<ZuIProperty> property = FindProperty(id);
    if (!property)
        throw ZuException(QStringLiteral("无法获取，没有找到此ID的属性，ID：") + id.ToString());
    return property->GetValueString();
}

bool ZuADevice::SetPropertyValue(const ZuIdentify &id, const QString &value)
{
    const QSharedPointer<ZuIProperty> property = FindProperty(id);
    if (!property)
        throw ZuException(QStringLiteral("无法赋值，没有找到此ID的属性，ID：") + id.ToString());
    bool changed = false;
    // A false answer means the value was not taken; no notification goes out then.
    if (!property->ChangeValueString(value, changed))
        return false;
    // Writing a value whose text stays the same gives isOnSeted true and isOnChanged false, so
    // slots watching only for changes stay quiet.
    const SlotParam notification(property->GetIdentify().ToString(), true, changed);
    if (m_workSite)
        m_workSite->Slot(notification);
    else
        Slot(notification);
    return true;
}

bool ZuADevice::LoopProperty(ZuIPropertyLooper &looper) const
{
    // The copy lives as long as the loop, so the looper may add properties; they are not visited
    // in this walk.
    for (const QSharedPointer<ZuIProperty> &property : GetProperties()) {
        if (!looper.OnProperty(*property))
            return false;
    }
    return true;
}

void ZuADevice::Slot(const SlotParam &param)
{
    // Nothing is filtered here: each IO gets the notification and its slots decide whether it
    // concerns them.
    for (const QSharedPointer<ZuIIO> &io : GetIOs())
        io->Slot(param);
}

ZuIWorkSite *ZuADevice::GetWorkSite() const
{
    return m_workSite;
}

long ZuADevice::GetTimeout() const
{
    return m_timeout;
}

void ZuADevice::setWorkSite(const ZuIWorkSite *workSite)
{
    m_workSite = const_cast<ZuIWorkSite *>(workSite);
}

ZuMutex &ZuADevice::GetListMutex() const
{
    // Setting another work site also switches the mutex, so the work site has to be set before
    // other threads use the lists.
    return m_workSite ? m_workSite->GetListMutex() : m_ownListMutex;
}

void ZuADevice::SetChannelId(const ZuIdentify &id)
{
    m_channelId = id;
}

void ZuADevice::SetTimeout(long milliseconds)
{
    m_timeout = milliseconds;
}

void ZuADevice::AddProperty(const QSharedPointer<ZuIProperty> &property)
{
    // The owner is set before the property enters the list, so no other thread can find it there
    // without its device. The pointer must not be null.
    property->setDevice(this);
    ZuMutexLocker locker(GetListMutex());
    m_properties.append(property);
}

void ZuADevice::AddIO(const QSharedPointer<ZuIIO> &io)
{
    io->setDevice(this);
    ZuMutexLocker locker(GetListMutex());
    m_ios.append(io);
}

QList<QSharedPointer<ZuIProperty>> ZuADevice::GetProperties() const
{
    ZuMutexLocker locker(GetListMutex());
    return m_properties;
}

bool ZuADevice::loadFromFile(const QString &path)
{
    return ZuFieldObjXml::loadFromXml(path, *this);
}

bool ZuADevice::storeToFile(const QString &path) const
{
    return ZuFieldObjXml::saveToXml(path, *this, QStringLiteral("Device"));
}

} // namespace zuconfiguration
