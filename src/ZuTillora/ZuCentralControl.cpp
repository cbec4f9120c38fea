/*
 * Converts a farm controller and its devices between the record form and the Ice wire form. Texts
 * and GUIDs pass through ZuWireText in both directions, while each device converts itself.
 * LoopFields shows the four plain members but not the device list.
 */
#include "ZuCentralControl.h"

#include "ZuWireText.h"

#include <IceUtil/Exception.h>

namespace tillora {

ZuCentralControl::ZuCentralControl()
    : m_keyGuid(QUuid::createUuid())
{
}

ZuCentralControl::ZuCentralControl(const CentralControlPtr &wire)
{
    fromIce(wire);
}

ZuCentralControl::ZuCentralControl(const ZuCentralControl &other) = default;
ZuCentralControl &ZuCentralControl::operator=(const ZuCentralControl &other) = default;
ZuCentralControl::~ZuCentralControl() = default;

void ZuCentralControl::LoopFields(FieldsLooper &looper) const
{
    looper.Visit(QStringLiteral("KeyGuid"), m_keyGuid)
        && looper.Visit(QStringLiteral("CentralControlID"), m_centralControlId)
        && looper.Visit(QStringLiteral("CentralControlName"), m_centralControlName)
        && looper.Visit(QStringLiteral("UserID"), m_userId);
}

QString ZuCentralControl::GetKey() const
{
    return m_keyGuid.toString();
}

CentralControlPtr ZuCentralControl::toIce() const
{
    DeviceSeq devices;
    // Entries must not be null, since each one is dereferenced.
    for (const ZuDevicePtr &device : m_deviceList)
        devices.push_back(device->toIce());
    return new CentralControl(ZuWireText::uuidToWire(m_keyGuid), ZuWireText::toWire(m_centralControlId),
                              ZuWireText::toWire(m_centralControlName), ZuWireText::uuidToWire(m_userId),
                              devices);
}

void ZuCentralControl::fromIce(const CentralControlPtr &wire)
{
    // Checked before the first assignment, so a null wire object leaves the record unchanged.
    if (!wire)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    m_keyGuid = ZuWireText::uuidFromWire(wire->keyGuid);
    m_centralControlId = ZuWireText::fromWire(wire->centralControlId);
    m_centralControlName = ZuWireText::fromWire(wire->centralControlName);
    m_userId = ZuWireText::uuidFromWire(wire->userId);
    // The plain members are already replaced by now; a device that throws here does not bring the
    // old values back.
    for (const DevicePtr &device : wire->devices)
        m_deviceList.append(ZuDevicePtr::create(device));
}

} // namespace tillora
