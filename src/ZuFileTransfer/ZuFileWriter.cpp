/*
 * Answers the Ice operations of the file writer by turning wire objects into value records,
 * checking their names and only then calling the device. begin, remove, isBegin and getWritedSize
 * share safeFile, whose null record ends the call before the device is reached. write converts the
 * whole package and makes the same check on the file inside it.
 */
#include "ZuFileWriter.h"

#include "ZuPathCheck.h"
#include "ZuSliceConvert.h"

#include <algorithm>

namespace zuft {

ZuFileWriter::ZuFileWriter(IIODevice *device, const LogIPtr &logger, ZuHelloTimer *hellos)
    : _device(device), _logger(logger), _hellos(hellos)
{
}

void ZuFileWriter::sayHello_async(const AMD_FileWriter_sayHelloPtr &callback, Ice::Int delay,
                                  const Ice::Current &current)
{
    // A delay of 25000 becomes 10000, and -5 becomes 0, which the timer answers at once on this
    // thread. The connection goes along because waiting hellos are counted per connection.
    _hellos->hello(callback, std::clamp<Ice::Int>(delay, 0, MaxHelloDelayMs), current.con);
}

void ZuFileWriter::shutdown(const Ice::Current &)
{
    // Accepted and answered; the server keeps serving.
}

bool ZuFileWriter::begin(const zFilePtr &file, const Ice::Current &)
{
    const std::shared_ptr<File> record = safeFile(file);
    return record && _device->BeginWrite(record);
}

bool ZuFileWriter::remove(const zFilePtr &file, const Ice::Current &)
{
    const std::shared_ptr<File> record = safeFile(file);
    return record && _device->RemoveWrite(record);
}

zResult ZuFileWriter::write(const zPackagePtr &package, const Ice::Current &)
{
    // The package was unmarshalled for this call only: its bytes are taken, not copied.
    const std::shared_ptr<Package> record = ZuSliceConvert::TakeFromSlice(package);
    if (!ZuPathCheck::IsSafeFile(record->file))
        return zResultFail;
    return ZuSliceConvert::ToSlice(_device->Write(record));
}

bool ZuFileWriter::isBegin(const zFilePtr &file, const Ice::Current &)
{
    const std::shared_ptr<File> record = safeFile(file);
    return record && _device->IsBeginWrite(record);
}

Ice::Long ZuFileWriter::getWritedSize(const zFilePtr &file, const Ice::Current &)
{
    const std::shared_ptr<File> record = safeFile(file);
    return record ? _device->GetWritedSize(record) : 0;
}

std::shared_ptr<File> ZuFileWriter::safeFile(const zFilePtr &file)
{
    // A null file throws out of FromSlice, so the null record returned below stands for unsafe
    // names alone.
    std::shared_ptr<File> record = ZuSliceConvert::FromSlice(file);
    if (!ZuPathCheck::IsSafeFile(*record))
        record.reset();
    return record;
}

} // namespace zuft
