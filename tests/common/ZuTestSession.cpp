/*
 * Serves one logged-in session of the test server. Messages travel from the sender's session
 * through Target and the shared ZuTestSessionBook to the callback proxy that the receiving login
 * registered, so sessions hold no reference to each other. setCallback opens that path for a login
 * and destroy takes it back. The data operations keep no state and answer with fixed values.
 */
#include "ZuTestSession.h"

#include <Ice/Ice.h>

namespace zutest {

namespace {

// A relay never holds a dispatch thread longer than this for a silent target.
const int RelayTimeout = 10000;

} // namespace

ZuTestSession::ZuTestSession(const std::string &login, const std::shared_ptr<ZuTestSessionBook> &book)
    : m_login(login)
    , m_book(book)
{
}

void ZuTestSession::ice_ping(const Ice::Current &) const
{
    // The ping is counted even when it is made to fail. The exception tells the caller that the
    // session is gone, while the servant stays registered and answers the next ping normally
    // unless another failure was requested.
    if (m_book->Pinged(m_login))
        throw Ice::ObjectNotExistException(__FILE__, __LINE__);
}

void ZuTestSession::destroy(const Ice::Current &current)
{
    tillora::CallbackClientPrx callback;
    {
        // The copy is made in a scope of its own, so that m_mutex is free again before the book is
        // called.
        std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_callback;
    }
    // Handing over this session's own proxy keeps a newer session's callback for the same login in
    // place. The proxy is null, and nothing is dropped, when no callback was set.
    m_book->DropCallback(m_login, callback);
    m_book->SessionDestroyed(m_login);
    // From here on the adapter answers calls on this identity with ObjectNotExistException.
    current.adapter->remove(current.id);
}

void ZuTestSession::setCallback(const tillora::CallbackClientPrx &callback, const Ice::Current &)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first non-null callback wins: later calls on the same session change neither this proxy
    // nor the book.
    if (m_callback)
        return;
    m_callback = callback;
    m_book->SetCallback(m_login, callback);
}

bool ZuTestSession::sendMessageToCentralControl(const std::string &text1,
                                                const std::string &centralControlUser,
                                                const std::string &text2, Ice::Long number,
                                                const Ice::ByteSeq &data, const Ice::Current &)
{
    const tillora::CallbackClientPrx target = Target(centralControlUser);
    // False means that the login has no callback or that the receiver itself answered false. An
    // exception from the callback, a timeout included, is not caught here and reaches the sender
    // as a failed call.
    return target && target->backMessageToCentralControl(text1, text2, number, data);
}

bool ZuTestSession::sendMessageToMobile(const std::string &mobileUser, Ice::Long number,
                                        const Ice::ByteSeq &data, const Ice::Current &)
{
    const tillora::CallbackClientPrx target = Target(mobileUser);
    return target && target->backMessageToMobile(number, data);
}

tillora::CentralControlListPairPtr ZuTestSession::getCentralControls(const std::string &userId, Ice::Int,
                                                                     Ice::Int, const Ice::Current &)
{
    if (userId == ZuTestSessionBook::FailingUserId)
        throw Ice::ObjectNotExistException(__FILE__, __LINE__);
    return new tillora::CentralControlListPair(0, tillora::CentralControlSeq());
}

void ZuTestSession::setCentralControlName(const std::string &, const std::string &, const Ice::Current &)
{
}

tillora::DeviceListPairPtr ZuTestSession::getDevices(const std::string &, Ice::Int, Ice::Int,
                                                     const Ice::Current &)
{
    return new tillora::DeviceListPair(0, tillora::DeviceSeq());
}

void ZuTestSession::updateDevice(const tillora::DevicePtr &, const tillora::DevicePtr &, const Ice::Current &)
{
}

tillora::ByteArrayPairPtr ZuTestSession::getImage(const std::string &, Ice::Int, Ice::Int, const Ice::Current &)
{
    return new tillora::ByteArrayPair(0, Ice::ByteSeq());
}

tillora::DeviceListPairPtr ZuTestSession::getControlDevices(const std::string &, Ice::Int, Ice::Int,
                                                            const Ice::Current &)
{
    return new tillora::DeviceListPair(0, tillora::DeviceSeq());
}

tillora::UserInfoPtr ZuTestSession::getUserInfo(const std::string &, const Ice::Current &)
{
    return nullptr;
}

tillora::DevicePtr ZuTestSession::getDeviceInfo(const std::string &, const Ice::Current &)
{
    return nullptr;
}

tillora::DeviceDataListPairPtr ZuTestSession::getDeviceDatasByDevice(const std::string &, const std::string &,
                                                                     const std::string &,
                                                                     tillora::zSampleDensity, Ice::Long,
                                                                     Ice::Long, const Ice::Current &)
{
    return new tillora::DeviceDataListPair(0, tillora::DeviceDataSeq());
}

// Reports success without storing anything, so getDeviceDatasByDevice still answers empty
// afterwards.
bool ZuTestSession::insertDeviceDatas(const tillora::DeviceDataSeq &, const Ice::Current &)
{
    return true;
}

tillora::OperateLogListPairPtr ZuTestSession::getOperateLogsByDevice(const std::string &, const std::string &,
                                                                     const std::string &, Ice::Long,
                                                                     Ice::Long, const Ice::Current &)
{
    return new tillora::OperateLogListPair(0, tillora::OperateLogSeq());
}

tillora::OperateLogListPairPtr ZuTestSession::getOperateLogsByTime(const std::string &, const std::string &,
                                                                   Ice::Long, Ice::Long, const Ice::Current &)
{
    return new tillora::OperateLogListPair(0, tillora::OperateLogSeq());
}

bool ZuTestSession::insertOperateLog(const tillora::OperateLogPtr &, const Ice::Current &)
{
    return true;
}

tillora::CallbackClientPrx ZuTestSession::Target(const std::string &login) const
{
    const tillora::CallbackClientPrx callback = m_book->Callback(login);
    // ice_invocationTimeout returns a new proxy, so the limit of 10000 ms holds for the relayed
    // call and the proxy in the book stays as registered. A null proxy is passed on as it is,
    // because a call through it would throw.
    return callback ? callback->ice_invocationTimeout(RelayTimeout) : callback;
}

} // namespace zutest
