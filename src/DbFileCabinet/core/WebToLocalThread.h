#pragma once

#include "IDBAndWebTaskThread.h"

#include <QList>
#include <QString>

namespace file_browser {

class DBFile;

// Carries the remote database's changes into the local one: LocalDelete tasks delete the local
// records of files deleted remotely, with their working copies and begun downloads (each task then
// rests as LocalDeleted); WebToLocal tasks write the remote record into the local database (under
// the file's busy entry), then mirror its return history (no entry held: a remote call) and
// advance with the web-to-local mapping (a Download follows unless the stored content is that of
// the remote record, a Warning unless only the counters changed). A remote record that is gone,
// has no key or an unsafe extension drops its task. A failed local write, a failed history
// reply, a history reply that is no history of the file (the local history then stays as it is)
// or a pass cut short leaves the task for the next round, which stores the record again and
// decides the download from what is stored. A history reply refused for one file (no history of
// it, or another method's answer) fails that file's step only: the other tasks go on in the same
// round; a service that cannot be reached (a call that throws) ends the round. Starts itself.
class DBFILECABINET_EXPORT WebToLocalThread : public IDBAndWebTaskThread
{
public:
    WebToLocalThread(IDataBaseLocal *local, IDataBase *web, IFileManager *manager);
    ~WebToLocalThread() override;

    bool RunDbLoop(const QUuid *fileId) override;

private:
    bool DeleteLocalFiles(const QList<QUuid> &ids);
    bool StoreWebRecord(const DBFile *localFile, const DBFile &remote);
    // The MD5 of the file's stored content; empty when nothing is stored.
    QString StoredContentMd5(const DBFile &file) const;
};

} // namespace file_browser
