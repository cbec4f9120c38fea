#include "ZuISever.h"

namespace zuice {

ZuISever::~ZuISever() = default;

} // namespace zuice
