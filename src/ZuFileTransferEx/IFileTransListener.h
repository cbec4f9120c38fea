#pragma once

#include "File.h"
#include "zufiletransferex_global.h"

#include <cstdint>
#include <memory>

namespace zuft {

// Hears how far a transfer got, always on the transfer's own thread:
// - a block was stored: (the source's total, bytes stored so far, false, false);
// - the last block was stored: its block report, then (bytes stored, bytes stored, true, false);
// - failure: (0, 0, false, true).
// A transfer makes exactly one final report (end or failure), none when it is ended from outside.
//
// A listener handed to the engine belongs to the engine from then on: a transfer thread deletes
// its listener with itself, the task manager's queue deletes the two given to Start (one object
// given for both directions is deleted once). The giver never deletes it, nor touches it after
// the transfer or the task manager has ended, so whatever it reaches must outlive it or be shared.
class ZUFILETRANSFEREX_EXPORT IFileTransListener
{
public:
    IFileTransListener() = default;
    IFileTransListener(const IFileTransListener &) = default;
    IFileTransListener &operator=(const IFileTransListener &) = default;
    virtual ~IFileTransListener();

    // file is the record the transfer was given (the same object).
    virtual void OnFileTransfer(std::shared_ptr<File> file, std::int64_t total, std::int64_t done,
                                bool finished, bool failed) = 0;

    // What the engine calls: OnFileTransfer with the same values.
    void OnFileTransferDummy(std::shared_ptr<File> file, std::int64_t total, std::int64_t done,
                             bool finished, bool failed);
};

} // namespace zuft
