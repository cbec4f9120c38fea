#include "ZuFileReader.h"

#include "ZuPathCheck.h"
#include "ZuSliceConvert.h"

#include <algorithm>

namespace zuft {

ZuFileReader::ZuFileReader(IIODevice *device, const LogIPtr &logger)
    : _device(device), _logger(logger)
{
}

zBufferPtr ZuFileReader::read(Ice::Long offset, Ice::Long length, const zFilePtr &file,
                              const Ice::Current &)
{
    const std::shared_ptr<File> record = ZuSliceConvert::FromSlice(file);
    std::shared_ptr<Buffer> buffer;
    if (offset >= 0 && length >= 0 && ZuPathCheck::IsSafeFile(*record))
        buffer = _device->Read(offset, std::min<Ice::Long>(length, MaxReadLength), record);
    if (!buffer)
        return ZuSliceConvert::ToSlice(Buffer(ResultFail, 0, offset, std::string(), {}));
    // The device made this buffer for this call only: its bytes go out without a copy.
    return ZuSliceConvert::TakeToSlice(*buffer);
}

} // namespace zuft
