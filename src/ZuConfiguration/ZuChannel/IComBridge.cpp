/*
 * Defines the destructor that lets a bridge be deleted through its interface.
 */
#include "IComBridge.h"

namespace zuconfiguration {

IComBridge::~IComBridge() = default;

} // namespace zuconfiguration
