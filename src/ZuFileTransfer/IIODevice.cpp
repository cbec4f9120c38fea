#include "IIODevice.h"

namespace zuft {

IIODevice::~IIODevice() = default;

} // namespace zuft
