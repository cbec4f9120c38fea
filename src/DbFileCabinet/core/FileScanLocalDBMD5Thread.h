#pragma once

#include "IDBTaskThread.h"
#include "WorkingCopyScan.h"

#include <atomic>

namespace file_browser {

// Checks the working copies of uploaded files against their stored MD5 about twice a second and
// schedules the restoration of changed ones (WorkingCopyScan). Starts itself.
class DBFILECABINET_EXPORT FileScanLocalDBMD5Thread : public IDBTaskThread
{
public:
    FileScanLocalDBMD5Thread(IDataBaseLocal *local, IFileManager *manager);
    ~FileScanLocalDBMD5Thread() override;

    // Always true: the whole table (or the one file) was checked.
    bool RunDbLoop(const QUuid *fileId) override;
    // The passes over the table (or one file) done so far.
    int Passes() const { return m_passes; }

private:
    WorkingCopyScan m_scan;
    std::atomic<int> m_passes{0};
};

} // namespace file_browser
