#pragma once

#include "IDBAndWebTaskThread.h"

namespace file_browser {

// The writing side's worker that carries local deletions to the remote database: the files of the
// pending WebDelete tasks are deleted there in one call, then the tasks are deleted. A file whose
// local row is still there (its deletion was cut short after the task was stored) loses the row
// and its working copy first. A folder id served as priority file is also written to the remote
// database with its history. Starts itself.
class DBFILECABINET_EXPORT LocalToWebThread : public IDBAndWebTaskThread
{
public:
    LocalToWebThread(IDataBaseLocal *local, IDataBase *web, IFileManager *manager);
    ~LocalToWebThread() override;

    bool RunDbLoop(const QUuid *fileId) override;

private:
    // Deletes the file's local row and working copy when they are still there; false when the
    // row could not be deleted.
    bool FinishLocalDeletion(const QUuid &id);
    void SyncFolderToWeb(const QUuid *id);
};

} // namespace file_browser
