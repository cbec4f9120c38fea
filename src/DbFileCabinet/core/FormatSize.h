#pragma once

#include "dbfilecabinet_global.h"

#include <QString>

namespace file_browser {

// A byte count as the cabinet shows it: "%1B" below 1024 (negative counts included), else in KB,
// M or G (powers of 1024) with two decimals: 1024 gives "1.00KB", 1048576 "1.00M".
DBFILECABINET_EXPORT QString FormatSize(qint64 bytes);

} // namespace file_browser
