#pragma once

#include "dbfilecabinet_global.h"
#include "IFileTransferListener.h"

#include <memory>

namespace file_browser {

class DbFileCabinetWidget;
class FileTransferListenerSender;

// The listener the cabinet widget puts into the start parameters (the file manager then owns
// it). Every notice, from whatever thread the manager raises it, goes through one sender that
// lives in the widget's thread and reaches the widget's slot of the same meaning there, queued,
// with copies of its arguments. Made in the widget's thread.
class DBFILECABINET_EXPORT FileTransferListener : public IFileTransferListener
{
public:
    explicit FileTransferListener(DbFileCabinetWidget *widget);
    ~FileTransferListener() override;

    FileTransferListener(const FileTransferListener &) = delete;
    FileTransferListener &operator=(const FileTransferListener &) = delete;

    void OnFileTransfer(qint64 dataId, const QUuid &id, qint64 fileSize, qint64 transSize) override;
    void OnStatusBarChanged() override;
    void OnTreeWarningCountChanged(qint64 treeId, long count) override;
    void OnFileChanged(qint64 dataId) override;
    void OnFileAdded(qint64 treeId, qint64 dataId) override;
    void OnFileDeleted(qint64 treeId, qint64 dataId) override;

private:
    // One sender for all notices: a sender made per notice on a worker thread, which has no
    // event loop, would never be deleted.
    const std::unique_ptr<FileTransferListenerSender> m_sender;
};

} // namespace file_browser
