#include "ZuTilloraServer.h"

#include "ZuDatabaseHolder.h"
#include "ZuFarmSessionManager.h"
#include "ZuIDatabase.h"
#include "ZuIceRuntime.h"
#include "ZuRefusalLog.h"

#include <Ice/Ice.h>

namespace tillora {

ZuTilloraServer::ZuTilloraServer(const std::string &name, const std::string &host, long tcpPort, long udpPort,
                                 long sslPort, long poolMax, ZuIDatabase *database)
    : zuice::ZuAGlacierServer(name, host, tcpPort, udpPort, sslPort, poolMax)
    , m_database(std::make_shared<ZuDatabaseHolder>(database))
{
}

ZuTilloraServer::~ZuTilloraServer()
{
    // No call runs once the communicator is destroyed; then the database can go.
    const Ice::CommunicatorPtr communicator = m_communicator;
    zuice::ZuIceRuntime::destroy(communicator);
    forgetSessionsOf(communicator);
    m_database->clear();
    // What its sessions refused and the log left out is told now, not at the window's end.
    ZuRefusalLog::instance().flush();
}

bool ZuTilloraServer::initialize()
{
    const Ice::CommunicatorPtr previous = m_communicator;
    const bool started = zuice::ZuAGlacierServer::initialize();
    // The base destroyed the previous communicator, and its sessions with it.
    forgetSessionsOf(previous);
    return started;
}

const ZuIDatabase *ZuTilloraServer::getDataBase() const
{
    return m_database->current().get();
}

void ZuTilloraServer::setDataBase(ZuIDatabase *database)
{
    m_database->replace(database);
}

std::size_t ZuTilloraServer::sessionCount() const
{
    return routerSessions()->size();
}

void ZuTilloraServer::onCreateAdapter(Ice::ObjectAdapterPtr adapter)
{
    zuice::ZuAGlacierServer::onCreateAdapter(adapter);
}

void ZuTilloraServer::forgetSessionsOf(const Ice::CommunicatorPtr &communicator) const
{
    const ZuFarmSessionManagerPtr manager = ZuFarmSessionManagerPtr::dynamicCast(m_sessionManager);
    if (manager && communicator)
        manager->store()->removeSessionsOf(communicator);
}

} // namespace tillora
