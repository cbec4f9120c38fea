#pragma once

#include "IIODevice.h"
#include "LogI.h"

#include <zuft.h>

#include <cstdint>

namespace zuft {

// Servant of the "ZuFileReader" object: hands the server's device out block by block.
class ZuFileReader : public FileReader
{
public:
    // The most bytes one read serves, well below Ice's default message size limit.
    static constexpr std::int64_t MaxReadLength = 512 * 1024;

    // device is not owned; it outlives the servant (the server deletes it after its communicator).
    ZuFileReader(IIODevice *device, const LogIPtr &logger);

    // A negative offset or length and an escaping path or key are answered with ResultFail;
    // length is cut to MaxReadLength.
    zBufferPtr read(Ice::Long offset, Ice::Long length, const zFilePtr &file,
                    const Ice::Current &current) override;

private:
    IIODevice *const _device;
    const LogIPtr _logger;
};

} // namespace zuft
