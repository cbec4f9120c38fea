/*
 * Turns plain calls into signals connected to the slots of a file browser widget. The constructor
 * makes all the connections, and each Notify method then only emits its signal with the arguments
 * unchanged.
 */
#include "FileTransferListenerSender.h"

#include "ZuFileBrowserWidget.h"

namespace zufile_browser {

FileTransferListenerSender::FileTransferListenerSender(ZuFileBrowserWidget *widget)
{
    // These connections use Qt's default type, which is decided at each emit: from the widget's
    // own thread the slot runs at once, from another thread the call is queued to the widget's
    // event loop with copies of the arguments. Qt removes them when either object is destroyed.
    connect(this, &FileTransferListenerSender::fileTransfer, widget, &ZuFileBrowserWidget::OnFileTransfer);
    connect(this, &FileTransferListenerSender::statusBarChanged, widget, &ZuFileBrowserWidget::OnStatusBarChanged);
    connect(this, &FileTransferListenerSender::treeWarningCountChanged, widget,
            &ZuFileBrowserWidget::OnTreeWarningCountChanged);
    connect(this, &FileTransferListenerSender::fileChanged, widget, &ZuFileBrowserWidget::OnFileChanged);
    connect(this, &FileTransferListenerSender::fileAdded, widget, &ZuFileBrowserWidget::OnFileAdded);
    connect(this, &FileTransferListenerSender::fileDeleted, widget, &ZuFileBrowserWidget::OnFileDeleted);
}

void FileTransferListenerSender::NotifyFileTransfer(long dataId, const QString &id, qint64 fileSize, qint64 transSize)
{
    // From a worker thread this returns before the slot has run.
    emit fileTransfer(dataId, id, fileSize, transSize);
}

void FileTransferListenerSender::NotifyStatusBarChanged()
{
    emit statusBarChanged();
}

void FileTransferListenerSender::NotifyTreeWarningCountChanged(long treeId, long count)
{
    emit treeWarningCountChanged(treeId, count);
}

void FileTransferListenerSender::NotifyFileChanged(long dataId)
{
    emit fileChanged(dataId);
}

void FileTransferListenerSender::NotifyFileAdded(long treeId, long dataId)
{
    emit fileAdded(treeId, dataId);
}

void FileTransferListenerSender::NotifyFileDeleted(long treeId, long dataId)
{
    emit fileDeleted(treeId, dataId);
}

} // namespace zufile_browser
