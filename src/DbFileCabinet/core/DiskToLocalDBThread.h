#pragma once

#include "IDBTaskThread.h"

namespace file_browser {

// Stores working copies in the local database: carries out the tasks of kind DiskToLocalDb.
// Starts itself.
class DBFILECABINET_EXPORT DiskToLocalDBThread : public IDBTaskThread
{
public:
    DiskToLocalDBThread(IDataBaseLocal *local, IFileManager *manager);
    ~DiskToLocalDBThread() override;

    bool RunDbLoop(const QUuid *fileId) override;
};

} // namespace file_browser
