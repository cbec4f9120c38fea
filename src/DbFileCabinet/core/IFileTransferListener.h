#pragma once

#include "dbfilecabinet_global.h"

#include <QUuid>

// The file manager's change listener. Folders and files are named by handles (treeId, dataId):
// the addresses of the cached folder and record objects, 0 for none. The manager calls the
// listener from whatever thread runs the operation; the widget's listener only forwards each
// notice to its own thread and never calls back into the manager.
class DBFILECABINET_EXPORT IFileTransferListener
{
public:
    IFileTransferListener();
    IFileTransferListener(const IFileTransferListener &other);
    IFileTransferListener &operator=(const IFileTransferListener &other);
    virtual ~IFileTransferListener();

    // Transfer progress of a file.
    virtual void OnFileTransfer(qint64 dataId, const QUuid &id, qint64 fileSize, qint64 transSize) = 0;
    // The status text should be rebuilt.
    virtual void OnStatusBarChanged() = 0;
    // A folder's warning count changed.
    virtual void OnTreeWarningCountChanged(qint64 treeId, long count) = 0;
    // A cached file record changed.
    virtual void OnFileChanged(qint64 dataId) = 0;
    // A record was added to a cached folder.
    virtual void OnFileAdded(qint64 treeId, qint64 dataId) = 0;
    // A record left a cached folder; the object is destroyed right after the call, so the
    // handle is only a key from then on.
    virtual void OnFileDeleted(qint64 treeId, qint64 dataId) = 0;
};
