#pragma once

#include "ZuAGlacierServer.h"
#include "ZuTestSessionBook.h"

#include <QList>

#include <memory>
#include <string>
#include <vector>

namespace zutest {

// A Glacier2 server of the session base on 127.0.0.1 (free TCP, UDP and SSL ports) with the test
// permissions verifier and session manager over one ZuTestSessionBook: what a ZuTestGlacierRouter
// logs clients into. Named "ZuTilloraServer" unless told otherwise, so its objects are
// "<name>SessionVerifier" and "<name>SessionManager" on TcpPort(). Stopped when destroyed.
class ZuTestSessionServer : public zuice::ZuAGlacierServer
{
public:
    // poolMax: the most dispatch threads the server grows to.
    explicit ZuTestSessionServer(const std::string &name = "ZuTilloraServer", long poolMax = 8);
    ~ZuTestSessionServer() override;

    // Registers the verifier and the session manager (each when asked), served only to callers from
    // routerAddresses when any are given and, with routerSubject, only over IceSSL with that
    // certificate subject, and starts serving.
    bool Start(bool withVerifier = true, bool withSessionManager = true,
               const std::vector<std::string> &routerAddresses = std::vector<std::string>(),
               const std::string &routerSubject = std::string());

    const std::shared_ptr<ZuTestSessionBook> &Book() const { return m_book; }
    const std::string &Name() const { return m_name; }
    long TcpPort() const { return m_tcpPort; }
    long UdpPort() const { return m_udpPort; }
    long SslPort() const { return m_sslPort; }

private:
    ZuTestSessionServer(const std::string &name, long poolMax, const QList<quint16> &ports);

    const std::shared_ptr<ZuTestSessionBook> m_book;
};

} // namespace zutest
