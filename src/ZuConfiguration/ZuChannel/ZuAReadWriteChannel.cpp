/*
 * Turns the inherited refusal to write into consent; reading stays as inherited.
 */
#include "ZuAReadWriteChannel.h"

namespace zuconfiguration {

ZuAReadWriteChannel::~ZuAReadWriteChannel() = default;

bool ZuAReadWriteChannel::IsCanWrite() const
{
    return true;
}

} // namespace zuconfiguration
