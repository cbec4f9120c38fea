#pragma once

#include "Result.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zuft {

// One block read, returned as std::shared_ptr<Buffer>.
struct Buffer
{
    Buffer(Result result, std::int64_t total, std::int64_t offset, std::string text,
           std::vector<std::uint8_t> data)
        : result(result), total(total), offset(offset), text(std::move(text)), data(std::move(data))
    {
    }

    Result result;
    // Size of the whole source file (0 when it is missing).
    std::int64_t total;
    // The requested offset, also on failure.
    std::int64_t offset;
    // Check text of the whole source file: lower-case MD5 hex from a disk device, else empty.
    std::string text;
    // The bytes read; a block whose offset plus size equals total is the last one.
    std::vector<std::uint8_t> data;
};

} // namespace zuft
