#pragma once

#include "zuice_global.h"

#include <zuice.h>

namespace zuice {

// The echo servant every server carries under "zupingpang": ping answers the message followed by
// "_tovi".
class ZUICE_EXPORT ZuPingPang : public PingPang
{
public:
    std::string ping(const std::string &msg, const Ice::Current &current) override;
};

} // namespace zuice
