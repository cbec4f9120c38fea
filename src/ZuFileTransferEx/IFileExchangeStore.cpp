/*
 * Defines the virtual destructor, so stores can be deleted through this interface.
 */
#include "IFileExchangeStore.h"

namespace zuft {

IFileExchangeStore::~IFileExchangeStore() = default;

} // namespace zuft
