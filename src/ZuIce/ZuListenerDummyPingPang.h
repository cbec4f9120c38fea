#pragma once

#include "zuice_global.h"
#include "ZuListenerDummy.h"

#include <zuice.h>

namespace zuice {

// Holds the asynchronous callback of the direct client's ping.
class ZUICE_EXPORT ZuListenerDummyPingPang : public ZuListenerDummy
{
public:
    explicit ZuListenerDummyPingPang(const Callback_PingPang_pingPtr &callback);
    ~ZuListenerDummyPingPang() override;

    const Callback_PingPang_pingPtr &callback() const { return m_callback; }

private:
    Callback_PingPang_pingPtr m_callback;
};

} // namespace zuice
