#pragma once

#include "zutillora_global.h"
#include "ZuAGlacierServer.h"

#include <cstddef>
#include <memory>
#include <string>

namespace tillora {

class ZuDatabaseHolder;
class ZuIDatabase;

// The farm-control server behind a Glacier2 router: a Glacier2 server of the session base that
// owns its farm database. ZuServerClientCreator::CreateServer gives it its session manager and
// login check; the host calls initialize and deletes the server at the end, which destroys the
// database.
//
// The database is shared with the login check and the sessions through a ZuDatabaseHolder: a
// database replaced by setDataBase goes once no call uses it any more. When the server stops (is
// deleted or started again) the push store forgets the sessions it served.
class ZUTILLORA_EXPORT ZuTilloraServer : public zuice::ZuAGlacierServer
{
public:
    // The first six go to the Glacier2 server base; the server takes database over.
    ZuTilloraServer(const std::string &name, const std::string &host, long tcpPort, long udpPort, long sslPort,
                    long poolMax, ZuIDatabase *database);
    ZuTilloraServer(const ZuTilloraServer &) = delete;
    ZuTilloraServer &operator=(const ZuTilloraServer &) = delete;
    // Stops serving, then destroys the database.
    ~ZuTilloraServer() override;

    bool initialize() override;

    const ZuIDatabase *getDataBase() const;
    // Destroys the database held so far (once no call uses it) and takes database over.
    void setDataBase(ZuIDatabase *database);

    void onCreateAdapter(Ice::ObjectAdapterPtr adapter) override;

    // The farm sessions alive on the routers' connections to this server.
    std::size_t sessionCount() const;

    // What the login check and the session manager reach the database through.
    const std::shared_ptr<ZuDatabaseHolder> &databaseHolder() const { return m_database; }

private:
    // Drops the push-store entries of the sessions that communicator served.
    void forgetSessionsOf(const Ice::CommunicatorPtr &communicator) const;

    std::shared_ptr<ZuDatabaseHolder> m_database;
};

} // namespace tillora
