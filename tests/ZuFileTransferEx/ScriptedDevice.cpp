/*
 * Hands each read to the test's function and refuses writing: the calls that would change
 * something throw std::logic_error, while the two queries answer that no write has begun and
 * nothing is stored.
 */
#include "ScriptedDevice.h"

#include <stdexcept>

ScriptedDevice::ScriptedDevice(ReadFunction read) : _read(std::move(read)) {}

bool ScriptedDevice::BeginWrite(const std::shared_ptr<zuft::File> &)
{
    throw std::logic_error("read-only");
}

bool ScriptedDevice::RemoveWrite(const std::shared_ptr<zuft::File> &)
{
    throw std::logic_error("read-only");
}

zuft::Result ScriptedDevice::Write(const std::shared_ptr<zuft::Package> &)
{
    throw std::logic_error("read-only");
}

bool ScriptedDevice::IsBeginWrite(const std::shared_ptr<zuft::File> &)
{
    return false;
}

std::int64_t ScriptedDevice::GetWritedSize(const std::shared_ptr<zuft::File> &)
{
    return 0;
}

std::shared_ptr<zuft::Buffer> ScriptedDevice::Read(std::int64_t offset, std::int64_t length,
                                                   const std::shared_ptr<zuft::File> &)
{
    // The function is not told which file was asked for.
    return _read(offset, length);
}
