#pragma once

#include "FileTask.h"
#include "IDBAndWebTaskThread.h"

#include <QElapsedTimer>

#include <memory>

namespace zuft {
class IFileClient;
struct File;
} // namespace zuft

namespace file_browser {

class DBFile;
class IFileTransListener;

// What the two transfer threads share: the listener they own, the task they serve, the client of
// the manager's file server and the three kinds of report. A transfer thread serves one file (the
// priority file pushed when it was started) and ends itself after that pass.
class DBFILECABINET_EXPORT AFileTransferThread : public IDBAndWebTaskThread
{
public:
    // The thread owns listener from here on.
    AFileTransferThread(IDataBase *web, IDataBaseLocal *local, IFileManager *manager, IFileTransListener *listener,
                        const FileTask &task);
    ~AFileTransferThread() override;

    // The size of one block.
    static constexpr qint64 BlockSize = 10240;

protected:
    // What a transfer needs first: the file's local record and a client of the manager's file
    // server (two-way, 5 s per call). False, after the failed report, when there is no record
    // (or no safe working-copy name) or no client.
    bool Prepare(const QUuid &fileId, std::unique_ptr<DBFile> *file, std::unique_ptr<zuft::IFileClient> *client);
    // The server's identity of a cabinet file: the braced key, the working copy's name, size and
    // the record's MD5.
    static zuft::File RemoteIdentity(const DBFile &file, qint64 size);

    // Progress to the listener; the task row's workloads are written at most every 250 ms and
    // when done reaches total.
    void ReportProgress(qint64 total, qint64 done);
    void ReportFinished(qint64 size);
    // Ends the thread and reports failed.
    void Fail();

private:
    std::unique_ptr<IFileTransListener> m_listener;
    FileTask m_task;
    QElapsedTimer m_sinceRowUpdate;
};

} // namespace file_browser
