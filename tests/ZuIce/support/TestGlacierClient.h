#pragma once

#include "TestCallbackClient.h"
#include "ZuAGlacierClient.h"

#include <session.h>

#include <atomic>
#include <functional>
#include <mutex>

// A Glacier2 client of the session base as the farm client uses it: its session hook registers a
// TestCallbackClient as "CallbackClient" and hands it to the session with setCallback; it counts
// its hooks and the outcomes of asynchronous calls, and builds typed callbacks of the farm
// protocol on each new listener.
class TestGlacierClient : public zuice::ZuAGlacierClient
{
public:
    TestGlacierClient(quint16 routerPort, const std::string &user, const std::string &password,
                      int timeout = 0, const std::string &routerName = "ZuTilloraRouter");
    // Takes the base's settings; counters and callbacks start afresh.
    TestGlacierClient(const TestGlacierClient &other);
    ~TestGlacierClient() override;

    // The session as a farm session (null before the first success).
    tillora::ServerSessionPrx serverSession() const;
    // The callback object of the last success.
    TestCallbackClientPtr callbackObject() const;

    void response() override;
    void sent() override;
    void exception(const IceUtil::Exception &exception) const override;

    tillora::Callback_ServerSession_updateDevicePtr updateDeviceCallback() const;
    tillora::Callback_ServerSession_getCentralControlsPtr getCentralControlsCallback() const;
    tillora::Callback_ServerSession_getDevicesPtr getDevicesCallback() const;

    // The client's Ice properties as the base sets them.
    Ice::PropertiesPtr clientProperties() const;

    // Runs in every session hook, before the callback object is registered.
    void setSessionHook(const std::function<void()> &hook);

    using ZuAGlacierClient::keepAlivePause;
    using ZuAGlacierClient::keepAlivePeriod;

    std::atomic<int> listeners{0};
    std::atomic<int> createCallbacks{0};
    std::atomic<int> connects{0};
    std::atomic<int> responses{0};
    std::atomic<int> sents{0};
    mutable std::atomic<int> exceptions{0};

protected:
    void onCreateListener(zuice::ZuListenerPtr listener) override;
    void onCreateCallback(const Glacier2::SessionPrx &session) override;
    void onConnected() override;

private:
    mutable std::mutex m_testMutex;
    TestCallbackClientPtr m_callbackObject;
    std::function<void()> m_sessionHook;
    tillora::Callback_ServerSession_updateDevicePtr m_updateDevice;
    tillora::Callback_ServerSession_getCentralControlsPtr m_getCentralControls;
    tillora::Callback_ServerSession_getDevicesPtr m_getDevices;
};
