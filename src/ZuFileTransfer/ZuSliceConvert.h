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
// The Take forms move the bytes (and texts) instead of copying them, leaving the source empty:
// for records nobody reads afterwards, such as an answer just received or about to be sent.
class ZuSliceConvert
{
public:
    static zFilePtr ToSlice(const File &file);
    static zPackagePtr ToSlice(const Package &package);
    static zBufferPtr ToSlice(const Buffer &buffer);
    static zBufferPtr TakeToSlice(Buffer &buffer);
    static zResult ToSlice(Result result);

    static std::shared_ptr<File> FromSlice(const zFilePtr &file);
    static std::shared_ptr<Package> FromSlice(const zPackagePtr &package);
    static std::shared_ptr<Package> TakeFromSlice(const zPackagePtr &package);
    static std::shared_ptr<Buffer> FromSlice(const zBufferPtr &buffer);
    static std::shared_ptr<Buffer> TakeFromSlice(const zBufferPtr &buffer);
    static Result FromSlice(zResult result);
};

} // namespace zuft
