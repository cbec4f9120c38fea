#pragma once

namespace zuft {

// How the Ice file client sends its requests. Every device operation returns a result, which Ice
// answers only on two-way proxies, so modes 2 to 7 make every operation fail. Modes come from
// settings as numbers: any int is a valid value (an unknown one leaves the proxy as made).
enum DeliveryMode : int
{
    DeliveryTwoway = 0,
    DeliveryTwowaySecure = 1,
    DeliveryOneway = 2,
    DeliveryOnewaySecure = 3,
    DeliveryBatchOneway = 4,
    DeliveryBatchOnewaySecure = 5,
    DeliveryDatagram = 6,
    DeliveryBatchDatagram = 7
};

} // namespace zuft
