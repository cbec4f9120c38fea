#include "IFileSever.h"

namespace zuft {

IFileSever::~IFileSever() = default;

} // namespace zuft
