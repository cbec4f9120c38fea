#pragma once

#include "IIODevice.h"
#include "LogI.h"
#include "ZuHelloTimer.h"

#include <zuft.h>

namespace zuft {

// Servant of the "ZuFileWriter" object: takes files into the server's device block by block.
// A file whose path or key would leave the device's root is refused with the operation's failed
// answer (false, ResultFail, 0) and never reaches the device.
class ZuFileWriter : public FileWriter
{
public:
    // The longest sayHello waits; longer delays are cut to it, negative ones to 0.
    static constexpr Ice::Int MaxHelloDelayMs = 10000;

    // device and hellos are not owned; they outlive the servant (the server deletes them after its
    // communicator).
    ZuFileWriter(IIODevice *device, const LogIPtr &logger, ZuHelloTimer *hellos);

    // Handed to the hello timer: the wait holds no thread of the server's pool.
    void sayHello_async(const AMD_FileWriter_sayHelloPtr &callback, Ice::Int delay,
                        const Ice::Current &current) override;
    void shutdown(const Ice::Current &current) override;
    bool begin(const zFilePtr &file, const Ice::Current &current) override;
    bool remove(const zFilePtr &file, const Ice::Current &current) override;
    zResult write(const zPackagePtr &package, const Ice::Current &current) override;
    bool isBegin(const zFilePtr &file, const Ice::Current &current) override;
    Ice::Long getWritedSize(const zFilePtr &file, const Ice::Current &current) override;

private:
    // The record of file, or null when its names are not safe.
    static std::shared_ptr<File> safeFile(const zFilePtr &file);

    IIODevice *const _device;
    const LogIPtr _logger;
    ZuHelloTimer *const _hellos;
};

} // namespace zuft
