/*
 * Differs from ZuStartupActive only in class and kind, the number ZuAStartup writes as
 * "startupKind".
 */
#include "ZuStartupUnactive.h"

namespace zudeployer {

ZuStartupUnactive::ZuStartupUnactive() = default;

ZuStartupUnactive::ZuStartupUnactive(const ZuStartupUnactive &other) = default;

ZuStartupUnactive::~ZuStartupUnactive() = default;

ZuIStartup *ZuStartupUnactive::Clone() const
{
    // The caller owns the result, including its cloned commands.
    return new ZuStartupUnactive(*this);
}

StartupKind ZuStartupUnactive::GetStartupKind() const
{
    return StartupUnactive;
}

} // namespace zudeployer
