#pragma once

#include "dbfilecabinet_global.h"
#include "IFileTransferListener.h"

#include <QObject>
#include <QUuid>

namespace file_browser {

class DbFileCabinetWidget;

// Turns the file manager's notices into signals connected, queued, to the widget's slots of the
// same meaning. It lives in the widget's thread, so a notice raised on any thread runs there
// later, in the order raised; notices still queued when the widget goes are dropped with it.
class DBFILECABINET_EXPORT FileTransferListenerSender : public QObject, public IFileTransferListener
{
    Q_OBJECT

public:
    explicit FileTransferListenerSender(DbFileCabinetWidget *widget);
    ~FileTransferListenerSender() override;

    void OnFileTransfer(qint64 dataId, const QUuid &id, qint64 fileSize, qint64 transSize) override;
    void OnStatusBarChanged() override;
    void OnTreeWarningCountChanged(qint64 treeId, long count) override;
    void OnFileChanged(qint64 dataId) override;
    void OnFileAdded(qint64 treeId, qint64 dataId) override;
    void OnFileDeleted(qint64 treeId, qint64 dataId) override;

    // How many senders exist in the process (tests check that notices make none).
    static int LiveCount();

signals:
    void fileTransfer(qint64 dataId, QUuid id, qlonglong fileSize, qlonglong transSize);
    void statusBarChanged();
    void treeWarningCountChanged(qint64 treeId, long count);
    void fileChanged(qint64 dataId);
    void fileAdded(qint64 treeId, qint64 dataId);
    void fileDeleted(qint64 treeId, qint64 dataId);
};

} // namespace file_browser
