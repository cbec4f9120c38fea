/*
 * Passes each notification on to one FileTransferListenerSender, made with the listener and owned
 * by it. The sender turns the call into a signal connected to the widget, so this class needs no
 * thread handling of its own.
 */
#include "FileTransferListener.h"

#include "FileTransferListenerSender.h"

namespace zufile_browser {

FileTransferListener::FileTransferListener(ZuFileBrowserWidget *widget)
    : m_sender(std::make_unique<FileTransferListenerSender>(widget))
{
}

// Defined here, where FileTransferListenerSender is a complete type, because the unique_ptr must
// be able to delete it.
FileTransferListener::~FileTransferListener() = default;

void FileTransferListener::NotifyFileTransfer(long dataId, const QString &id, qint64 fileSize, qint64 transSize)
{
    m_sender->NotifyFileTransfer(dataId, id, fileSize, transSize);
}

void FileTransferListener::NotifyStatusBarChanged()
{
    m_sender->NotifyStatusBarChanged();
}

void FileTransferListener::NotifyTreeWarningCountChanged(long treeId, long count)
{
    m_sender->NotifyTreeWarningCountChanged(treeId, count);
}

void FileTransferListener::NotifyFileChanged(long dataId)
{
    m_sender->NotifyFileChanged(dataId);
}

void FileTransferListener::NotifyFileAdded(long treeId, long dataId)
{
    m_sender->NotifyFileAdded(treeId, dataId);
}

void FileTransferListener::NotifyFileDeleted(long treeId, long dataId)
{
    m_sender->NotifyFileDeleted(treeId, dataId);
}

} // namespace zufile_browser
