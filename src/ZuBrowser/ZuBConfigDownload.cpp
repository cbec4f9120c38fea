/*
 * Fetches an index file and then each file it lists, one after another, into the current folder.
 * Each download checks the name and address, starts a transfer thread and waits in a local event
 * loop, while a listener records the outcome in shared flags. Transfers that outlive their wait
 * stay in a list and share one stop flag, through which endRunning ends them together.
 */
#include "ZuBConfigDownload.h"
#include "ZuBConfigAdmini.h"
#include "ZuBConfigName.h"

#include "DiskFileDevice.h"
#include "FileTransListenerT.h"
#include "FileTransferThread.h"
#include "HttpFileDevice.h"
#include "ZuLog.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <memory>

namespace {

// What the transfer's listener reports; shared with the listener, which the engine deletes
// whenever the transfer ends, possibly long after the download returned.
struct TransferOutcome
{
    // Atomic, so that the listener can set the flags while the waiting thread reads them without a
    // lock.
    std::atomic<bool> ended{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> failed{false};
};

bool isWebAddress(const QString &address)
{
    // Strict parsing rejects a malformed address where tolerant parsing would try to repair it.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

} // namespace

const char ZuBConfigDownload::IndexFileName[] = "configAdmini.xml";
const char ZuBConfigDownload::IndexFolder[] = "/browser_config";

ZuBConfigDownload::ZuBConfigDownload(QObject *parent)
    : QObject(parent)
    , m_forceEnd(ZuIThread::MakeForceEndFlag())
{
}

ZuBConfigDownload::~ZuBConfigDownload()
{
    // Waits for the threads, so none started here is still running once the object is gone.
    endRunning();
}

QString ZuBConfigDownload::indexAddress(const QString &host, int port)
{
    return QStringLiteral("http://%1:%2%3").arg(host).arg(port).arg(QLatin1String(IndexFolder));
}

int ZuBConfigDownload::listedTimeout(int outTime)
{
    // An outTime of 0 gives 5000, 8000 stays 8000, and 90000 is cut to 60000.
    if (outTime <= 0)
        return IndexTimeoutMs;
    return qMin(outTime, MaxTimeoutMs);
}

bool ZuBConfigDownload::download(const QByteArray &fileName, const QString &baseAddress, int timeoutMs)
{
    const QString name = QString::fromUtf8(fileName);
    if (!isPlainConfigName(name)) {
        ZU_LOG(zulog::KindError, "1_download: refused file name %s", fileName.constData());
        return false;
    }
    if (!isWebAddress(baseAddress)) {
        ZU_LOG(zulog::KindError, "2_download: refused address %s for %s", baseAddress.toUtf8().constData(),
               fileName.constData());
        return false;
    }
    forgetFinished();

    auto source = QSharedPointer<zuft::HttpFileDevice>::create(baseAddress);
    // A transfer the wait gives up on stops by itself after the same time without data.
    source->SetTransferTimeout(timeoutMs);
    auto destination = QSharedPointer<zuft::DiskFileDevice>::create(QDir::currentPath());
    auto record = std::make_shared<zuft::File>(std::string(), fileName.toStdString(), 0, std::string());
    auto outcome = std::make_shared<TransferOutcome>();
    // The listener holds its own reference to the outcome, so a report that arrives after this
    // method returned still writes to live memory.
    auto *listener = new zuft::FileTransListenerT<>(
        [outcome](std::shared_ptr<zuft::File>, std::int64_t, std::int64_t, bool finished, bool failed) {
            if (failed)
                outcome->failed = true;
            if (finished)
                outcome->finished = true;
            // Set last, so whoever sees the end also sees whether it was a success or a failure.
            if (finished || failed)
                outcome->ended = true;
        });
    auto *transfer = new zuft::FileTransferThread(record, source, destination, listener, BlockSize);
    // Every transfer started since the last endRunning shares this flag, so a single store reaches
    // them all.
    transfer->SetForceEnd(m_forceEnd);
    const QPointer<zuft::FileTransferThread> running(transfer);
    m_transfers.append(running);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A quit called directly before exec would have no effect; queued, it is delivered once the
    // loop runs.
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    connect(transfer, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    transfer->start(QThread::InheritPriority);
    // A negative time-out counts as 0, which ends the wait at the loop's first chance.
    timer.start(qMax(timeoutMs, 0));
    if (m_beforeWait)
        m_beforeWait(transfer);
    // The transfer deletes itself only through this thread's event loop, so the pointer is
    // valid until the loop runs.
    if (!outcome->ended && running && !running->isFinished())
        loop.exec();
    timer.stop();
    // After a time-out finished is normally still unset, so the download counts as failed even if
    // the transfer completes later.
    return outcome->finished && !outcome->failed;
}

bool ZuBConfigDownload::run(const QString &indexAddress, ZuBConfigAdmini &index)
{
    if (!download(QByteArray(IndexFileName), indexAddress, IndexTimeoutMs))
        return false;
    index.loadFromFile(QDir::current().filePath(QLatin1String(IndexFileName)));
    const int timeoutMs = listedTimeout(index.outTime());
    // Files copied before a failure stay in place; only the rest of the list is skipped.
    for (const ZuBConfigItem *item : index.configs()) {
        if (!download(item->configName().toUtf8(), item->configUrl(), timeoutMs))
            return false;
    }
    return true;
}

void ZuBConfigDownload::endRunning()
{
    *m_forceEnd = true;
    for (const QPointer<zuft::FileTransferThread> &transfer : qAsConst(m_transfers)) {
        // Deleted only through this thread's event loop, so it stays valid across the wait.
        if (transfer)
            transfer->wait();
    }
    m_transfers.clear();
    // The old flag stays raised for the transfers that hold it; without a new one, later downloads
    // would be told to stop from the start.
    m_forceEnd = ZuIThread::MakeForceEndFlag();
}

int ZuBConfigDownload::runningCount() const
{
    int count = 0;
    // A null pointer means the thread object is already deleted, so it is not counted.
    for (const QPointer<zuft::FileTransferThread> &transfer : m_transfers) {
        if (transfer && !transfer->isFinished())
            ++count;
    }
    return count;
}

void ZuBConfigDownload::forgetFinished()
{
    // Runs backwards, so that removing an entry does not shift those still to be checked.
    for (int i = m_transfers.size() - 1; i >= 0; --i) {
        if (!m_transfers.at(i) || m_transfers.at(i)->isFinished())
            m_transfers.removeAt(i);
    }
}
