#pragma once

#include "zuqtui_global.h"
#include "ZuIFileTransferListener.h"

#include <QObject>

namespace zufile_browser {

class ZuFileBrowserWidget;

// Turns the listener calls of a file manager into signals connected to the widget's slots of the
// same meaning. It lives in the widget's thread, so a call made in any other thread reaches the
// widget queued, in the widget's thread, with copies of its arguments.
class ZUQTUI_EXPORT FileTransferListenerSender : public QObject, public ZuIFileTransferListener
{
    Q_OBJECT

public:
    explicit FileTransferListenerSender(ZuFileBrowserWidget *widget);

    void NotifyFileTransfer(long dataId, const QString &id, qint64 fileSize, qint64 transSize) override;
    void NotifyStatusBarChanged() override;
    void NotifyTreeWarningCountChanged(long treeId, long count) override;
    void NotifyFileChanged(long dataId) override;
    void NotifyFileAdded(long treeId, long dataId) override;
    void NotifyFileDeleted(long treeId, long dataId) override;

signals:
    void fileTransfer(long dataId, QString id, qlonglong fileSize, qlonglong transSize);
    void statusBarChanged();
    void treeWarningCountChanged(long treeId, long count);
    void fileChanged(long dataId);
    void fileAdded(long treeId, long dataId);
    void fileDeleted(long treeId, long dataId);
};

} // namespace zufile_browser
