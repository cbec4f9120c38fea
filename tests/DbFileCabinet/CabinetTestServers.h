#pragma once

#include "FakeCabinetService.h"
#include "TestFileServer.h"
#include "ZuTestCerts.h"

#include <memory>

// What a cabinet under test talks to: a temporary current folder with IceSSL files in "certs",
// the test's web service and an Ice file server over the folder "fileserver" in it.
class CabinetTestServers
{
public:
    CabinetTestServers();
    ~CabinetTestServers();

    // False, with the reason in Error, when one of them could not be started.
    bool IsValid() const;
    QString Error() const;

    zutest::ZuTestCertsFolder &Certs();
    FakeCabinetService &Service();
    TestFileServer &FileServer();
    QString FileServerRoot() const;

private:
    std::unique_ptr<zutest::ZuTestCertsFolder> m_certs;
    std::unique_ptr<FakeCabinetService> m_service;
    std::unique_ptr<TestFileServer> m_fileServer;
    QString m_error;
};
