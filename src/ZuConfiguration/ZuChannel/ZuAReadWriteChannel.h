#pragma once

#include "zuconfiguration_global.h"
#include "ZuAReadOnlyChannel.h"

namespace zuconfiguration {

// A channel that can read and write.
class ZUCONFIGURATION_EXPORT ZuAReadWriteChannel : public ZuAReadOnlyChannel
{
public:
    using ZuAReadOnlyChannel::ZuAReadOnlyChannel;
    ~ZuAReadWriteChannel() override;

    bool IsCanWrite() const override;
};

} // namespace zuconfiguration
