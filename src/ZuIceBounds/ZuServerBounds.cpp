#include "ZuServerBounds.h"

#include "ZuConnectionBounds.h"

#include <algorithm>

namespace zuicebounds {

void ZuServerBounds::install(Ice::InitializationData &data)
{
    data.observer = new ZuConnectionBounds;
}

std::string ZuServerBounds::timeoutOption(int seconds)
{
    // Ice takes the milliseconds as an int.
    return " -t " + std::to_string(std::min(std::max(1, seconds), 2147483) * 1000);
}

} // namespace zuicebounds
