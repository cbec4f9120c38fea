#include "ZuAGlacierClient.h"

#include "ZuException.h"
#include "ZuIceRuntime.h"

#include <Ice/Ice.h>

#include <algorithm>

namespace zuice {

namespace {

// The bound of a session ping or destruction when the client has no time-out of its own.
const int DefaultSessionCallTimeout = 10000;

} // namespace

class ZuAGlacierClient::KeepAliveThread : public IceUtil::Thread
{
public:
    explicit KeepAliveThread(ZuAGlacierClient *client)
        : IceUtil::Thread("ZuAGlacierClient keep-alive")
        , m_client(client)
    {
    }

    void run() override { m_client->keepAliveLoop(); }

private:
    ZuAGlacierClient *m_client;
};

ZuAGlacierClient::ZuAGlacierClient(const std::string &routerName, const std::string &host, long port,
                                   const std::string &user, const std::string &password,
                                   long keepAlive, DeliveryMode mode, int timeout)
    : ZuAClient(mode, timeout)
    , m_routerName(routerName)
    , m_host(host)
    , m_port(port)
    , m_user(user)
    , m_password(password)
    , m_keepAlivePeriod(keepAlive)
{
}

ZuAGlacierClient::ZuAGlacierClient(const ZuAGlacierClient &other)
    : ZuAClient(other)
    , m_routerName(other.m_routerName)
    , m_host(other.m_host)
    , m_port(other.m_port)
    , m_user(other.m_user)
    , m_password(other.m_password)
    , m_keepAlivePeriod(other.m_keepAlivePeriod)
{
}

ZuAGlacierClient &ZuAGlacierClient::operator=(const ZuAGlacierClient &other)
{
    if (this != &other) {
        ZuAClient::operator=(other);
        std::lock_guard<std::mutex> attempt(m_attemptMutex);
        m_routerName = other.m_routerName;
        m_host = other.m_host;
        m_port = other.m_port;
        m_user = other.m_user;
        m_password = other.m_password;
    }
    return *this;
}

ZuAGlacierClient::~ZuAGlacierClient()
{
    stopKeepAlive();
    discardSession();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_session = nullptr;
        m_router = nullptr;
        m_adapter = nullptr;
    }
    // The client base destroys the communicator.
}

bool ZuAGlacierClient::initialize()
{
    std::lock_guard<std::mutex> attempt(m_attemptMutex);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connected = false;
        m_connecting = true;
    }
    // The old session would stay on the router (and in the server's books) as long as its
    // connection lives; the client base then destroys the old communicator.
    discardSession();
    if (!ZuAClient::initialize() || !connectSession(currentCommunicator())) {
        finishAttempt(false);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connected = true;
        m_connecting = false;
    }
    onConnected();
    m_connectedCondition.notify_all();
    return true;
}

bool ZuAGlacierClient::connectSession(const Ice::CommunicatorPtr &communicator)
{
    try {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_keepAliveStopped)
                return false;
        }
        Glacier2::RouterPrx router = Glacier2::RouterPrx::uncheckedCast(communicator->getDefaultRouter());
        // The invocation time-out bounds every call on the router. A proxy (connection) time-out
        // would give the router proxy a second connection, and the router serves routed calls
        // only on the connection that created the session.
        if (m_timeout != 0)
            router = router->ice_invocationTimeout(m_timeout);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_router = router;
        }
        const Glacier2::SessionPrx session = createSession();
        if (!session)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_session = session;
        }
        const Ice::ObjectAdapterPtr adapter =
            communicator->createObjectAdapterWithRouter("ZuAGlacierClient", router);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_adapter = adapter;
        }
        onCreateCallback(session);
        adapter->activate();

        // An idle client loses its session when the router's session time-out or its connection
        // time-out runs out, whichever is positive and shorter.
        const long period = keepAlivePeriod(static_cast<long>(router->getSessionTimeout()),
                                            router->getACMTimeout());
        if (period > 0)
            router->ice_getConnection()->setACM(static_cast<Ice::Int>(period), IceUtil::None,
                                                Ice::HeartbeatAlways);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keepAlivePeriod = period;
        if (!m_keepAliveOn && !m_keepAliveStopped) {
            m_keepAliveOn = true;
            m_keepAliveThread = new KeepAliveThread(this);
            m_keepAliveControl = m_keepAliveThread->start();
        }
        return true;
    } catch (const IceUtil::Exception &e) {
        writeLog(ZuIceRuntime::describe(e));
    } catch (const ZuException &e) {
        writeLog(e.what());
    }
    return false;
}

void ZuAGlacierClient::discardSession()
{
    Glacier2::SessionPrx session;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        session = m_session;
    }
    if (!session)
        return;
    try {
        session->ice_invocationTimeout(sessionCallTimeout())->destroy();
    } catch (const IceUtil::Exception &) {
        // Best effort: the session may be gone with its router already.
    }
}

void ZuAGlacierClient::finishAttempt(bool connected)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connected = connected;
        m_connecting = false;
    }
    m_connectedCondition.notify_all();
}

void ZuAGlacierClient::onAppendInitData(Ice::InitializationData &data) const
{
    const Ice::PropertiesPtr &properties = data.properties;
    properties->setProperty("Ice.Default.Router", _routerConnStr());
    properties->setProperty("Callback.Client.Endpoints", "");
    // The Ice 3.7 name of "Ice.ACM.Client": no connection management on client connections; the
    // router connection gets its own settings once connected.
    properties->setProperty("Ice.ACM.Client.Timeout", "0");
    properties->setProperty("Ice.RetryIntervals", "1");
    properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
    properties->setProperty("Ice.Admin.InstanceName", "client");
    properties->setProperty("IceMX.Metrics.Debug.GroupBy", "id");
    properties->setProperty("IceMX.Metrics.ByParent.GroupBy", "parent");
    properties->setProperty("Ice.Override.CloseTimeout", std::to_string(sessionCallTimeout()));
}

Glacier2::RouterPrx ZuAGlacierClient::router() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_router;
}

Glacier2::SessionPrx ZuAGlacierClient::session() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_session;
}

Glacier2::SessionPrx ZuAGlacierClient::createSession()
{
    try {
        return router()->createSession(m_user, m_password);
    } catch (const IceUtil::Exception &e) {
        handleException(e);
    }
    return nullptr;
}

Ice::Identity ZuAGlacierClient::createCallbackIdentity(const std::string &name)
{
    Ice::Identity identity;
    identity.name = name;
    identity.category = router()->getCategoryForClient();
    return identity;
}

Ice::ObjectPrx ZuAGlacierClient::registerCallback(const Ice::ObjectPtr &servant, const std::string &name)
{
    Ice::ObjectAdapterPtr adapter;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        adapter = m_adapter;
    }
    return adapter->add(servant, createCallbackIdentity(name));
}

bool ZuAGlacierClient::isConnectedToServer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connected;
}

bool ZuAGlacierClient::reConnected()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_connecting) {
            m_connectedCondition.wait(lock, [this] { return !m_connecting; });
            return m_connected;
        }
        if (m_connected)
            return true;
    }
    return initialize();
}

void ZuAGlacierClient::waitForConnectedOver() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_connectedCondition.wait(lock, [this] { return !m_connecting; });
}

void ZuAGlacierClient::onConnected()
{
}

void ZuAGlacierClient::stopKeepAlive()
{
    IceUtil::ThreadPtr thread;
    Ice::CommunicatorPtr attempting;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keepAliveOn = false;
        m_keepAliveStopped = true;
        thread.swap(m_keepAliveThread);
        if (m_connecting)
            attempting = m_communicator;
    }
    m_keepAliveWake.notify_all();
    if (!thread || m_keepAliveControl == IceUtil::ThreadControl())
        return;
    // An attempt of the keep-alive thread on a silent router would hold the join for as long as
    // Ice waits for a connection; destroying its communicator ends its calls at once.
    ZuIceRuntime::destroy(attempting);
    m_keepAliveControl.join();
}

long ZuAGlacierClient::keepAlivePeriod(long sessionTimeout, long acmTimeout)
{
    if (sessionTimeout > 0 && acmTimeout > 0)
        return std::min(sessionTimeout, acmTimeout);
    return std::max(sessionTimeout, acmTimeout) > 0 ? std::max(sessionTimeout, acmTimeout) : 0;
}

std::chrono::milliseconds ZuAGlacierClient::keepAlivePause(long period)
{
    const long longest = 20000;
    if (period <= 0)
        return std::chrono::milliseconds(longest);
    return std::chrono::milliseconds(std::clamp(period * 1000 / 3, 1000L, longest));
}

std::string ZuAGlacierClient::_routerConnStr() const
{
    return m_routerName + "/router:ssl -p " + std::to_string(m_port) + " -h " + m_host;
}

int ZuAGlacierClient::sessionCallTimeout() const
{
    return m_timeout > 0 ? m_timeout : DefaultSessionCallTimeout;
}

void ZuAGlacierClient::keepAliveLoop()
{
    for (;;) {
        Glacier2::SessionPrx session;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_keepAliveOn)
                return;
            m_keepAliveWake.wait_for(lock, keepAlivePause(m_keepAlivePeriod),
                                     [this] { return !m_keepAliveOn; });
            if (!m_keepAliveOn)
                return;
            // An attempt of another thread replaces the session; ping the next one.
            if (m_connecting)
                continue;
            session = m_session;
        }
        try {
            const CallScope scope(*this);
            if (!session || !scope.isOpen())
                throw IceUtil::NullHandleException(__FILE__, __LINE__);
            session->ice_invocationTimeout(sessionCallTimeout())->ice_ping();
            continue;
        } catch (const IceUtil::Exception &) {
            // Lost: reconnect below. The attempt logs its own failure.
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_keepAliveOn)
                return;
            // Another thread's attempt replaced the session meanwhile: nothing is lost.
            if (m_connecting || m_session != session)
                continue;
            m_connected = false;
        }
        try {
            reConnected();
        } catch (const std::exception &e) {
            writeLog(e.what());
        } catch (...) {
            writeLog("reconnection failed");
        }
    }
}

} // namespace zuice
