#pragma once

#include "FileServerAddress.h"
#include "IFileSever.h"
#include "ObservedDevice.h"

#include <memory>

// An Ice file server on 127.0.0.1 over a device seen through an ObservedDevice. The IceSSL files
// are read from "certs" below the current folder (zutest::ZuTestCertsFolder).
class TestFileServer
{
public:
    // Takes device over.
    explicit TestFileServer(std::unique_ptr<zuft::IIODevice> device);
    ~TestFileServer();

    bool IsRunning() const;
    zuft::FileServerAddress Address() const;
    ObservedDevice::Log &Log();

private:
    std::shared_ptr<ObservedDevice::Log> m_log;
    zuft::FileServerAddress m_address;
    std::unique_ptr<zuft::IFileSever> m_server;
};
