/*
 * Starts one request thread per call and leaves its deletion to the reaper. The order matters:
 * Adopt comes before start, so that the finished signal cannot be missed, and Release comes last,
 * because the thread may be deleted right after it.
 */
#include "QtWebRequesterSoap.h"
#include "QtWebRequestReaper.h"
#include "QtWebRequestThread.h"

#include <memory>

QtWebRequesterSoap::QtWebRequesterSoap(const QString &host, int port, const QString &contract,
                                       const QString &path, const QString &nameSpace)
    : IQtWebRequester(host, port, contract, path, nameSpace)
{
}

QtWebRequesterSoap::~QtWebRequesterSoap() = default;

bool QtWebRequesterSoap::Request(const QString &method, const QList<QSharedPointer<IQtWebArgument>> &arguments,
                                 IQtWebResultListener *listener)
{
    QtWebRequestReaper &reaper = QtWebRequestReaper::instance();
    auto owned = std::make_unique<QtWebRequestThread>(*this, method, arguments, listener);
    QtWebRequestThread *thread = owned.release(); // the reaper deletes it from here on
    reaper.Adopt(thread);
    thread->start(QThread::InheritPriority);
    // A short call may already be over here, so not running does not prove a failed start; only a
    // thread that is neither running nor finished never began.
    if (!thread->isRunning() && !thread->isFinished()) {
        // The system gave no thread: the listener still hears of the call, once.
        thread->DeliverStartFailure();
        reaper.Discard(thread);
        return true;
    }
    reaper.Release(thread);
    return true;
}
