#pragma once

#include "zutillora_global.h"
#include "ZuFieldsObject.h"

#include <session.h>

#include <QSharedPointer>
#include <QString>
#include <QUuid>

namespace tillora {

// A user of the farm service. Fields: KeyGuid, IdCard (the login name), Tel, PassWord, Address,
// Name. The password is kept as the user table stores it; the server never sends it.
class ZUTILLORA_EXPORT ZuUserInfo : public ZuFieldsObject
{
public:
    // The null KeyGuid, empty texts.
    ZuUserInfo();
    ZuUserInfo(const QUuid &keyGuid, const QString &idCard, const QString &tel, const QString &password,
               const QString &address, const QString &name);
    // From the wire; a null user raises IceUtil::NullHandleException.
    explicit ZuUserInfo(const UserInfoPtr &wire);
    ZuUserInfo(const ZuUserInfo &other);
    ZuUserInfo &operator=(const ZuUserInfo &other);
    ~ZuUserInfo() override;

    void LoopFields(FieldsLooper &looper) const override;

    UserInfoPtr toIce() const;
    void fromIce(const UserInfoPtr &wire);

    const QUuid &getKeyGuid() const { return m_keyGuid; }
    void setKeyGuid(const QUuid &keyGuid) { m_keyGuid = keyGuid; }
    const QString &getIdCard() const { return m_idCard; }
    void setIdCard(const QString &idCard) { m_idCard = idCard; }
    const QString &getTel() const { return m_tel; }
    void setTel(const QString &tel) { m_tel = tel; }
    const QString &getPassword() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    const QString &getAddress() const { return m_address; }
    void setAddress(const QString &address) { m_address = address; }
    const QString &getName() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

private:
    QUuid m_keyGuid;
    QString m_idCard;
    QString m_tel;
    QString m_password;
    QString m_address;
    QString m_name;
};

typedef QSharedPointer<ZuUserInfo> ZuUserInfoPtr;

} // namespace tillora
