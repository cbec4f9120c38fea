#pragma once

#include "zuconfiguration_global.h"
#include "ZuAComChannel.h"

namespace zuconfiguration {

// A serial channel to RS-485 devices (channel kind 1).
class ZUCONFIGURATION_EXPORT ZuCom485Channel : public ZuAComChannel
{
public:
    using ZuAComChannel::ZuAComChannel;
    ~ZuCom485Channel() override;

    ChannelKind GetChannelKind() const override;
};

} // namespace zuconfiguration
