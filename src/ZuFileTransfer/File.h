#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace zuft {

// One transferred file, passed between components as std::shared_ptr<File>. Strings are 8-bit;
// devices that need a QString read them as UTF-8.
struct File
{
    File(std::string key, std::string path, std::int64_t size, std::string verify)
        : key(std::move(key)), path(std::move(path)), size(size), verify(std::move(verify))
    {
    }

    // Name under which the verify record of a resumable write is kept; empty: path is used.
    std::string key;
    // Relative to the root of a device; also the name its locks use.
    std::string path;
    // Total size in bytes; 0 while unknown (learned from the first block read).
    std::int64_t size;
    // Verify text of a resumable write: stored when it begins, compared with every block.
    std::string verify;
};

} // namespace zuft
