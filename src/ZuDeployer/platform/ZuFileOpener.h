#pragma once

#include "zudeployer_global.h"

#include <QString>

namespace zudeployer {

// Opens a file as the desktop would: a program file (executable, not a folder) is started
// detached in the given folder, any other file goes to the desktop's default handler for its
// local-file URL. The desktop handler needs a running QGuiApplication.
class ZUDEPLOYER_EXPORT ZuFileOpener
{
public:
    // True when the program started or the desktop took the file; false for a missing file.
    static bool Open(const QString &path, const QString &folder);
};

} // namespace zudeployer
