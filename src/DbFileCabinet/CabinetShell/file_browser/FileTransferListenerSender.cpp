/*
 * Carries notices across threads by pairing each listener method with a signal of its own. The
 * constructor connects the signals to the widget once, and from then on a call only emits. An emit
 * runs in the calling thread, posts an event to the widget and returns before the slot has run, so
 * a caller can't rely on the widget having acted.
 */
#include "file_browser/FileTransferListenerSender.h"

#include "DbFileCabinetWidget.h"

#include <atomic>

namespace file_browser {

namespace {

// Atomic because senders may be made, destroyed and counted on different threads. The constructor
// adds one and the destructor takes one away.
std::atomic<int> g_liveSenders{0};

} // namespace

FileTransferListenerSender::FileTransferListenerSender(DbFileCabinetWidget *widget)
{
    ++g_liveSenders;
    // Queued also for notices raised in the widget's own thread: a slot never runs inside the
    // manager's call (the manager may hold its locks, or be going).
    const auto queued = Qt::QueuedConnection;
    // A queued connection stores the arguments until the slot runs, so their types must be known
    // to Qt's meta-type system. The integers and QUuid used here are built in; a new type of
    // argument would have to be registered.
    connect(this, &FileTransferListenerSender::fileTransfer, widget, &DbFileCabinetWidget::OnFileTransfer, queued);
    connect(this, &FileTransferListenerSender::statusBarChanged, widget, &DbFileCabinetWidget::OnStatusBarChanged,
            queued);
    connect(this, &FileTransferListenerSender::treeWarningCountChanged, widget,
            &DbFileCabinetWidget::OnTreeWarningCountChanged, queued);
    connect(this, &FileTransferListenerSender::fileChanged, widget, &DbFileCabinetWidget::OnFileChanged, queued);
    connect(this, &FileTransferListenerSender::fileAdded, widget, &DbFileCabinetWidget::OnFileAdded, queued);
    connect(this, &FileTransferListenerSender::fileDeleted, widget, &DbFileCabinetWidget::OnFileDeleted, queued);
}

FileTransferListenerSender::~FileTransferListenerSender()
{
    --g_liveSenders;
}

int FileTransferListenerSender::LiveCount()
{
    return g_liveSenders;
}

void FileTransferListenerSender::OnFileTransfer(qint64 dataId, const QUuid &id, qint64 fileSize, qint64 transSize)
{
    emit fileTransfer(dataId, id, fileSize, transSize);
}

void FileTransferListenerSender::OnStatusBarChanged()
{
    emit statusBarChanged();
}

void FileTransferListenerSender::OnTreeWarningCountChanged(qint64 treeId, long count)
{
    emit treeWarningCountChanged(treeId, count);
}

void FileTransferListenerSender::OnFileChanged(qint64 dataId)
{
    emit fileChanged(dataId);
}

void FileTransferListenerSender::OnFileAdded(qint64 treeId, qint64 dataId)
{
    emit fileAdded(treeId, dataId);
}

void FileTransferListenerSender::OnFileDeleted(qint64 treeId, qint64 dataId)
{
    emit fileDeleted(treeId, dataId);
}

} // namespace file_browser
