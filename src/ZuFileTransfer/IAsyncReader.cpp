/*
 * Gives the optional steps harmless defaults, so a device has to implement only ReadAsync.
 */
#include "IAsyncReader.h"

namespace zuft {

IAsyncReader::~IAsyncReader() = default;

void IAsyncReader::Prepare()
{
}

IAsyncReader::Clock::time_point IAsyncReader::ConnectedAt() const
{
    return {};
}

void IAsyncReader::Recycle(std::vector<std::uint8_t> &&bytes, std::size_t)
{
    // Assigning a fresh vector releases the storage at once, whereas clear() would leave the
    // capacity with the caller.
    bytes = std::vector<std::uint8_t>();
}

} // namespace zuft
