/*
 * Supplies the clone and the kind; running and holding commands is inherited.
 */
#include "ZuStartupActive.h"

namespace zudeployer {

ZuStartupActive::ZuStartupActive() = default;

ZuStartupActive::ZuStartupActive(const ZuStartupActive &other) = default;

ZuStartupActive::~ZuStartupActive() = default;

ZuIStartup *ZuStartupActive::Clone() const
{
    // Copies through StartupData, so the clone owns separate commands.
    return new ZuStartupActive(*this);
}

StartupKind ZuStartupActive::GetStartupKind() const
{
    return StartupActive;
}

} // namespace zudeployer
