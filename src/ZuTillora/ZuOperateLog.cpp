/*
 * Moves one log entry between its members, the named fields that a FieldsLooper visits and the Ice
 * class OperateLog. Both wire directions go through ZuWireText and mirror each other, so a new
 * field has to be added to toIce, fromIce and LoopFields together.
 */
#include "ZuOperateLog.h"

#include "ZuWireText.h"

#include <IceUtil/Exception.h>

namespace tillora {

ZuOperateLog::ZuOperateLog() = default;

ZuOperateLog::ZuOperateLog(const QUuid &keyGuid, const QUuid &deviceId, const QDateTime &dateTime,
                           const QString &operate)
    : m_keyGuid(keyGuid)
    , m_deviceId(deviceId)
    , m_dateTime(dateTime)
    , m_operate(operate)
{
}

ZuOperateLog::ZuOperateLog(const OperateLogPtr &wire)
{
    fromIce(wire);
}

ZuOperateLog::ZuOperateLog(const ZuOperateLog &other) = default;
ZuOperateLog &ZuOperateLog::operator=(const ZuOperateLog &other) = default;
ZuOperateLog::~ZuOperateLog() = default;

void ZuOperateLog::LoopFields(FieldsLooper &looper) const
{
    // The && chain stops at the first Visit that returns false, so the fields after it are not
    // visited.
    looper.Visit(QStringLiteral("KeyGuid"), m_keyGuid) && looper.Visit(QStringLiteral("DeviceId"), m_deviceId)
        && looper.Visit(QStringLiteral("DateTime"), m_dateTime)
        && looper.Visit(QStringLiteral("Operate"), m_operate);
}

OperateLogPtr ZuOperateLog::toIce() const
{
    // Arguments go by position: swapping the two ids would still compile.
    return new OperateLog(ZuWireText::uuidToWire(m_keyGuid), ZuWireText::uuidToWire(m_deviceId),
                          ZuWireText::dateToWire(m_dateTime), ZuWireText::toWire(m_operate));
}

void ZuOperateLog::fromIce(const OperateLogPtr &wire)
{
    // Checked before the first assignment, so a null entry leaves the members as they were.
    if (!wire)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    m_keyGuid = ZuWireText::uuidFromWire(wire->keyGuid);
    m_deviceId = ZuWireText::uuidFromWire(wire->deviceId);
    m_dateTime = ZuWireText::dateFromWire(wire->dateTime);
    m_operate = ZuWireText::fromWire(wire->operate);
}

} // namespace tillora
