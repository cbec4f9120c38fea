#pragma once

#include "IDBAndWebTaskThread.h"

#include <QList>

namespace file_browser {

class DBFile;

// Carries the remote database's changes into the local one: LocalDelete tasks delete the local
// records of files deleted remotely (each task then rests as LocalDeleted); WebToLocal tasks write
// the remote record and its return history into the local database and advance with the
// web-to-local mapping (a Download follows unless the content is here, a Warning unless only
// the counters changed). A remote record that is gone, has no key or an unsafe extension drops
// its task. A failed local write leaves the task for the next round. Starts itself.
class DBFILECABINET_EXPORT WebToLocalThread : public IDBAndWebTaskThread
{
public:
    WebToLocalThread(IDataBaseLocal *local, IDataBase *web, IFileManager *manager);
    ~WebToLocalThread() override;

    bool RunDbLoop(const QUuid *fileId) override;

private:
    bool DeleteLocalFiles(const QList<QUuid> &ids);
    bool StoreWebRecord(const DBFile *localFile, const DBFile &remote);
};

} // namespace file_browser
