/*
 * Gives read-ahead sources a default Recycle that frees the handed-back bytes.
 */
#include "IReadAheadSource.h"

namespace zuft {

IReadAheadSource::~IReadAheadSource() = default;

void IReadAheadSource::Recycle(std::vector<std::uint8_t> &&bytes, std::size_t)
{
    bytes = std::vector<std::uint8_t>();
}

} // namespace zuft
