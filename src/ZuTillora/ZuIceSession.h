#pragma once

#include "zutillora_global.h"
#include "ZuFarmPushStore.h"
#include "ZuIDatabase.h"
#include "ZuTSession.h"

#include <session.h>

#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <mutex>

namespace tillora {

class ZuDatabaseHolder;

// The session of one farm client, made by ZuFarmSessionManager for its Glacier2 login. It answers
// the data operations from the server's database and relays the two message operations to the
// callback of the session registered under the target login.
//
// Ownership: the session finds the user of its login once (the UserInfo row whose IdCard is the
// login) and acts only on that user's rows: central controls by their UserID, devices through
// their central control, samples and operation logs through their device. A user id argument
// must be the session's own user; foreign rows answer empty, null or false, and changes to them
// are not made. What a central control does for itself (insertDeviceDatas, insertOperateLog,
// getControlDevices) is confined to the login's farm: the central controls of the login's user
// and the central control whose own identifier (CentralControlID) is the login, since a central
// control logs in under its identifier; a sample or log entry of any other device, or of none,
// stores nothing (a batch of samples stores all or none); each of these refusals is logged
// (ZuRefusalLog). getUserInfo answers the session's own
// login only, and never carries the password.
//
// Relays reach any registered login: the first session registered under it whose callback is
// still there (an entry whose callback is gone is dropped on the way); a target's callback is
// called with a 10 s invocation time-out, so a target that does not answer frees the sender's
// thread. getOperateLogsByTime pages in the database (ZuIDatabase::getOperateLogsOfUser).
class ZUTILLORA_EXPORT ZuIceSession
    : public zuice::ZuTSession<ServerSession, ServerSessionPrx, CallbackClientPrx, ZuFarmPushStore>
{
public:
    // routerSessions: those of the server, when the session is tied to its router's connection;
    // callbacks: the check of the callbacks its router may pass on (none: any is kept).
    ZuIceSession(const std::string &name, const ZuFarmPushStorePtr &store,
                 const std::shared_ptr<ZuDatabaseHolder> &database,
                 const zuice::ZuRouterSessionsPtr &routerSessions = zuice::ZuRouterSessionsPtr(),
                 const std::shared_ptr<const zuice::ZuRouterCallbackCheck> &callbacks = nullptr);

    bool sendMessageToCentralControl(const std::string &text1, const std::string &centralControlUser,
                                     const std::string &text2, Ice::Long number, const Ice::ByteSeq &data,
                                     const Ice::Current &current) override;
    bool sendMessageToMobile(const std::string &mobileUser, Ice::Long number, const Ice::ByteSeq &data,
                             const Ice::Current &current) override;
    CentralControlListPairPtr getCentralControls(const std::string &userId, Ice::Int pageSize, Ice::Int pageNumber,
                                                 const Ice::Current &current) override;
    void setCentralControlName(const std::string &centralControlKey, const std::string &name,
                               const Ice::Current &current) override;
    DeviceListPairPtr getDevices(const std::string &userId, Ice::Int pageSize, Ice::Int pageNumber,
                                 const Ice::Current &current) override;
    void updateDevice(const DevicePtr &oldDevice, const DevicePtr &newDevice, const Ice::Current &current) override;
    ByteArrayPairPtr getImage(const std::string &deviceKey, Ice::Int pageSize, Ice::Int pageNumber,
                              const Ice::Current &current) override;
    DeviceListPairPtr getControlDevices(const std::string &centralControlKey, Ice::Int pageSize,
                                        Ice::Int pageNumber, const Ice::Current &current) override;
    UserInfoPtr getUserInfo(const std::string &idCard, const Ice::Current &current) override;
    DevicePtr getDeviceInfo(const std::string &deviceKey, const Ice::Current &current) override;
    DeviceDataListPairPtr getDeviceDatasByDevice(const std::string &deviceKey, const std::string &startTime,
                                                 const std::string &endTime, zSampleDensity density,
                                                 Ice::Long pageSize, Ice::Long pageNumber,
                                                 const Ice::Current &current) override;
    bool insertDeviceDatas(const DeviceDataSeq &datas, const Ice::Current &current) override;
    OperateLogListPairPtr getOperateLogsByDevice(const std::string &deviceKey, const std::string &startTime,
                                                 const std::string &endTime, Ice::Long pageSize,
                                                 Ice::Long pageNumber, const Ice::Current &current) override;
    OperateLogListPairPtr getOperateLogsByTime(const std::string &startTime, const std::string &endTime,
                                               Ice::Long pageSize, Ice::Long pageNumber,
                                               const Ice::Current &current) override;
    bool insertOperateLog(const OperateLogPtr &log, const Ice::Current &current) override;

    // The bound of a relayed call to the target's callback, in milliseconds.
    static const int RelayTimeout = 10000;

private:
    // The server's current database; ZuDBException when the server has none.
    std::shared_ptr<ZuIDatabase> database() const;
    // The KeyGuid of the login's user, looked up once; null when the login has no user row.
    QUuid ownUser(ZuIDatabase &database);
    // The keys of the user's central controls.
    QSet<QUuid> ownCentralControls(ZuIDatabase &database, const QUuid &user);
    // The device when it belongs to one of the user's central controls; null otherwise.
    ZuDevicePtr ownDevice(ZuIDatabase &database, const QUuid &key);
    // The keys of the central controls of the login's farm: its user's, and the one whose own
    // identifier is the login.
    QSet<QUuid> farmCentralControls(ZuIDatabase &database);
    // Every device of keys exists and belongs to the login's farm.
    bool areFarmDevices(ZuIDatabase &database, const QSet<QUuid> &keys);
    // The user id argument names the session's own user.
    bool isOwnUser(ZuIDatabase &database, const std::string &userId);
    // call with the callback of the first reachable session of login (ZuTPushStore::
    // callFirstReachable), bounded by RelayTimeout; false when login has none.
    bool relay(const std::string &login, const std::function<bool(const CallbackClientPrx &)> &call) const;

    const std::shared_ptr<ZuDatabaseHolder> m_database;
    std::mutex m_userMutex;
    QUuid m_user;
};

} // namespace tillora
