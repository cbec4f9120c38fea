#pragma once

#include "Buffer.h"
#include "File.h"
#include "Package.h"
#include "Result.h"

#include <zuft.h>

#include <memory>

namespace zuft {

// Conversions between the wire classes (zFile, zPackage, zBuffer, zResult) and the value records.
// Results are converted by number. A null wire object is refused with IceUtil::NullHandleException.
class ZuSliceConvert
{
public:
    static zFilePtr ToSlice(const File &file);
    static zPackagePtr ToSlice(const Package &package);
    static zBufferPtr ToSlice(const Buffer &buffer);
    static zResult ToSlice(Result result);

    static std::shared_ptr<File> FromSlice(const zFilePtr &file);
    static std::shared_ptr<Package> FromSlice(const zPackagePtr &package);
    static std::shared_ptr<Buffer> FromSlice(const zBufferPtr &buffer);
    static Result FromSlice(zResult result);
};

} // namespace zuft
