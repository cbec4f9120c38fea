/*
 * Hands each of the file manager's notices to the one sender made in the constructor, in the
 * caller's own thread. The sender turns the call into a signal, and the widget's slot runs later.
 * The destructor is defaulted here and not in the header because unique_ptr needs the complete
 * sender type to delete it.
 */
#include "file_browser/FileTransferListener.h"

#include "file_browser/FileTransferListenerSender.h"

namespace file_browser {

FileTransferListener::FileTransferListener(DbFileCabinetWidget *widget)
    : m_sender(std::make_unique<FileTransferListenerSender>(widget))
{
}

FileTransferListener::~FileTransferListener() = default;

void FileTransferListener::OnFileTransfer(qint64 dataId, const QUuid &id, qint64 fileSize, qint64 transSize)
{
    m_sender->OnFileTransfer(dataId, id, fileSize, transSize);
}

void FileTransferListener::OnStatusBarChanged()
{
    m_sender->OnStatusBarChanged();
}

void FileTransferListener::OnTreeWarningCountChanged(qint64 treeId, long count)
{
    m_sender->OnTreeWarningCountChanged(treeId, count);
}

void FileTransferListener::OnFileChanged(qint64 dataId)
{
    m_sender->OnFileChanged(dataId);
}

void FileTransferListener::OnFileAdded(qint64 treeId, qint64 dataId)
{
    m_sender->OnFileAdded(treeId, dataId);
}

void FileTransferListener::OnFileDeleted(qint64 treeId, qint64 dataId)
{
    m_sender->OnFileDeleted(treeId, dataId);
}

} // namespace file_browser
