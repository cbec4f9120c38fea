#pragma once

#include "ZuTPushStore.h"

#include <session.h>

namespace tillora {

// The push store of the farm service: farm sessions and their clients' callbacks.
typedef zuice::ZuTPushStore<ServerSessionPrx, CallbackClientPrx> ZuFarmPushStore;
typedef ZuFarmPushStore::Ptr ZuFarmPushStorePtr;

} // namespace tillora
