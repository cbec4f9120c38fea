#pragma once

#include "IDBTaskThread.h"
#include "WorkingCopyScan.h"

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

private:
    WorkingCopyScan m_scan;
};

} // namespace file_browser
