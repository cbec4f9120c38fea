#pragma once

#include "zuconfiguration_global.h"
#include "ZuAComChannel.h"

namespace zuconfiguration {

// A serial channel to RS-232 devices (channel kind 0).
class ZUCONFIGURATION_EXPORT ZuCom232Channel : public ZuAComChannel
{
public:
    using ZuAComChannel::ZuAComChannel;
    ~ZuCom232Channel() override;

    ChannelKind GetChannelKind() const override;
};

} // namespace zuconfiguration
