#include "ZuConnectionLifetime.h"

#include <Ice/Ice.h>
#include <IceUtil/Time.h>

#include <algorithm>

namespace zuice {

// The observer of one connection: it knows when the connection's time is up.
class ZuConnectionLifetime::Connection : public Ice::Instrumentation::ConnectionObserver
{
public:
    explicit Connection(int seconds)
        : m_end(IceUtil::Time::now(IceUtil::Time::Monotonic) + IceUtil::Time::seconds(seconds))
    {
    }

    void attach() override {}
    void detach() override {}
    void failed(const std::string &) override {}
    void sentBytes(Ice::Int) override {}

    // Ice reads on under this call and closes the connection with what it throws.
    void receivedBytes(Ice::Int) override
    {
        if (IceUtil::Time::now(IceUtil::Time::Monotonic) >= m_end)
            throw Ice::ConnectionTimeoutException(__FILE__, __LINE__);
    }

private:
    const IceUtil::Time m_end;
};

ZuConnectionLifetime::ZuConnectionLifetime(const std::string &adapterName, int seconds)
    : m_adapterName(adapterName)
    , m_seconds(std::max(1, seconds))
{
}

Ice::Instrumentation::ObserverPtr ZuConnectionLifetime::getConnectionEstablishmentObserver(const Ice::EndpointPtr &,
                                                                                          const std::string &)
{
    return nullptr;
}

Ice::Instrumentation::ObserverPtr ZuConnectionLifetime::getEndpointLookupObserver(const Ice::EndpointPtr &)
{
    return nullptr;
}

Ice::Instrumentation::ConnectionObserverPtr
ZuConnectionLifetime::getConnectionObserver(const Ice::ConnectionInfoPtr &info, const Ice::EndpointPtr &endpoint,
                                            Ice::Instrumentation::ConnectionState,
                                            const Ice::Instrumentation::ConnectionObserverPtr &old)
{
    // Called again at each change of state: the connection keeps the time it began with.
    if (old && dynamic_cast<Connection *>(old.get()))
        return old;
    if (!info || !info->incoming || info->adapterName != m_adapterName)
        return nullptr;
    // The one datagram "connection" serves every sender.
    if (endpoint && endpoint->getInfo() && endpoint->getInfo()->datagram())
        return nullptr;
    return new Connection(m_seconds);
}

Ice::Instrumentation::ThreadObserverPtr
ZuConnectionLifetime::getThreadObserver(const std::string &, const std::string &, Ice::Instrumentation::ThreadState,
                                        const Ice::Instrumentation::ThreadObserverPtr &)
{
    return nullptr;
}

Ice::Instrumentation::InvocationObserverPtr
ZuConnectionLifetime::getInvocationObserver(const Ice::ObjectPrx &, const std::string &, const Ice::Context &)
{
    return nullptr;
}

Ice::Instrumentation::DispatchObserverPtr ZuConnectionLifetime::getDispatchObserver(const Ice::Current &, Ice::Int)
{
    return nullptr;
}

void ZuConnectionLifetime::setObserverUpdater(const Ice::Instrumentation::ObserverUpdaterPtr &)
{
}

} // namespace zuice
