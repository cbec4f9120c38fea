#pragma once

#include "BlockPool.h"
#include "ZuMutex.h"

#include <QList>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include <memory>

class QThread;

namespace zuft {

class DownLoader;

// The loaders of an HttpFileDevice, oldest first. A loader (with its network manager) belongs to
// the thread that made it and is only ever used and destroyed there: each thread gets its own
// loader of a URL, and when a thread finishes, its loaders are dropped in that thread before it
// ends. Thread-safe; held by a std::shared_ptr so that a finishing thread can reach it safely.
class DownLoaderCache : public std::enable_shared_from_this<DownLoaderCache>
{
public:
    // More loaders than this make room by dropping the calling thread's oldest.
    static constexpr int MaxLoaders = 20;

    DownLoaderCache() = default;
    DownLoaderCache(const DownLoaderCache &) = delete;
    DownLoaderCache &operator=(const DownLoaderCache &) = delete;
    ~DownLoaderCache();

    // The calling thread's cached loader of url, or a new one.
    QSharedPointer<DownLoader> Get(const QString &url, int transferTimeoutMs, int deadlineMs);
    // The buffers of blocks written, which the loaders read the next blocks into.
    const std::shared_ptr<BlockPool> &Pool() const { return _pool; }
    void Erase(const QSharedPointer<DownLoader> &loader);
    // Lets every loader of the calling thread settle its reads ahead (DownLoader::Settle).
    void SettleLoadersOfThisThread();

private:
    void dropLoadersOf(QThread *thread);

    ZuMutex _mutex;
    QList<QSharedPointer<DownLoader>> _loaders;
    // Threads whose end drops their loaders.
    QSet<QThread *> _hooked;
    const std::shared_ptr<BlockPool> _pool = std::make_shared<BlockPool>();
};

} // namespace zuft
