/*
 * Stores the handle of a ping callback, which keeps the callback alive as long as the holder.
 */
#include "ZuListenerDummyPingPang.h"

namespace zuice {

ZuListenerDummyPingPang::ZuListenerDummyPingPang(const Callback_PingPang_pingPtr &callback)
    : m_callback(callback)
{
}

ZuListenerDummyPingPang::~ZuListenerDummyPingPang() = default;

} // namespace zuice
