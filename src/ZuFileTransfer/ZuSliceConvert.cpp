/*
 * Copies the fields of value records into newly made Ice wire objects and back. Packages and
 * buffers convert their nested file or result through the matching overload. Incoming handles pass
 * through Deref, so a null one throws before its fields are read.
 */
#include "ZuSliceConvert.h"

namespace zuft {

namespace {

// Handle's operator-> throws the same way; done up front so nothing is half converted.
template<class T>
const T &Deref(const IceInternal::Handle<T> &handle)
{
    if (!handle)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    return *handle;
}

} // namespace

zFilePtr ZuSliceConvert::ToSlice(const File &file)
{
    // The returned handle takes the first reference to the new object and the last handle deletes
    // it, so no caller does.
    return new zFile(file.key, file.path, file.size, file.verify);
}

zPackagePtr ZuSliceConvert::ToSlice(const Package &package)
{
    return new zPackage(ToSlice(package.file), package.offset, package.data);
}

zBufferPtr ZuSliceConvert::ToSlice(const Buffer &buffer)
{
    return new zBuffer(ToSlice(buffer.result), buffer.total, buffer.offset, buffer.text, buffer.data);
}

zBufferPtr ZuSliceConvert::TakeToSlice(Buffer &buffer)
{
    // The generated constructor copies its arguments: the members are moved in one by one.
    const zBufferPtr slice = new zBuffer;
    slice->result = ToSlice(buffer.result);
    slice->total = buffer.total;
    slice->offset = buffer.offset;
    // Only the text and the bytes are moved out; buffer keeps its result, total and offset.
    slice->text = std::move(buffer.text);
    slice->data = std::move(buffer.data);
    return slice;
}

zResult ZuSliceConvert::ToSlice(Result result)
{
    // The number is carried over as it is, so the two enumerations must give the same number to
    // the same outcome: a value added to one needs its twin in the other.
    return static_cast<zResult>(result);
}

std::shared_ptr<File> ZuSliceConvert::FromSlice(const zFilePtr &file)
{
    const zFile &f = Deref(file);
    return std::make_shared<File>(f.key, f.path, f.size, f.verify);
}

std::shared_ptr<Package> ZuSliceConvert::FromSlice(const zPackagePtr &package)
{
    const zPackage &p = Deref(package);
    // The wire package is only read here, so it can still be used afterwards, at the price of a
    // second copy of its bytes.
    return std::make_shared<Package>(*FromSlice(p.file), p.offset, p.data);
}

std::shared_ptr<Package> ZuSliceConvert::TakeFromSlice(const zPackagePtr &package)
{
    // Deref hands out a const reference, but the handle is to a non-const object, so the const may
    // be cast away to move from it.
    zPackage &p = const_cast<zPackage &>(Deref(package));
    // std::move is only a cast at this point: if p.file is null, FromSlice throws before the
    // Package is constructed and the bytes are still in p.
    return std::make_shared<Package>(*FromSlice(p.file), p.offset, std::move(p.data));
}

std::shared_ptr<Buffer> ZuSliceConvert::TakeFromSlice(const zBufferPtr &buffer)
{
    zBuffer &b = const_cast<zBuffer &>(Deref(buffer));
    return std::make_shared<Buffer>(FromSlice(b.result), b.total, b.offset, std::move(b.text),
                                    std::move(b.data));
}

std::shared_ptr<Buffer> ZuSliceConvert::FromSlice(const zBufferPtr &buffer)
{
    const zBuffer &b = Deref(buffer);
    return std::make_shared<Buffer>(FromSlice(b.result), b.total, b.offset, b.text, b.data);
}

Result ZuSliceConvert::FromSlice(zResult result)
{
    return static_cast<Result>(result);
}

} // namespace zuft
