#include "IAsyncReader.h"

namespace zuft {

IAsyncReader::~IAsyncReader() = default;

} // namespace zuft
