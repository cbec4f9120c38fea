/*
 * Adds counters and farm protocol callbacks to the hooks of the Glacier2 client base. A new
 * listener gets its own set of typed callbacks, and a new session gets a new callback object,
 * which the getters then hand out. The counters are atomic; the handles and the session hook are
 * guarded by m_testMutex, as hooks and test code may run in different threads.
 */
#include "TestGlacierClient.h"

#include <Ice/Ice.h>

TestGlacierClient::TestGlacierClient(quint16 routerPort, const std::string &user, const std::string &password,
                                     int timeout, const std::string &routerName)
    : zuice::ZuAGlacierClient(routerName, "127.0.0.1", routerPort, user, password, 5000,
                              zuice::DeliveryTwoway, timeout)
{
}

TestGlacierClient::TestGlacierClient(const TestGlacierClient &other)
    : zuice::ZuAGlacierClient(other)
{
}

TestGlacierClient::~TestGlacierClient()
{
    // No attempt may call the hooks below once this part is gone.
    stopKeepAlive();
}

tillora::ServerSessionPrx TestGlacierClient::serverSession() const
{
    // An unchecked cast makes no remote call and does not verify the type; a null session stays
    // null.
    return tillora::ServerSessionPrx::uncheckedCast(session());
}

TestCallbackClientPtr TestGlacierClient::callbackObject() const
{
    std::lock_guard<std::mutex> lock(m_testMutex);
    return m_callbackObject;
}

void TestGlacierClient::response()
{
    ++responses;
}

void TestGlacierClient::sent()
{
    ++sents;
}

void TestGlacierClient::exception(const IceUtil::Exception &exception) const
{
    // Counted before the base handler runs, so a test that has seen the count rise may still have
    // to wait for what the base does, such as its log text.
    ++exceptions;
    zuice::ZuAGlacierClient::exception(exception);
}

tillora::Callback_ServerSession_updateDevicePtr TestGlacierClient::updateDeviceCallback() const
{
    std::lock_guard<std::mutex> lock(m_testMutex);
    return m_updateDevice;
}

tillora::Callback_ServerSession_getCentralControlsPtr TestGlacierClient::getCentralControlsCallback() const
{
    std::lock_guard<std::mutex> lock(m_testMutex);
    return m_getCentralControls;
}

tillora::Callback_ServerSession_getDevicesPtr TestGlacierClient::getDevicesCallback() const
{
    std::lock_guard<std::mutex> lock(m_testMutex);
    return m_getDevices;
}

Ice::PropertiesPtr TestGlacierClient::clientProperties() const
{
    Ice::InitializationData data;
    // A fresh property set filled by the base's own hook, so no communicator has to be created to
    // inspect it.
    data.properties = Ice::createProperties();
    onAppendInitData(data);
    return data.properties;
}

void TestGlacierClient::onCreateListener(zuice::ZuListenerPtr listener)
{
    using zuice::ZuListener;
    ++listeners;
    std::lock_guard<std::mutex> lock(m_testMutex);
    // The typed callbacks are bound to this listener, so they have to be rebuilt for the next one.
    // Operations with a result use dropResponse, which leaves the responses counter alone.
    m_updateDevice = tillora::newCallback_ServerSession_updateDevice(listener, &ZuListener::response,
                                                                     &ZuListener::exception, &ZuListener::sent);
    m_getCentralControls = tillora::newCallback_ServerSession_getCentralControls(
        listener, &ZuListener::dropResponse<tillora::CentralControlListPairPtr>, &ZuListener::exception,
        &ZuListener::sent);
    m_getDevices = tillora::newCallback_ServerSession_getDevices(
        listener, &ZuListener::dropResponse<tillora::DeviceListPairPtr>, &ZuListener::exception,
        &ZuListener::sent);
}

void TestGlacierClient::setSessionHook(const std::function<void()> &hook)
{
    std::lock_guard<std::mutex> lock(m_testMutex);
    m_sessionHook = hook;
}

void TestGlacierClient::onCreateCallback(const Glacier2::SessionPrx &session)
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(m_testMutex);
        // Copied under the lock but run outside it, so a hook may block or call setSessionHook
        // without a deadlock.
        hook = m_sessionHook;
    }
    if (hook)
        hook();
    const TestCallbackClientPtr object = new TestCallbackClient;
    const tillora::CallbackClientPrx callback =
        tillora::CallbackClientPrx::uncheckedCast(registerCallback(object, "CallbackClient"));
    tillora::ServerSessionPrx::uncheckedCast(session)->setCallback(callback);
    {
        // Published after setCallback has returned: if that call throws, callbackObject() keeps
        // the previous object and createCallbacks does not rise.
        std::lock_guard<std::mutex> lock(m_testMutex);
        m_callbackObject = object;
    }
    ++createCallbacks;
}

void TestGlacierClient::onConnected()
{
    ++connects;
}
