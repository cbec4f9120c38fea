#pragma once

#include "zuqtbase_global.h"
#include "SafeList.h"
#include "ZuFileLocker.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

// A list of named locks (file paths, configuration file names). A name is taken exclusively with
// Lock or as one of several sharers with AddLock, and given back with UnLock by the thread that
// took it. Names compare exactly (case-sensitive).
//
// Lock takes a name only when no entry of it is listed (or the calling thread holds its first
// entry), so a name has one exclusive holder at a time; one list should not mix exclusive and
// shared takers of one name, and the suite keeps separate lists for the two uses. The take
// serialiser covers only the check and the push of one Lock: a Lock that waits for a busy name
// holds nothing while it waits, so Locks of other names go ahead. A thread holding a name of a
// list does not Lock a second name of the same list. Lock order: take serialiser, list mutex,
// entry mutex; neither is held while waiting on an entry.
class ZUQTBASE_EXPORT ZuLockList
{
    Q_DISABLE_COPY(ZuLockList)

public:
    ZuLockList();
    ~ZuLockList();

    void Lock(const QString &name);
    // Lock without waiting: false at once when the first entry of the name is another thread's.
    bool TryLock(const QString &name);
    void AddLock(const QString &name);
    void UnLock(const QString &name);

    // False at once when the name is not listed; otherwise waits until its first entry is
    // released and returns true.
    bool Wait(const QString &name);

    // Returns when no entry of the name is listed. Never call it for a name you hold yourself.
    void WaitAll(const QString &name);

    // Whether an entry of the name is listed; does not wait.
    bool Contains(const QString &name);

private:
    void addEntry(const QString &name);
    // The first entry of the name, or null. Call with the list mutex held.
    QSharedPointer<ZuFileLocker> firstEntry(const QString &name);

    SafeList<QList<QSharedPointer<ZuFileLocker>>> m_entries;
    ZuMutex m_takeSerialiser;
};

// Takes one name of a ZuLockList for a scope: shared when add is true, exclusive otherwise.
struct ZUQTBASE_EXPORT ZuLockListLocker
{
    ZuLockListLocker(ZuLockList &list, const QString &name, bool add);
    ~ZuLockListLocker();

    ZuLockListLocker(const ZuLockListLocker &) = delete;
    ZuLockListLocker &operator=(const ZuLockListLocker &) = delete;

    ZuLockList &list;
    const QString name;
};
