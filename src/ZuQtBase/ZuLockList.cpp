/*
 * Keeps each taken name as a list entry whose mutex the taking thread holds until release. Lock
 * repeats TryLock and Wait until its own entry is listed, while AddLock lists one without a check.
 * UnLock frees the entry's mutex, which lets the threads in Wait go on.
 */
#include "ZuLockList.h"

ZuLockList::ZuLockList() = default;
ZuLockList::~ZuLockList() = default;

void ZuLockList::addEntry(const QString &name)
{
    QSharedPointer<ZuFileLocker> entry(new ZuFileLocker(name));
    // Locked before it is listed, since a waiter finding an unlocked entry would return at once.
    entry->mutex.Lock();
    m_entries.Push(entry);
}

void ZuLockList::Lock(const QString &name)
{
    // Wait holds no lock of the list: a busy name delays only its own takers.
    while (!TryLock(name))
        Wait(name);
}

bool ZuLockList::TryLock(const QString &name)
{
    // Without this, two threads could both find the name free and both list it, as the list mutex
    // is released before addEntry.
    ZuMutexLocker serialiser(m_takeSerialiser);
    {
        ZuMutexLocker locker(m_entries.Mutex());
        const QSharedPointer<ZuFileLocker> first = firstEntry(name);
        if (first && !first->mutex.IsHeldByCurrentThread())
            return false;
    }
    addEntry(name);
    return true;
}

void ZuLockList::AddLock(const QString &name)
{
    addEntry(name);
}

void ZuLockList::UnLock(const QString &name)
{
    ZuMutexLocker locker(m_entries.Mutex());
    auto &entries = m_entries.List();
    for (int i = 0; i < entries.size(); ++i) {
        const QSharedPointer<ZuFileLocker> entry = entries.at(i);
        if (entry->name == name && entry->mutex.IsHeldByCurrentThread()) {
            // Leave the list first, so no waiter finds an entry that is already free.
            entries.removeAt(i);
            entry->mutex.Unlock();
            return;
        }
    }
}

bool ZuLockList::Wait(const QString &name)
{
    // This reference keeps the entry alive while waiting, even after UnLock has removed it from
    // the list.
    QSharedPointer<ZuFileLocker> entry;
    {
        ZuMutexLocker locker(m_entries.Mutex());
        entry = firstEntry(name);
    }
    if (!entry)
        return false;
    entry->mutex.Wait();
    return true;
}

bool ZuLockList::Contains(const QString &name)
{
    ZuMutexLocker locker(m_entries.Mutex());
    return !firstEntry(name).isNull();
}

QSharedPointer<ZuFileLocker> ZuLockList::firstEntry(const QString &name)
{
    for (const auto &candidate : m_entries.List()) {
        if (candidate->name == name)
            return candidate;
    }
    return QSharedPointer<ZuFileLocker>();
}

void ZuLockList::WaitAll(const QString &name)
{
    // Wait returns true at once for an entry the caller holds, so the loop would then never end.
    while (Wait(name)) {
    }
}

ZuLockListLocker::ZuLockListLocker(ZuLockList &lockList, const QString &lockName, bool add)
    : list(lockList)
    , name(lockName)
{
    if (add)
        list.AddLock(name);
    else
        list.Lock(name);
}

ZuLockListLocker::~ZuLockListLocker()
{
    list.UnLock(name);
}
