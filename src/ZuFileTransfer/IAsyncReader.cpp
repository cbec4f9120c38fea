#include "IAsyncReader.h"

namespace zuft {

IAsyncReader::~IAsyncReader() = default;

void IAsyncReader::Prepare()
{
}

void IAsyncReader::Recycle(std::vector<std::uint8_t> &&bytes, std::size_t)
{
    bytes = std::vector<std::uint8_t>();
}

} // namespace zuft
