#pragma once

#include "File.h"
#include "zufiletransferex_global.h"

#include <cstdint>
#include <memory>

namespace zuft {

// The task queue as the task manager's queue thread sees it.
class ZUFILETRANSFEREX_EXPORT IFileExchangeStore
{
public:
    IFileExchangeStore() = default;
    IFileExchangeStore(const IFileExchangeStore &) = default;
    IFileExchangeStore &operator=(const IFileExchangeStore &) = default;
    virtual ~IFileExchangeStore();

    // The next task that is not taken yet, now marked taken; null when there is none.
    virtual std::shared_ptr<File> TakeUploadTask() = 0;
    virtual std::shared_ptr<File> TakeDownloadTask() = 0;
    // A transfer's report (as IFileTransListener::OnFileTransfer) of the task whose record is
    // file itself.
    virtual bool ReportUpload(std::shared_ptr<File> file, std::int64_t total, std::int64_t done,
                              bool finished, bool failed) = 0;
    virtual bool ReportDownload(std::shared_ptr<File> file, std::int64_t total, std::int64_t done,
                                bool finished, bool failed) = 0;
};

} // namespace zuft
