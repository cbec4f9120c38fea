/*
 * Keeps one device's fields together with a list of typed name/value settings, and converts both
 * to and from the Ice wire object. The kind decides which settings exist: the full constructor and
 * setDeviceKind rebuild the list through initSettingList, while fromIce takes whatever the wire
 * carries. The public value getters and setters go through typedSetting, which checks name and
 * type, and then parse or format the setting's text. A value is therefore held only as text in its
 * setting object, which copies of the device share.
 */
#include "ZuDevice.h"

#include "ZuWireText.h"

#include <IceUtil/Exception.h>

namespace tillora {

namespace {

const QString RunStatus = QStringLiteral("RUN_STATUS");
const QString WarnValid = QStringLiteral("WARN_VALID");
const QString UpLimit = QStringLiteral("UP_LIMIT");
const QString DownLimit = QStringLiteral("DOWN_LIMIT");
const QString TotalLength = QStringLiteral("TOTAL_LEN");
const QString StepLength = QStringLiteral("STEP_LEN");

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

ZuDevice::ZuDevice()
    : m_keyGuid(QUuid::createUuid())
{
}

ZuDevice::ZuDevice(const QUuid &keyGuid, const QString &deviceId, const QString &deviceName, DeviceKind kind,
                   const QString &userId, const QUuid &centralControlId)
    : m_keyGuid(keyGuid)
    , m_deviceId(deviceId)
    , m_deviceName(deviceName)
    , m_deviceKind(kind)
    , m_centralControlId(centralControlId)
    , m_userId(userId)
{
    // Runs in the body because the settings are chosen by m_deviceKind and created with m_keyGuid,
    // so both must be set first.
    initSettingList();
}

ZuDevice::ZuDevice(const DevicePtr &wire)
{
    fromIce(wire);
}

ZuDevice::ZuDevice(const ZuDevice &other) = default;
ZuDevice &ZuDevice::operator=(const ZuDevice &other) = default;
ZuDevice::~ZuDevice() = default;

void ZuDevice::LoopFields(FieldsLooper &looper) const
{
    // The && chain stops at the first Visit that returns false, so a looper can end the walk
    // early; the order of the calls is the field order.
    looper.Visit(QStringLiteral("KeyGuid"), m_keyGuid) && looper.Visit(QStringLiteral("DeviceId"), m_deviceId)
        && looper.Visit(QStringLiteral("DeviceName"), m_deviceName)
        && looper.Visit(QStringLiteral("DeviceKind"), m_deviceKind)
        && looper.Visit(QStringLiteral("CentralControlId"), m_centralControlId);
}

DevicePtr ZuDevice::toIce() const
{
    DeviceSettingSeq settings;
    for (const ZuDeviceSettingPtr &setting : m_settingList)
        settings.push_back(setting->toIce());
    return new Device(ZuWireText::uuidToWire(m_keyGuid), ZuWireText::toWire(m_deviceId),
                      ZuWireText::toWire(m_deviceName), m_deviceKind, ZuWireText::uuidToWire(m_centralControlId),
                      ZuWireText::toWire(m_userId), settings);
}

void ZuDevice::fromIce(const DevicePtr &wire)
{
    // Checked before anything is assigned, so a null wire object leaves this device as it was.
    if (!wire)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    m_keyGuid = ZuWireText::uuidFromWire(wire->keyGuid);
    m_deviceId = ZuWireText::fromWire(wire->deviceId);
    m_deviceName = ZuWireText::fromWire(wire->deviceName);
    m_deviceKind = static_cast<DeviceKind>(wire->deviceKind);
    m_centralControlId = ZuWireText::uuidFromWire(wire->centralControlId);
    m_userId = ZuWireText::fromWire(wire->userId);
    // A device built by the wire constructor starts with an empty list and so ends up with exactly
    // the wire's settings, in their order; initSettingList plays no part here.
    for (const DeviceSettingPtr &setting : wire->settings)
        m_settingList.append(ZuDeviceSettingPtr::create(setting));
}

void ZuDevice::setDeviceKind(DeviceKind kind)
{
    // Earlier setting values are lost, even when kind equals the present one. The new settings are
    // created with the key the device has now, so a setKeyGuid call belongs before this one.
    m_deviceKind = kind;
    initSettingList();
}

bool ZuDevice::isCanContorl() const
{
    return getCanControlDeviceKinds().contains(m_deviceKind);
}

QList<DeviceKind> ZuDevice::getCanControlDeviceKinds()
{
    // These are the kinds for which initSettingList adds RUN_STATUS, so a kind added here needs
    // that setting there too, or setRun finds nothing to change.
    return {KindRoller, KindWater, KindLight};
}

bool ZuDevice::isRun() const
{
    return readBool(RunStatus);
}

void ZuDevice::setRun(bool run)
{
    writeBool(RunStatus, run);
}

bool ZuDevice::isWarnValid() const
{
    return readBool(WarnValid);
}

void ZuDevice::setWarnValid(bool valid)
{
    writeBool(WarnValid, valid);
}

int ZuDevice::getStepLength() const
{
    return readInteger(StepLength);
}

void ZuDevice::setStepLength(int length)
{
    writeInteger(StepLength, length);
}

int ZuDevice::getTotalLength() const
{
    return readInteger(TotalLength);
}

void ZuDevice::setTotalLength(int length)
{
    writeInteger(TotalLength, length);
}

float ZuDevice::getUpLimit() const
{
    return readFloat(UpLimit);
}

void ZuDevice::setUpLimit(float limit)
{
    writeFloat(UpLimit, limit);
}

float ZuDevice::getDownLimit() const
{
    return readFloat(DownLimit);
}

void ZuDevice::setDownLimit(float limit)
{
    writeFloat(DownLimit, limit);
}

ZuDeviceSettingPtr ZuDevice::getRunSetting() const
{
    return findSettingByName(RunStatus);
}

ZuDeviceSettingPtr ZuDevice::getWarnValidSetting() const
{
    return findSettingByName(WarnValid);
}

ZuDeviceSettingPtr ZuDevice::getStepLengthSetting() const
{
    return findSettingByName(StepLength);
}

ZuDeviceSettingPtr ZuDevice::getTotalLengthSetting() const
{
    return findSettingByName(TotalLength);
}

ZuDeviceSettingPtr ZuDevice::getUpLimitSetting() const
{
    return findSettingByName(UpLimit);
}

ZuDeviceSettingPtr ZuDevice::getDownLimitSetting() const
{
    return findSettingByName(DownLimit);
}

void ZuDevice::initSettingList()
{
    // Empties only this device's list and then adds new objects, so copies that shared the old
    // settings keep them.
    m_settingList.clear();
    const auto add = [this](DataType type, const QString &name, const QString &value) {
        m_settingList.append(ZuDeviceSettingPtr::create(type, name, value, m_keyGuid));
    };
    switch (m_deviceKind) {
    case KindInfrared:
        add(SettingBool, WarnValid, QStringLiteral("true"));
        break;
    case KindRoller:
        add(SettingFloat, UpLimit, QStringLiteral("0"));
        add(SettingFloat, DownLimit, QStringLiteral("0"));
        add(SettingInteger, TotalLength, QStringLiteral("0"));
        add(SettingInteger, StepLength, QStringLiteral("0"));
        add(SettingBool, RunStatus, QStringLiteral("false"));
        break;
    case KindWater:
    case KindLight:
        add(SettingBool, RunStatus, QStringLiteral("false"));
        break;
    // The remaining kinds, such as KindTemperature, get no named settings; their value getters
    // then answer false or 0.
    default:
        break;
    }
}

ZuDeviceSettingPtr ZuDevice::findSettingByName(const QString &name) const
{
    for (const ZuDeviceSettingPtr &setting : m_settingList) {
        // Null entries are skipped, the comparison is case-sensitive, and the first match wins
        // over later duplicates.
        if (setting && setting->getName() == name)
            return setting;
    }
    return ZuDeviceSettingPtr();
}

ZuDeviceSettingPtr ZuDevice::typedSetting(const QString &name, DataType type) const
{
    const ZuDeviceSettingPtr setting = findSettingByName(name);
    // Only the first setting of that name is tested: if it has another type the result is null,
    // even when a later duplicate has the right one.
    return setting && setting->getDataType() == type ? setting : ZuDeviceSettingPtr();
}

bool ZuDevice::readBool(const QString &name) const
{
    const ZuDeviceSettingPtr setting = typedSetting(name, SettingBool);
    // TRUE and True also count as set; other text, such as 1, reads as false.
    return setting && setting->getValue().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void ZuDevice::writeBool(const QString &name, bool value)
{
    // The handle is const but its object is not, so the new text shows in each copy of the device
    // that shares the setting.
    if (const ZuDeviceSettingPtr setting = typedSetting(name, SettingBool))
        setting->setValue(boolText(value));
}

int ZuDevice::readInteger(const QString &name) const
{
    const ZuDeviceSettingPtr setting = typedSetting(name, SettingInteger);
    if (!setting)
        return 0;
    bool ok = false;
    // Base 10 only: 12 gives 12, while 12.5, 0x10 or a number beyond int's range clears ok and
    // gives 0.
    const int value = setting->getValue().toInt(&ok, 10);
    return ok ? value : 0;
}

void ZuDevice::writeInteger(const QString &name, int value)
{
    if (const ZuDeviceSettingPtr setting = typedSetting(name, SettingInteger))
        setting->setValue(QString::number(value));
}

float ZuDevice::readFloat(const QString &name) const
{
    const ZuDeviceSettingPtr setting = typedSetting(name, SettingFloat);
    if (!setting)
        return 0.0f;
    bool ok = false;
    const float value = setting->getValue().toFloat(&ok);
    return ok ? value : 0.0f;
}

void ZuDevice::writeFloat(const QString &name, float value)
{
    // Keeps six significant digits: 12.34567 is stored as 12.3457, and 1234567 as 1.23457e+06,
    // which readFloat turns back into 1234570.
    if (const ZuDeviceSettingPtr setting = typedSetting(name, SettingFloat))
        setting->setValue(QString::number(double(value), 'g', 6));
}

} // namespace tillora
