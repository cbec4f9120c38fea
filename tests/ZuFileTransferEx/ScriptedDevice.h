/*
 * Declares a device whose reads are answered by a function given at construction and whose writing
 * calls throw.
 */
#pragma once

#include "IIODevice.h"

#include <functional>

// A source whose reads a test scripts; it cannot be written.
class ScriptedDevice : public zuft::IIODevice
{
public:
    using ReadFunction =
        std::function<std::shared_ptr<zuft::Buffer>(std::int64_t offset, std::int64_t length)>;

    explicit ScriptedDevice(ReadFunction read);

    bool BeginWrite(const std::shared_ptr<zuft::File> &file) override;
    bool RemoveWrite(const std::shared_ptr<zuft::File> &file) override;
    zuft::Result Write(const std::shared_ptr<zuft::Package> &package) override;
    bool IsBeginWrite(const std::shared_ptr<zuft::File> &file) override;
    std::int64_t GetWritedSize(const std::shared_ptr<zuft::File> &file) override;
    std::shared_ptr<zuft::Buffer> Read(std::int64_t offset, std::int64_t length,
                                       const std::shared_ptr<zuft::File> &file) override;

private:
    // Const, so the script stays the same for the device's life. No lock guards the call: a
    // function that keeps state needs its own if several threads read.
    const ReadFunction _read;
};
