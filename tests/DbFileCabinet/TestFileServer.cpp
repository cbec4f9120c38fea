/*
 * Starts a loopback file server on three free ports, with the given device wrapped so that its
 * calls are logged. The wrapper and this object share one log, which tests read and adjust through
 * Log() while the server runs.
 */
#include "TestFileServer.h"

#include "ZuFileTransfer.h"
#include "ZuTestSupport.h"

#include <QDebug>

TestFileServer::TestFileServer(std::unique_ptr<zuft::IIODevice> device)
    : m_log(std::make_shared<ObservedDevice::Log>())
{
    const QList<quint16> ports = zutest::FreePorts(3);
    m_address = zuft::FileServerAddress(QStringLiteral("127.0.0.1"), ports.at(0), ports.at(1), ports.at(2));
    auto observed = std::make_unique<ObservedDevice>(std::move(device), m_log);
    m_server.reset(zuft::ZuFileTransfer::CreateServer("127.0.0.1", m_address.tcpPort, m_address.udpPort,
                                                      m_address.sslPort, *observed.release(), 16));
    // A failed start only warns and leaves m_server null, so callers must check IsRunning().
    if (!m_server)
        qWarning("file server did not start: %s", zuft::ZuFileTransfer::message.c_str());
}

// Members are destroyed in reverse order, so the server goes before this object's hold on the log.
TestFileServer::~TestFileServer() = default;

bool TestFileServer::IsRunning() const
{
    return m_server != nullptr;
}

zuft::FileServerAddress TestFileServer::Address() const
{
    return m_address;
}

ObservedDevice::Log &TestFileServer::Log()
{
    return *m_log;
}
