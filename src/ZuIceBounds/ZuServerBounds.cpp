#include "ZuServerBounds.h"

#include "ZuConnectionBounds.h"

#include <algorithm>

namespace zuicebounds {

void ZuServerBounds::install(Ice::InitializationData &data)
{
    data.observer = new ZuConnectionBounds;
}

void ZuServerBounds::installForAdapter(Ice::InitializationData &data, const std::string &adapterName,
                                       int lifetimeSeconds)
{
    data.observer =
        new ZuConnectionBounds(ZuConnectionBounds::DefaultHeldBytes, adapterName, std::max(1, lifetimeSeconds));
}

std::string ZuServerBounds::timeoutOption(int seconds)
{
    // Ice takes the milliseconds as an int.
    return " -t " + std::to_string(std::min(std::max(1, seconds), 2147483) * 1000);
}

} // namespace zuicebounds
