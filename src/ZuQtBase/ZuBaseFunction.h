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

// Gives a program started without XDG_RUNTIME_DIR (a root shell, a cron job, ssh without a
// session) the private runtime folder Qt would fall back to, without Qt's warning about it: the
// folder "runtime-<user id>" in the temporary folder, made with mode 0700 when missing, becomes
// XDG_RUNTIME_DIR. A folder there that is not a directory of this user with mode 0700 is left
// alone, and so is the variable (Qt then warns as usual). Call it before the application object.
// True when XDG_RUNTIME_DIR is set afterwards.
ZUQTBASE_EXPORT bool EnsureRuntimeDirectory();

} // namespace zubasefunction
