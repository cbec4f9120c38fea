#pragma once

#include "FileManagerDB.h"

namespace file_browser {

// The writing side: the user adds files from disk into folders and submits them; its working
// folder is "uploadfiles" below the current folder and its database the host's mdbPath. It also
// runs the worker that carries local deletions to the remote database. Without a rights hook a
// file may be replaced, submitted and deleted while it is not uploaded or was returned (status 0
// or -1).
class DBFILECABINET_EXPORT FileManagerDBWriter final : public FileManagerDB
{
public:
    explicit FileManagerDBWriter(const InitParam &param);
    ~FileManagerDBWriter() override;

    bool CanUploadAll() override;
    bool CanGobackAll() override;
    QString GetFilesFolder() const override;
    QString GetStatusText() override;
    bool CanAddFile() override;
    bool CanModifyFile(const DBFile &file) override;
    bool CanUploadFile(const DBFile &file) override;
    bool CanGobackFile(const DBFile &file) override;
    QList<int> GetFileActions(const DBFile &file) override;
    FlowKind GetTransferKind() override;
};

} // namespace file_browser
