#pragma once

#include "ZuMutex.h"

// A list guarded by its own ZuMutex. Push appends under the mutex; other work on the list is done
// by the owner while it holds Mutex().
template <typename T>
class SafeList
{
    Q_DISABLE_COPY(SafeList)

public:
    using Item = typename T::value_type;

    SafeList() = default;
    ~SafeList() = default;

    void Push(const Item &item)
    {
        ZuMutexLocker locker(m_mutex);
        m_list.append(item);
    }

    ZuMutex &Mutex() { return m_mutex; }
    T &List() { return m_list; }

private:
    T m_list;
    ZuMutex m_mutex;
};
