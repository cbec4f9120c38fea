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

// Whether whoever started a GUI program with these arguments chose its platform: QT_QPA_PLATFORM
// set, or "-platform" among the arguments.
ZUQTBASE_EXPORT bool PlatformChosen(int argc, char *argv[]);

// Whether a GUI program started with these arguments has a window system to go to: a platform
// was asked for (QT_QPA_PLATFORM set, or "-platform" among the arguments) or a display is set
// (DISPLAY or WAYLAND_DISPLAY). Without one the default platform aborts the program when the
// application object is made. Call it before the application object.
ZUQTBASE_EXPORT bool HasDisplayOrPlatform(int argc, char *argv[]);

// For a program that is nothing without its window: true when HasDisplayOrPlatform; otherwise
// says on stderr that program has no display and how to give it one, and returns false (the
// program then ends with an error instead of Qt's abort).
ZUQTBASE_EXPORT bool RequireDisplay(int argc, char *argv[], const char *program);

} // namespace zubasefunction
