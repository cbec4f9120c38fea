/*
 * Declares the object behind one logged-in session, whose public operations are called by Ice.
 * What the tests read or another session needs sits in the book, so the counts remain when the
 * session goes. setCallback must have been called before messages can reach this login; destroy
 * withdraws the registration and removes the object from its adapter.
 */
#pragma once

#include "ZuTestSessionBook.h"

#include <session.h>

#include <memory>
#include <mutex>

namespace zutest {

// The session servant of the test session server: counts its pings and its destruction in the
// book, relays messages to the callback that the target login registered, and answers the data
// operations with empty results (getCentralControls of ZuTestSessionBook::FailingUserId fails).
class ZuTestSession : public tillora::ServerSession
{
public:
    // Changes nothing in the book: whoever makes the session must count it with SessionCreated, or
    // Live would be one too low after destroy.
    ZuTestSession(const std::string &login, const std::shared_ptr<ZuTestSessionBook> &book);

    // Throws ObjectNotExistException once after FailNextPing. Failures are noted per login, so
    // whichever of its sessions is pinged first takes it.
    void ice_ping(const Ice::Current &current) const override;
    void destroy(const Ice::Current &current) override;

    // Takes one callback per session. To replace it, the login needs a new session, whose callback
    // then takes over in the book.
    void setCallback(const tillora::CallbackClientPrx &callback, const Ice::Current &current) override;
    // The receiver's login picks the callback; text1, text2, number and data are passed on
    // unchanged, and the sender's login is not added.
    bool sendMessageToCentralControl(const std::string &text1, const std::string &centralControlUser,
                                     const std::string &text2, Ice::Long number,
                                     const Ice::ByteSeq &data, const Ice::Current &current) override;
    bool sendMessageToMobile(const std::string &mobileUser, Ice::Long number, const Ice::ByteSeq &data,
                             const Ice::Current &current) override;
    tillora::CentralControlListPairPtr getCentralControls(const std::string &userId, Ice::Int pageSize,
                                                          Ice::Int pageNumber,
                                                          const Ice::Current &current) override;
    // Accepts the call and changes nothing, so getCentralControls still answers with an empty
    // list.
    void setCentralControlName(const std::string &centralControlKey, const std::string &name,
                               const Ice::Current &current) override;
    tillora::DeviceListPairPtr getDevices(const std::string &userId, Ice::Int pageSize, Ice::Int pageNumber,
                                          const Ice::Current &current) override;
    void updateDevice(const tillora::DevicePtr &oldDevice, const tillora::DevicePtr &newDevice,
                      const Ice::Current &current) override;
    tillora::ByteArrayPairPtr getImage(const std::string &deviceKey, Ice::Int pageSize, Ice::Int pageNumber,
                                       const Ice::Current &current) override;
    tillora::DeviceListPairPtr getControlDevices(const std::string &centralControlKey, Ice::Int pageSize,
                                                 Ice::Int pageNumber, const Ice::Current &current) override;
    tillora::UserInfoPtr getUserInfo(const std::string &idCard, const Ice::Current &current) override;
    tillora::DevicePtr getDeviceInfo(const std::string &deviceKey, const Ice::Current &current) override;
    tillora::DeviceDataListPairPtr getDeviceDatasByDevice(const std::string &deviceKey,
                                                          const std::string &startTime,
                                                          const std::string &endTime,
                                                          tillora::zSampleDensity density, Ice::Long pageSize,
                                                          Ice::Long pageNumber,
                                                          const Ice::Current &current) override;
    bool insertDeviceDatas(const tillora::DeviceDataSeq &datas, const Ice::Current &current) override;
    tillora::OperateLogListPairPtr getOperateLogsByDevice(const std::string &deviceKey,
                                                          const std::string &startTime,
                                                          const std::string &endTime, Ice::Long pageSize,
                                                          Ice::Long pageNumber,
                                                          const Ice::Current &current) override;
    tillora::OperateLogListPairPtr getOperateLogsByTime(const std::string &startTime,
                                                        const std::string &endTime, Ice::Long pageSize,
                                                        Ice::Long pageNumber,
                                                        const Ice::Current &current) override;
    bool insertOperateLog(const tillora::OperateLogPtr &log, const Ice::Current &current) override;

private:
    // Null when the login has no callback, so callers test the result before using it.
    tillora::CallbackClientPrx Target(const std::string &login) const;

    const std::string m_login;
    const std::shared_ptr<ZuTestSessionBook> m_book;
    // Guards m_callback. setCallback takes the book's lock while holding this one, so the book
    // must not call into a session under its own lock.
    std::mutex m_mutex;
    // Null until setCallback; kept so that destroy can name exactly the registration this session
    // made.
    tillora::CallbackClientPrx m_callback;
};

} // namespace zutest
