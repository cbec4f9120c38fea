#pragma once

#include "Buffer.h"
#include "File.h"
#include "Package.h"
#include "Result.h"
#include "zufiletransfer_global.h"

#include <cstdint>
#include <memory>

namespace zuft {

// The one interface every transfer reads from and writes to: a folder, an HTTP server, the Ice
// file client, a database. Deleted through the virtual destructor; callers that share a device
// hold it in a QSharedPointer.
//
// Contract (the transfer threads and the Ice file server's servants rely on it):
// - Everything is keyed by the file's path; the verify record by its key when that is not empty.
//   Paths and keys are relative and stay under the device's root after normalisation
//   (ZuPathCheck); a device refuses any other with the failed answer of the operation.
// - BeginWrite starts a resumable write from scratch: partial data and verify record are
//   discarded, the file's verify text is recorded. Afterwards IsBeginWrite is true and
//   GetWritedSize is 0.
// - RemoveWrite abandons a resumable write; the target file itself is untouched.
// - Write appends package.data at package.offset: ResultFail when the recorded verify text
//   differs from the package's (a write never begun counts as an empty text),
//   ResultOffsetMismatch when offset differs from the bytes stored, else ResultOk; when offset
//   plus the data size equals file.size the partial data replaces the target before Write
//   returns (size 0: an empty block at offset 0 completes an empty file).
// - IsBeginWrite is true while a resumable write exists; GetWritedSize is the bytes stored by it.
// - Read returns at most length bytes from offset with ResultOk, total and the check text; a
//   missing file gives {ResultFail, 0, offset, "", no bytes}. Read never returns null.
// - Every operation may be called from several threads at once.
class ZUFILETRANSFER_EXPORT IIODevice
{
public:
    IIODevice() = default;
    IIODevice(const IIODevice &) = default;
    IIODevice &operator=(const IIODevice &) = default;
    virtual ~IIODevice();

    virtual bool BeginWrite(const std::shared_ptr<File> &file) = 0;
    virtual bool RemoveWrite(const std::shared_ptr<File> &file) = 0;
    virtual Result Write(const std::shared_ptr<Package> &package) = 0;
    virtual bool IsBeginWrite(const std::shared_ptr<File> &file) = 0;
    virtual std::int64_t GetWritedSize(const std::shared_ptr<File> &file) = 0;
    virtual std::shared_ptr<Buffer> Read(std::int64_t offset, std::int64_t length,
                                         const std::shared_ptr<File> &file) = 0;
};

} // namespace zuft
