#pragma once

#include "ZuField.h"
#include "ZuIdentify.h"

#include <QList>
#include <QPair>

namespace zuconfiguration {

// Values handed to one run of an IO: per property the IO sets, its full identifier and a field of
// the property's own type holding the value (a clone of the property's value field).
using IOArguments = QList<QPair<ZuIdentify, ZuFieldPtr>>;

} // namespace zuconfiguration
