/*
 * Defines the virtual destructor, so a derived holder can be deleted through this base.
 */
#include "ZuListenerDummy.h"

namespace zuice {

ZuListenerDummy::~ZuListenerDummy() = default;

} // namespace zuice
