#pragma once

#include "zuqtbase_global.h"

#include <QString>

namespace zubasefunction {

// Deletes a folder with everything in it. True when it is gone (or never existed); false at the
// first file or folder that cannot be deleted, with what was deleted before that gone. Links
// inside are removed as links: nothing outside the folder is ever touched.
ZUQTBASE_EXPORT bool RemoveDirWithContent(const QString &folderPath);

} // namespace zubasefunction
