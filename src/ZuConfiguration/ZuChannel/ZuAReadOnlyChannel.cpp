/*
 * Answers yes to reading and no to writing, whatever state the line is in.
 */
#include "ZuAReadOnlyChannel.h"

namespace zuconfiguration {

ZuAReadOnlyChannel::~ZuAReadOnlyChannel() = default;

bool ZuAReadOnlyChannel::IsCanRead() const
{
    return true;
}

bool ZuAReadOnlyChannel::IsCanWrite() const
{
    return false;
}

} // namespace zuconfiguration
