#pragma once

#include "zuice_global.h"
#include "ZuAClient.h"

#include <Glacier2/Router.h>
#include <Glacier2/Session.h>
#include <Ice/ObjectAdapter.h>
#include <IceUtil/Thread.h>

#include <chrono>
#include <condition_variable>
#include <string>

namespace zuice {

// The base of a client that reaches its server through a Glacier2 router. initialize makes one
// connection attempt: a new communicator routed through "<routerName>/router:ssl -p P -h H", a
// Glacier2 session for the user and password, the callback adapter "ZuAGlacierClient" through the
// router (the derived client registers its callback objects in onCreateCallback), then
// onConnected. The first success starts the keep-alive thread, which pings the session often
// enough for the router never to drop it and makes a new attempt when a ping fails, until the
// client is destroyed.
//
// Keep-alive: T is the smallest positive of the router's session time-out and its connection
// (ACM) time-out; the thread pings every T/3, at least every 20 s and at most every second, and the
// router connection sends heartbeats every T. The pause ends at once when the client goes.
//
// A reconnection first destroys the old session (best effort, bounded), then the old communicator.
// Attempts never overlap. The password is held in memory only and never logged.
//
// A derived client calls stopKeepAlive() first thing in its destructor, so that no attempt (and so
// no hook) runs while it is half destroyed. A copy takes the connection settings only.
class ZUICE_EXPORT ZuAGlacierClient : public ZuAClient
{
public:
    ZuAGlacierClient(const std::string &routerName, const std::string &host, long port,
                     const std::string &user, const std::string &password, long keepAlive,
                     DeliveryMode mode, int timeout);
    ZuAGlacierClient(const ZuAGlacierClient &other);
    ZuAGlacierClient &operator=(const ZuAGlacierClient &other);
    ~ZuAGlacierClient() override;

    // One connection attempt; true on success. Failures are logged and answered with false.
    bool initialize() override;
    void onAppendInitData(Ice::InitializationData &data) const override;

    // The router and session of the last success (null before the first).
    Glacier2::RouterPrx router() const;
    Glacier2::SessionPrx session() const;

    // Asks the router for a session with the client's user and password; Ice failures (a refused
    // login among them) leave as ZuIceException. For the session hook and after a success.
    Glacier2::SessionPrx createSession();
    // The name in the category the router gave this client (asks the router each time).
    Ice::Identity createCallbackIdentity(const std::string &name);
    // Adds servant to the callback adapter under createCallbackIdentity(name); its proxy.
    Ice::ObjectPrx registerCallback(const Ice::ObjectPtr &servant, const std::string &name);

    // The last attempt succeeded and no ping has failed since.
    bool isConnectedToServer() const;
    // Connected: true at once. An attempt running: waits for it and answers its outcome.
    // Otherwise makes an attempt.
    bool reConnected();
    // Returns once no attempt is running (at once when none is).
    void waitForConnectedOver() const;

protected:
    // Called by every successful attempt with the new session, after the callback adapter exists
    // and before it is activated; runs in the attempt's thread and must not start an attempt.
    virtual void onCreateCallback(const Glacier2::SessionPrx &session) = 0;
    // Called at the end of every successful attempt. Does nothing here.
    virtual void onConnected();

    // Ends the keep-alive thread (cutting short a pause or an attempt it runs) and waits for it;
    // no attempt is started by it afterwards. Idempotent.
    void stopKeepAlive();

    // T: the smallest positive of the router's session and connection time-outs (seconds), 0 when
    // neither is positive.
    static long keepAlivePeriod(long sessionTimeout, long acmTimeout);
    // The pause between two pings for T: T/3 within 1 s to 20 s; 20 s when T is 0.
    static std::chrono::milliseconds keepAlivePause(long period);

private:
    class KeepAliveThread;

    std::string _routerConnStr() const;
    void finishAttempt(bool connected);
    bool connectSession(const Ice::CommunicatorPtr &communicator);
    void discardSession();
    void keepAliveLoop();
    // Bound of the keep-alive ping and of the session's destruction.
    int sessionCallTimeout() const;

    std::string m_routerName;
    std::string m_host;
    long m_port;
    std::string m_user;
    std::string m_password;
    IceUtil::ThreadPtr m_keepAliveThread;
    IceUtil::ThreadControl m_keepAliveControl;
    long m_keepAlivePeriod;
    bool m_keepAliveOn = false;
    bool m_keepAliveStopped = false;
    bool m_connected = false;
    bool m_connecting = false;
    mutable std::condition_variable m_connectedCondition;
    std::condition_variable m_keepAliveWake;
    std::mutex m_attemptMutex;
    Ice::ObjectAdapterPtr m_adapter;
    Glacier2::RouterPrx m_router;
    Glacier2::SessionPrx m_session;
};

} // namespace zuice
