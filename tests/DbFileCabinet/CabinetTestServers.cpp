/*
 * Brings up the certificate folder, the web service and the file server in that order, and stops
 * at the first failure with its reason in m_error. Callers must check IsValid first, because
 * FileServer dereferences a pointer that stays null after an early return.
 */
#include "CabinetTestServers.h"

#include "DiskFileDevice.h"

#include <QDir>

CabinetTestServers::CabinetTestServers()
    : m_certs(std::make_unique<zutest::ZuTestCertsFolder>())
    , m_service(std::make_unique<FakeCabinetService>())
{
    if (!m_certs->IsValid()) {
        m_error = m_certs->Error();
        return;
    }
    if (!m_service->Start()) {
        m_error = QStringLiteral("the web service did not start");
        return;
    }
    QDir().mkpath(FileServerRoot());
    m_fileServer = std::make_unique<TestFileServer>(std::make_unique<zuft::DiskFileDevice>(FileServerRoot()));
    if (!m_fileServer->IsRunning())
        m_error = QStringLiteral("the file server did not start");
}

CabinetTestServers::~CabinetTestServers()
{
    // The file server goes before m_certs, a member destroyed after this body, whose folder
    // contains the served root.
    m_fileServer.reset();
    m_service.reset();
}

bool CabinetTestServers::IsValid() const
{
    return m_error.isEmpty();
}

QString CabinetTestServers::Error() const
{
    return m_error;
}

zutest::ZuTestCertsFolder &CabinetTestServers::Certs()
{
    return *m_certs;
}

FakeCabinetService &CabinetTestServers::Service()
{
    return *m_service;
}

TestFileServer &CabinetTestServers::FileServer()
{
    return *m_fileServer;
}

QString CabinetTestServers::FileServerRoot() const
{
    return m_certs->Path() + QStringLiteral("/fileserver");
}
