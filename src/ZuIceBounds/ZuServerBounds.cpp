#include "ZuServerBounds.h"

#include "ZuConnectionBounds.h"

namespace zuicebounds {

void ZuServerBounds::install(Ice::InitializationData &data)
{
    data.observer = new ZuConnectionBounds;
}

} // namespace zuicebounds
