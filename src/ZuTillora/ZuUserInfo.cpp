/*
 * Holds one farm user and carries it between its Qt fields, the Ice wire object and the
 * named-field walk of a FieldsLooper. The key and the texts pass through ZuWireText both ways, so
 * toIce and fromIce have to cover the same six fields.
 */
#include "ZuUserInfo.h"

#include "ZuWireText.h"

#include <IceUtil/Exception.h>

namespace tillora {

ZuUserInfo::ZuUserInfo() = default;

ZuUserInfo::ZuUserInfo(const QUuid &keyGuid, const QString &idCard, const QString &tel, const QString &password,
                       const QString &address, const QString &name)
    : m_keyGuid(keyGuid)
    , m_idCard(idCard)
    , m_tel(tel)
    , m_password(password)
    , m_address(address)
    , m_name(name)
{
}

ZuUserInfo::ZuUserInfo(const UserInfoPtr &wire)
{
    fromIce(wire);
}

ZuUserInfo::ZuUserInfo(const ZuUserInfo &other) = default;
ZuUserInfo &ZuUserInfo::operator=(const ZuUserInfo &other) = default;
ZuUserInfo::~ZuUserInfo() = default;

void ZuUserInfo::LoopFields(FieldsLooper &looper) const
{
    // The chain stops at the first Visit that gives false: a looper that refuses Tel is not shown
    // PassWord, Address or Name.
    looper.Visit(QStringLiteral("KeyGuid"), m_keyGuid) && looper.Visit(QStringLiteral("IdCard"), m_idCard)
        && looper.Visit(QStringLiteral("Tel"), m_tel) && looper.Visit(QStringLiteral("PassWord"), m_password)
        && looper.Visit(QStringLiteral("Address"), m_address) && looper.Visit(QStringLiteral("Name"), m_name);
}

UserInfoPtr ZuUserInfo::toIce() const
{
    // The arguments go by position and share one text type, so two swapped fields would still
    // compile. The password is copied like the rest.
    return new UserInfo(ZuWireText::uuidToWire(m_keyGuid), ZuWireText::toWire(m_idCard),
                        ZuWireText::toWire(m_tel), ZuWireText::toWire(m_password),
                        ZuWireText::toWire(m_address), ZuWireText::toWire(m_name));
}

void ZuUserInfo::fromIce(const UserInfoPtr &wire)
{
    // Checked before the first assignment, so a null user leaves this object unchanged.
    if (!wire)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    m_keyGuid = ZuWireText::uuidFromWire(wire->keyGuid);
    m_idCard = ZuWireText::fromWire(wire->idCard);
    m_tel = ZuWireText::fromWire(wire->tel);
    m_password = ZuWireText::fromWire(wire->password);
    m_address = ZuWireText::fromWire(wire->address);
    m_name = ZuWireText::fromWire(wire->name);
}

} // namespace tillora
