#pragma once

#include "File.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zuft {

// One block to be written, passed as std::shared_ptr<Package>.
struct Package
{
    Package(File file, std::int64_t offset, std::vector<std::uint8_t> data)
        : file(std::move(file)), offset(offset), data(std::move(data))
    {
    }

    File file;
    // Position of data's first byte in the file.
    std::int64_t offset;
    std::vector<std::uint8_t> data;
};

} // namespace zuft
