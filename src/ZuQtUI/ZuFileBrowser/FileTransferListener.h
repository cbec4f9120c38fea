#pragma once

#include "zuqtui_global.h"
#include "ZuIFileTransferListener.h"

#include <memory>

namespace zufile_browser {

class FileTransferListenerSender;
class ZuFileBrowserWidget;

// The listener a file browser widget hands to its manager. Each call, from whatever thread the
// manager makes it, goes to the widget's slot of the same meaning in the widget's thread. Made
// and deleted by the widget, in its own thread.
class ZUQTUI_EXPORT FileTransferListener : public ZuIFileTransferListener
{
public:
    explicit FileTransferListener(ZuFileBrowserWidget *widget);
    ~FileTransferListener() override;

    FileTransferListener(const FileTransferListener &) = delete;
    FileTransferListener &operator=(const FileTransferListener &) = delete;

    void NotifyFileTransfer(long dataId, const QString &id, qint64 fileSize, qint64 transSize) override;
    void NotifyStatusBarChanged() override;
    void NotifyTreeWarningCountChanged(long treeId, long count) override;
    void NotifyFileChanged(long dataId) override;
    void NotifyFileAdded(long treeId, long dataId) override;
    void NotifyFileDeleted(long treeId, long dataId) override;

private:
    // One sender in the widget's thread for every call: a sender made per call in a worker
    // thread would wait there for an event loop to delete it.
    const std::unique_ptr<FileTransferListenerSender> m_sender;
};

} // namespace zufile_browser
