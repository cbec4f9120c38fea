#pragma once

#include "zuconfiguration_global.h"
#include "ZuAChannel.h"

namespace zuconfiguration {

// A channel that can read but not write.
class ZUCONFIGURATION_EXPORT ZuAReadOnlyChannel : public ZuAChannel
{
public:
    using ZuAChannel::ZuAChannel;
    ~ZuAReadOnlyChannel() override;

    bool IsCanRead() const override;
    bool IsCanWrite() const override;
};

} // namespace zuconfiguration
