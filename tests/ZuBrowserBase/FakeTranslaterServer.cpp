/*
 * Hosts an Ice servant in the test process that records each request and lets the test's handler
 * answer it. The constructor sets up IceSSL, opens one TCP and one SSL endpoint and reads back the
 * ports they got. Calls arrive on Ice's threads, so the record is shared under m_mutex.
 */
#include "FakeTranslaterServer.h"
#include "IceSslSetup.h"

#include <Ice/Ice.h>

class FakeTranslaterServer::Servant : public zubs::zTranslater
{
public:
    Servant(FakeTranslaterServer &server, Handler handler)
        : m_server(server)
        , m_handler(std::move(handler))
    {
    }

    zubs::zTransWordSeq transWord(const zubs::zTransWordSeq &words, const Ice::Current &current) override
    {
        {
            // The lock ends before the handler runs, so a slow handler holds up neither other
            // requests nor calls().
            QMutexLocker locker(&m_server.m_mutex);
            m_server.m_calls.append({int(words.size()), QString::fromStdString(current.con->toString()),
                                     current.con->getEndpoint()->getInfo()->secure()});
        }
        return m_handler(words, current);
    }

private:
    FakeTranslaterServer &m_server;
    Handler m_handler;
};

FakeTranslaterServer::FakeTranslaterServer(Handler handler)
{
    zubs::IceSslSetup::registerPlugin();
    Ice::InitializationData data;
    data.properties = Ice::createProperties();
    zubs::IceSslSetup::setProperties(data.properties, "s");
    data.properties->setProperty("Fake.Endpoints", "tcp -h 127.0.0.1 -p 0:ssl -h 127.0.0.1 -p 0");
    data.properties->setProperty("Ice.ThreadPool.Server.Size", "10");
    data.properties->setProperty("Ice.ThreadPool.Server.SizeMax", "20");
    m_communicator = Ice::initialize(data);
    Ice::ObjectAdapterPtr adapter = m_communicator->createObjectAdapter("Fake");
    adapter->add(new Servant(*this, std::move(handler)), Ice::stringToIdentity("theTranslater"));
    adapter->activate();
    for (const Ice::EndpointPtr &endpoint : adapter->getEndpoints()) {
        const Ice::EndpointInfoPtr info = endpoint->getInfo();
        // An SSL endpoint wraps the TCP one, so its port is found in the underlying info.
        const auto ip = Ice::IPEndpointInfoPtr::dynamicCast(info->secure() ? info->underlying : info);
        (info->secure() ? m_sslPort : m_tcpPort) = ip->port;
    }
}

FakeTranslaterServer::~FakeTranslaterServer()
{
    // The servant refers to this object, so Ice must stop before the members go.
    m_communicator->destroy();
}

QList<FakeTranslaterServer::Call> FakeTranslaterServer::calls() const
{
    QMutexLocker locker(&m_mutex);
    return m_calls;
}

void FakeTranslaterServer::clearCalls()
{
    QMutexLocker locker(&m_mutex);
    m_calls.clear();
}
