/*
 * Lets threads claim an id, wait for its release and read the result left by the release. One
 * mutex guards the list and the fields of its entries, and one condition serves all ids, so each
 * waiter checks its own case again after waking. Lock and UnLock change the list; Wait and WaitAll
 * only watch it.
 */
#include "GuidLockList.h"

#include <QThread>

namespace file_browser {

GuidLockList::GuidLockList() = default;
GuidLockList::~GuidLockList() = default;

void GuidLockList::Lock(const QUuid &id)
{
    const Qt::HANDLE self = QThread::currentThreadId();
    QMutexLocker locker(&m_mutex);
    // Scans again after each wake, since the release may concern another id or another waiter may
    // have taken this one first.
    for (;;) {
        bool heldByOther = false;
        for (const EntryPtr &entry : qAsConst(m_entries)) {
            if (entry->id == id && entry->owner != self) {
                heldByOther = true;
                break;
            }
        }
        if (!heldByOther)
            break;
        m_changed.wait(&m_mutex);
    }
    auto entry = std::make_shared<Entry>();
    entry->id = id;
    entry->owner = self;
    m_entries.append(entry);
}

void GuidLockList::UnLock(const QUuid &id, int result)
{
    QMutexLocker locker(&m_mutex);
    for (int i = 0; i < m_entries.size(); ++i) {
        // Copies the shared pointer, because removeAt drops the list's own reference while the
        // entry is still to be written.
        const EntryPtr entry = m_entries.at(i);
        if (entry->id == id) {
            m_entries.removeAt(i);
            entry->result = result;
            entry->released = true;
            m_changed.wakeAll();
            return;
        }
    }
}

int GuidLockList::Wait(const QUuid &id)
{
    QMutexLocker locker(&m_mutex);
    const EntryPtr entry = FindFirst(id);
    if (!entry)
        return 0;
    // Waiting here could block the thread on its own entry. The result is still 0, as UnLock sets
    // it only after taking the entry out.
    if (entry->owner == QThread::currentThreadId())
        return entry->result;
    WaitReleased(entry);
    return entry->result;
}

void GuidLockList::WaitAll()
{
    const Qt::HANDLE self = QThread::currentThreadId();
    QMutexLocker locker(&m_mutex);
    // Starts over after each release, so entries that other threads add in the meantime are waited
    // for too.
    for (;;) {
        EntryPtr foreign;
        for (const EntryPtr &entry : qAsConst(m_entries)) {
            if (entry->owner != self) {
                foreign = entry;
                break;
            }
        }
        if (!foreign)
            return;
        WaitReleased(foreign);
    }
}

QList<QUuid> GuidLockList::GetIds() const
{
    QMutexLocker locker(&m_mutex);
    QList<QUuid> ids;
    for (const EntryPtr &entry : m_entries)
        ids.append(entry->id);
    return ids;
}

GuidLockList::EntryPtr GuidLockList::FindFirst(const QUuid &id) const
{
    for (const EntryPtr &entry : m_entries) {
        if (entry->id == id)
            return entry;
    }
    return nullptr;
}

void GuidLockList::WaitReleased(const EntryPtr &entry)
{
    // The flag, not the wake-up, decides: the condition also fires for other entries.
    while (!entry->released)
        m_changed.wait(&m_mutex);
}

} // namespace file_browser
