#pragma once

#include "FileTransListenerT.h"
#include "zudeployer_global.h"

namespace zudeployer {

// What a transfer hands the transfer engine in place of its caller's listener: the engine owns
// and deletes this object, while the caller's listener, which receives every report through it,
// stays the caller's. Counts the living forwarders of the process.
class ZUDEPLOYER_EXPORT ZuForwardingTransListener : public zuft::FileTransListenerT<>
{
public:
    explicit ZuForwardingTransListener(zuft::IFileTransListener *target);
    ~ZuForwardingTransListener() override;

    // A new forwarder to target, or null for a null target.
    static zuft::IFileTransListener *ForwardTo(zuft::IFileTransListener *target);
    static int LiveCount();
};

} // namespace zudeployer
