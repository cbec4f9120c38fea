#pragma once

#include "FileManagerDB.h"

namespace file_browser {

// The reading side: files arrive through the remote database and the file server, and the user
// may return one to its writer with a reason. Its working folder is "downloadfiles" below the
// current folder; its database file there is named after the user and module ids (copied from the
// host's template when missing), so ids holding a path separator or ".." are refused: the manager
// then opens nothing and runs no worker. Without a rights hook a file may be returned once it is
// uploaded (status 2).
class DBFILECABINET_EXPORT FileManagerDBReader final : public FileManagerDB
{
public:
    explicit FileManagerDBReader(const InitParam &param);
    ~FileManagerDBReader() override;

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

    // The working folder of a reading manager, made when missing.
    static QString FilesFolder();
    // Whether user and module ids may name the database file (no separator, no "..", no control
    // character).
    static bool AreSafeIds(const QString &userId, const QString &moduleId);

private:
    static InitParam ReaderParam(const InitParam &param);
};

} // namespace file_browser
