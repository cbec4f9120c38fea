#pragma once

#include "File.h"
#include "zufiletransfer_global.h"

#include <string>

namespace zuft {

// Whether a name that came from outside (a peer, a configuration file) may be used below a
// device's root: it must be relative and stay under the root after normalisation. "p/a/b.txt.xml",
// "{uuid}.write" and "a/../b" pass; "", "/etc/x", "../x", "a/../../x", "." and names holding a NUL
// are refused. Both '/' and '\' count as separators, so a name means the same on every platform.
class ZUFILETRANSFER_EXPORT ZuPathCheck
{
public:
    static bool IsSafeName(const std::string &name);
    // The file's path passes IsSafeName, and so does its key unless the key is empty.
    static bool IsSafeFile(const File &file);
};

} // namespace zuft
