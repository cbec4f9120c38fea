/*
 * Names the channel's kind and calls EndAndFinish while the base's port and settings still exist.
 */
#include "ZuCom232Channel.h"

namespace zuconfiguration {

ZuCom232Channel::~ZuCom232Channel()
{
    EndAndFinish();
}

ChannelKind ZuCom232Channel::GetChannelKind() const
{
    return Com232Channel;
}

} // namespace zuconfiguration
