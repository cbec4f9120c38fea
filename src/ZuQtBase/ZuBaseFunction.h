#pragma once

#include "zuqtbase_global.h"

#include <QString>

namespace zubasefunction {

// Deletes a folder with everything in it. True when it is gone (or never existed); false at the
// first file or folder that cannot be deleted, with what was deleted before that gone. Links
// inside are removed as links: nothing outside the folder is ever touched.
ZUQTBASE_EXPORT bool RemoveDirWithContent(const QString &folderPath);

// A byte count as the file views show it: "%1B" below 1024 (negative counts included), else in
// KB, M or G (powers of 1024) with two decimals: 1024 gives "1.00KB", 1048576 "1.00M".
ZUQTBASE_EXPORT QString FormatByteSize(qint64 bytes);

} // namespace zubasefunction
