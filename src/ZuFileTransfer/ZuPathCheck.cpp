#include "ZuPathCheck.h"

namespace zuft {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

bool ZuPathCheck::IsSafeName(const std::string &name)
{
    if (name.empty() || IsSeparator(name.front()) || name.find('\0') != std::string::npos)
        return false;
    // Depth below the root after each segment; ".." may never climb above it, and the name
    // must end below it (naming the root itself is no file).
    long depth = 0;
    std::string::size_type start = 0;
    while (start <= name.size()) {
        std::string::size_type end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        const std::string segment = name.substr(start, end - start);
        if (segment == "..") {
            if (--depth < 0)
                return false;
        } else if (!segment.empty() && segment != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return depth > 0;
}

bool ZuPathCheck::IsSafeFile(const File &file)
{
    return IsSafeName(file.path) && (file.key.empty() || IsSafeName(file.key));
}

} // namespace zuft
