/*
 * Wires the test verifier and session manager, both working on one book, into the Glacier server
 * base. The ports are fixed at construction, the two objects are made in Start.
 */
#include "ZuTestSessionServer.h"

#include "ZuTestPermissionsVerifier.h"
#include "ZuTestSessionManager.h"
#include "ZuTestSupport.h"

namespace zutest {

namespace {

long PortAt(const QList<quint16> &ports, int index)
{
    // Answers 0 for an entry the list does not have.
    return ports.size() > index ? ports.at(index) : 0;
}

} // namespace

// Picks the ports once and delegates, because the base needs three separate values out of one
// FreePorts list.
ZuTestSessionServer::ZuTestSessionServer(const std::string &name, long poolMax)
    : ZuTestSessionServer(name, poolMax, FreePorts(3))
{
}

ZuTestSessionServer::ZuTestSessionServer(const std::string &name, long poolMax, const QList<quint16> &ports)
    : zuice::ZuAGlacierServer(name, "127.0.0.1", PortAt(ports, 0), PortAt(ports, 1), PortAt(ports, 2),
                              poolMax)
    , m_book(std::make_shared<ZuTestSessionBook>())
{
}

ZuTestSessionServer::~ZuTestSessionServer() = default;

bool ZuTestSessionServer::Start(bool withVerifier, bool withSessionManager,
                                const std::vector<std::string> &routerAddresses, const std::string &routerSubject)
{
    initGlacier("127.0.0.1", 0,
                withVerifier ? new ZuTestPermissionsVerifier(m_book) : nullptr,
                withSessionManager ? new ZuTestSessionManager(m_book) : nullptr, routerAddresses, routerSubject);
    return initialize();
}

} // namespace zutest
