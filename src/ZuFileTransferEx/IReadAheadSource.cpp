#include "IReadAheadSource.h"

namespace zuft {

IReadAheadSource::~IReadAheadSource() = default;

} // namespace zuft
