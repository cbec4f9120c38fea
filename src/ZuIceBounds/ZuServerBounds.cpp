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

std::string ZuServerBounds::endpoint(const std::string &protocol, const std::string &host, long port,
                                     int timeoutSeconds)
{
    const std::string text = protocol + " -h " + host + " -p " + std::to_string(port);
    if (protocol == "udp")
        return text;
    // Ice takes the milliseconds as an int.
    return text + " -t " + std::to_string(std::min(std::max(1, timeoutSeconds), 2147483) * 1000);
}

} // namespace zuicebounds
