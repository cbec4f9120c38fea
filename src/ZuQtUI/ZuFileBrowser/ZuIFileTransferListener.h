#pragma once

#include <QString>
#include <QtGlobal>

namespace zufile_browser {

// What a file manager tells its view when something changes behind it. May be called from any
// thread; the view's implementation carries the calls to its own thread.
class ZuIFileTransferListener
{
public:
    virtual ~ZuIFileTransferListener() = default;

    // Progress of the transfer id; dataId is the file's id, 0 when no row shows it.
    virtual void NotifyFileTransfer(long dataId, const QString &id, qint64 fileSize, qint64 transSize) = 0;
    virtual void NotifyStatusBarChanged() = 0;
    virtual void NotifyTreeWarningCountChanged(long treeId, long count) = 0;
    virtual void NotifyFileChanged(long dataId) = 0;
    virtual void NotifyFileAdded(long treeId, long dataId) = 0;
    virtual void NotifyFileDeleted(long treeId, long dataId) = 0;
};

} // namespace zufile_browser
