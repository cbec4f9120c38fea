#pragma once

#include "AFileTransferThread.h"

namespace file_browser {

// Sends one file's stored archive to the file server in blocks of 10240 bytes, resuming where
// the server's copy stopped (IsBeginWrite / GetWritedSize) and otherwise beginning anew. A block
// the server refuses removes the server's copy and starts over once; a second refusal in a row,
// an Ice failure, no client or no local record reports failed. Told to end, it stops at the next
// block without a report (the server keeps what it has for the next upload). Made and started by
// FileTransfer::StartUpload; ends itself after the one file.
class DBFILECABINET_EXPORT FileUploadThread : public AFileTransferThread
{
public:
    FileUploadThread(IDataBase *web, IDataBaseLocal *local, IFileManager *manager, IFileTransListener *listener,
                     const FileTask &task);
    ~FileUploadThread() override;

    bool RunDbLoop(const QUuid *fileId) override;
};

} // namespace file_browser
