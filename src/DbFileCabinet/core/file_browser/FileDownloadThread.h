#pragma once

#include "AFileTransferThread.h"

namespace file_browser {

// Fetches one file's archive from the file server into the local database, in blocks of 10240
// bytes appended to a part file beside the working copy (working copy + ".download"); the server's
// check text of the file is kept in working copy + ".download.txt". A later download resumes at
// the part's size as long as the server's text is still the kept one; a changed text discards
// both files and reports failed, so the next download starts at 0.
//
// The content is stored only when the part holds the server's total and reads back as one whole
// archive; otherwise both files go and the download reports failed. Storing removes both files; a
// part that cannot be stored is kept and the download reports failed. A read the server refuses
// (the part cannot be continued there: both files go), an Ice failure, no client or no local
// record report failed. Told to end, it stops at the next block without a report and keeps the
// part. Made and started by FileTransfer::StartDownload; ends itself after the one file.
class DBFILECABINET_EXPORT FileDownloadThread : public AFileTransferThread
{
public:
    FileDownloadThread(IDataBase *web, IDataBaseLocal *local, IFileManager *manager, IFileTransListener *listener,
                       const FileTask &task);
    ~FileDownloadThread() override;

    bool RunDbLoop(const QUuid *fileId) override;

    static QString PartPath(const QString &workingCopy);
    static QString MarkerPath(const QString &workingCopy);
};

} // namespace file_browser
