/*
 * Names the channel's kind and calls EndAndFinish while the base's port and settings still exist.
 */
#include "ZuCom485Channel.h"

namespace zuconfiguration {

ZuCom485Channel::~ZuCom485Channel()
{
    EndAndFinish();
}

ChannelKind ZuCom485Channel::GetChannelKind() const
{
    return Com485Channel;
}

} // namespace zuconfiguration
