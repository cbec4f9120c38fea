#pragma once

#include "zudeployer_global.h"

#include <QString>

namespace zudeployer {

// The one check for every name that a configuration gives (file commands, files and their zip
// children, the local copy, the project name). A name must be relative and stay where it is put:
// - it passes zuft::ZuPathCheck::IsSafeName (not empty, no leading "/" or "\", never above the
//   folder), and besides has no ".." component at all and no drive ("C:") in front; "\" counts
//   as a separator like "/";
// - with a folder given, no link that exists on the way from the folder to the named file leads
//   out of the folder (links that stay inside are fine).
class ZUDEPLOYER_EXPORT ZuInstallPath
{
public:
    static bool IsSafeRelativeName(const QString &name);
    static bool IsSafeName(const QString &name, const QString &folder);

    // The same checks, writing a log line that names what (for example "remove command") and the
    // name when the name is refused.
    static bool CheckName(const QString &name, const QString &folder, const char *what);
    static bool CheckRelativeName(const QString &name, const char *what);

    // folder + "/" + name, the path the checked name stands for.
    static QString Join(const QString &folder, const QString &name);

private:
    static bool StaysInside(const QString &name, const QString &folder);
    static QString Resolve(const QString &absolutePath, int depth);
};

} // namespace zudeployer
