#pragma once

#include "IIODevice.h"
#include "zufiletransfer_global.h"

#include <string>

namespace zuft {

// A device whose operations are synchronous calls to an Ice file server. Any Ice failure of a
// call (unreachable, time-out, connection lost, ...) throws ZuFTException; results such as
// ResultFail are ordinary answers. One client may serve several threads at once. Made by
// ZuFileTransfer::CreateClient.
class ZUFILETRANSFER_EXPORT IFileClient : public IIODevice
{
public:
    // True when the client's communicator is ready.
    virtual bool initialize() = 0;
    // The text collected in the client's log.
    virtual std::string getLog() = 0;
};

} // namespace zuft
