/*
 * Looks a loader up by URL and calling thread, and makes one when none matches. One mutex guards
 * both the list and the set of hooked threads. The first loader made for a thread also hooks that
 * thread's end, which leads to dropLoadersOf. Loaders settle after the mutex is released.
 */
#include "DownLoaderCache.h"

#include "DownLoader.h"

#include <QThread>

namespace zuft {

DownLoaderCache::~DownLoaderCache() = default;

QSharedPointer<DownLoader> DownLoaderCache::Get(const QString &url, int transferTimeoutMs,
                                                int deadlineMs)
{
    QThread *const thread = QThread::currentThread();
    // Declared before the lock, so a dropped loader is destroyed after it is released.
    QSharedPointer<DownLoader> dropped;
    ZuMutexLocker locker(_mutex);
    for (const QSharedPointer<DownLoader> &loader : qAsConst(_loaders)) {
        // A cached loader keeps the time-outs it was made with; the ones passed now are ignored.
        if (loader->Url() == url && loader->thread() == thread)
            return loader;
    }
    // With 20 loaders listed the new one simply makes 21; with 21 the caller's oldest goes first.
    // A caller with none listed drops nothing, so the list can grow further.
    if (_loaders.size() > MaxLoaders) {
        for (int i = 0; i < _loaders.size(); ++i) {
            if (_loaders.at(i)->thread() == thread) {
                dropped = _loaders.takeAt(i);
                break;
            }
        }
    }
    const auto loader = QSharedPointer<DownLoader>::create(url, transferTimeoutMs, deadlineMs, _pool);
    _loaders.append(loader);
    if (!_hooked.contains(thread)) {
        _hooked.insert(thread);
        // Held weakly, so the connection does not keep the cache alive.
        const std::weak_ptr<DownLoaderCache> cache = shared_from_this();
        QObject::connect(
            thread, &QThread::finished, thread,
            [cache, thread] {
                if (const std::shared_ptr<DownLoaderCache> alive = cache.lock())
                    alive->dropLoadersOf(thread);
            },
            Qt::DirectConnection);
    }
    return loader;
}

void DownLoaderCache::Erase(const QSharedPointer<DownLoader> &loader)
{
    ZuMutexLocker locker(_mutex);
    _loaders.removeOne(loader);
}

void DownLoaderCache::SettleLoadersOfThisThread()
{
    // The copies keep each loader alive if it leaves the list while another one settles.
    QList<QSharedPointer<DownLoader>> mine;
    {
        ZuMutexLocker locker(_mutex);
        for (const QSharedPointer<DownLoader> &loader : qAsConst(_loaders)) {
            if (loader->thread() == QThread::currentThread())
                mine.append(loader);
        }
    }
    // Their event loops run without the cache's lock.
    for (const QSharedPointer<DownLoader> &loader : qAsConst(mine))
        loader->Settle();
}

void DownLoaderCache::dropLoadersOf(QThread *thread)
{
    // Runs in the finishing thread itself, so its loaders die where they were made.
    QList<QSharedPointer<DownLoader>> dropped;
    ZuMutexLocker locker(_mutex);
    // Lets a later thread at the same address be hooked again.
    _hooked.remove(thread);
    // Backwards, so takeAt does not shift the entries still to be visited.
    for (int i = _loaders.size() - 1; i >= 0; --i) {
        if (_loaders.at(i)->thread() == thread)
            dropped.append(_loaders.takeAt(i));
    }
}

} // namespace zuft
