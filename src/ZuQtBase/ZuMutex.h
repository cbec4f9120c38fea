#pragma once

#include "zuqtbase_global.h"

#include <QMutex>

// A mutex that the thread holding it may lock again. Each Lock of the holder must be matched by
// one Unlock; the last one frees the mutex. An Unlock from a thread that does not hold it is
// ignored. Owner and count sit behind their own short guard, so the holder's nested calls never
// block on the main lock.
class ZUQTBASE_EXPORT ZuMutex
{
    Q_DISABLE_COPY(ZuMutex)

public:
    ZuMutex();
    ~ZuMutex();

    void Lock();
    // Takes the mutex when it is free or already held by the calling thread (counting up, as
    // Lock does) and returns true; returns false at once when another thread holds it.
    bool TryLock();
    void Unlock();

    // Returns once no other thread holds the mutex; does not take it. The holder returns at once.
    void Wait() const;

    // True when the calling thread holds the mutex.
    bool IsHeldByCurrentThread() const;

private:
    long __AddLockCount(long delta);

    mutable QMutex m_lock;
    mutable QMutex m_guard;
    void *m_owner = nullptr;
    long m_count = 0;
};

// Scope guard of a ZuMutex.
class ZUQTBASE_EXPORT ZuMutexLocker
{
    Q_DISABLE_COPY(ZuMutexLocker)

public:
    explicit ZuMutexLocker(ZuMutex &mutex);
    ~ZuMutexLocker();

private:
    ZuMutex &m_mutex;
};
