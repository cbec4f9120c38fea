#include "ZuIClient.h"

namespace zuice {

ZuIClient::~ZuIClient() = default;

} // namespace zuice
