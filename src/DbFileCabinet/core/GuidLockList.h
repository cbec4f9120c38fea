#pragma once

#include "dbfilecabinet_global.h"

#include <QList>
#include <QMutex>
#include <QUuid>
#include <QWaitCondition>

#include <memory>

namespace file_browser {

// A list of file identities, each entry held by the thread that added it. The file manager keeps
// one as its list of files a worker is busy with; every worker keeps one as its list of files to
// serve first.
//
// The same identity may be listed several times. Any thread may release an entry (a worker
// releases the priority entries that the widget's thread added), which wakes every thread waiting
// for it; a waiter keeps the entry alive after it has left the list, so it always reads the result
// stored by the release.
class DBFILECABINET_EXPORT GuidLockList
{
public:
    GuidLockList();
    GuidLockList(const GuidLockList &) = delete;
    GuidLockList &operator=(const GuidLockList &) = delete;
    ~GuidLockList();

    // Waits until no entry of id is held by another thread, then appends an entry held by the
    // calling thread (check and append are one step). A thread that holds an entry of id itself
    // does not wait.
    void Lock(const QUuid &id);
    // Takes the first entry of id out of the list, stores result in it and wakes its waiters,
    // whichever thread calls. Nothing happens when id is not listed.
    void UnLock(const QUuid &id, int result);
    // 0 at once when id is not listed or its first entry is held by the calling thread; otherwise
    // waits until that entry is released and returns the result stored by UnLock.
    int Wait(const QUuid &id);
    // Until no entry is listed that another thread holds, waits for the first such entry. Entries
    // of the calling thread are not waited for (the caller should hold none).
    void WaitAll();
    // The listed identities, in order.
    QList<QUuid> GetIds() const;

private:
    struct Entry
    {
        QUuid id;
        Qt::HANDLE owner = nullptr;
        int result = 0;
        bool released = false;
    };
    using EntryPtr = std::shared_ptr<Entry>;

    // The first entry of id, or null. Called with the mutex held.
    EntryPtr FindFirst(const QUuid &id) const;
    // Waits, with the mutex held, until entry is released.
    void WaitReleased(const EntryPtr &entry);

    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    QList<EntryPtr> m_entries;
};

} // namespace file_browser
