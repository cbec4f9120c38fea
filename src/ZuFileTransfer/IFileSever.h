#pragma once

#include "IIODevice.h"
#include "zufiletransfer_global.h"

#include <string>

namespace zuft {

// A running Ice file server, handed to its host program by ZuFileTransfer::CreateServer and
// deleted by it through this interface. It serves until deleted; deleting it waits for running
// requests and then deletes the device.
class ZUFILETRANSFER_EXPORT IFileSever
{
public:
    IFileSever() = default;
    IFileSever(const IFileSever &) = default;
    IFileSever &operator=(const IFileSever &) = default;
    virtual ~IFileSever();

    // Takes device over (it is deleted with the server even when start fails) and brings the
    // service up; false with the reason in the log when Ice refused the set-up.
    virtual bool start(IIODevice *device) = 0;
    // A copy of the server's log text; every entry ends with CR LF.
    virtual std::string getLog() = 0;
};

} // namespace zuft
