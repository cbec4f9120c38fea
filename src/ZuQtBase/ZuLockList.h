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
// Lock waits only for the first entry of its name, so one list should not mix exclusive and shared
// takers of one name; the suite keeps separate lists for the two uses. Lock calls of one list are
// served one at a time (the take serialiser), and a thread holding a name of a list does not Lock a
// second name of the same list. Lock order: take serialiser, list mutex, entry mutex; the list
// mutex is never held while waiting on an entry.
class ZUQTBASE_EXPORT ZuLockList
{
    Q_DISABLE_COPY(ZuLockList)

public:
    ZuLockList();
    ~ZuLockList();

    void Lock(const QString &name);
    void AddLock(const QString &name);
    void UnLock(const QString &name);

    // False at once when the name is not listed; otherwise waits until its first entry is
    // released and returns true.
    bool Wait(const QString &name);

    // Returns when no entry of the name is listed. Never call it for a name you hold yourself.
    void WaitAll(const QString &name);

private:
    void addEntry(const QString &name);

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
