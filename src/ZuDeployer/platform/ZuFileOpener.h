#pragma once

#include "zudeployer_global.h"

#include <QString>

namespace zudeployer {

// Opens a file as the desktop would: a program file (executable, not a folder) is started
// detached in the given folder, any other file goes to the desktop's default handler with its
// local-file URL. The default handler is reached through xdg-open, started detached (as Qt's own
// desktop services do on this system), so opening needs no GUI in this process; what the handler
// then does is not waited for.
class ZUDEPLOYER_EXPORT ZuFileOpener
{
public:
    // True when the program or the handler started; false for a missing file.
    static bool Open(const QString &path, const QString &folder);
};

} // namespace zudeployer
