#pragma once

#include "IDBTaskThread.h"

namespace file_browser {

// Writes working copies from the local database: carries out the tasks of kind LocalDbToDisk.
// Starts itself.
class DBFILECABINET_EXPORT LocalDBToDiskThread : public IDBTaskThread
{
public:
    LocalDBToDiskThread(IDataBaseLocal *local, IFileManager *manager);
    ~LocalDBToDiskThread() override;

    bool RunDbLoop(const QUuid *fileId) override;
};

} // namespace file_browser
