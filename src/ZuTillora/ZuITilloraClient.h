#pragma once

#include "zutillora_global.h"
#include "ZuICentralControl.h"
#include "ZuIDatabase.h"
#include "ZuIMobile.h"

namespace zuice {
class ZuIClient;
}

namespace tillora {

// What ZuServerClientCreator::CreateClient hands a host: connect with toIClient()->initialize(),
// call the operations, delete it through this interface (or either message interface).
class ZUTILLORA_EXPORT ZuITilloraClient : public ZuIDatabase, public ZuIMobile, public ZuICentralControl
{
public:
    ZuITilloraClient();
    ZuITilloraClient(const ZuITilloraClient &other);
    ZuITilloraClient &operator=(const ZuITilloraClient &other);
    ~ZuITilloraClient() override;

    // The client as an Ice client: initialize connects, getLog reads what it logged.
    virtual zuice::ZuIClient *toIClient() const = 0;
};

} // namespace tillora
