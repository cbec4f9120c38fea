#pragma once

#include <new>
#include <utility>

// Holds a process-wide object that is built in place and never destroyed. For objects that
// detached threads may still use while the process exits (static destructors would otherwise pull
// them from under those threads). Use it as a function-local static, whose initialisation is
// thread-safe.
template <typename T>
class ZuNeverDestroyed
{
public:
    template <typename... Args>
    explicit ZuNeverDestroyed(Args &&...args)
    {
        ::new (static_cast<void *>(m_storage)) T(std::forward<Args>(args)...);
    }
    ZuNeverDestroyed(const ZuNeverDestroyed &) = delete;
    ZuNeverDestroyed &operator=(const ZuNeverDestroyed &) = delete;

    T &get() { return *std::launder(reinterpret_cast<T *>(m_storage)); }

private:
    alignas(T) unsigned char m_storage[sizeof(T)];
};
