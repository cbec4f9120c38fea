#pragma once

namespace zuice {

// How a client's proxies deliver requests. The direct client turns the mode into its proxy; the
// Glacier2 client only stores it.
enum DeliveryMode {
    DeliveryTwoway = 0,
    DeliveryTwowaySecure = 1,
    DeliveryOneway = 2,
    DeliveryOnewaySecure = 3,
    DeliveryBatchOneway = 4,
    DeliveryBatchOnewaySecure = 5,
    DeliveryDatagram = 6,
    DeliveryBatchDatagram = 7
};

} // namespace zuice
