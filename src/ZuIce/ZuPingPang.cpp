/*
 * Answers a ping with its message and a fixed suffix: "abc" comes back as "abc_tovi".
 */
#include "ZuPingPang.h"

namespace zuice {

std::string ZuPingPang::ping(const std::string &msg, const Ice::Current &)
{
    return msg + "_tovi";
}

} // namespace zuice
