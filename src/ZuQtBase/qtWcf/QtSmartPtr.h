#pragma once

#include <QAtomicInt>

// The reference-counted handle through which SOAP structs, arrays and messages hold their items.
// Copies share the item; the last handle deletes it through its virtual destructor. A handle made
// from a null pointer still owns a count. The count is atomic, so copies may be dropped on
// different threads, but the item itself is used by one thread at a time.
template <typename T>
class QtSmartPtr
{
public:
    explicit QtSmartPtr(T *item = nullptr)
        : m_count(new QAtomicInt(1))
        , m_item(item)
    {
    }

    QtSmartPtr(const QtSmartPtr &other)
        : m_count(other.m_count)
        , m_item(other.m_item)
    {
        m_count->ref();
    }

    QtSmartPtr &operator=(const QtSmartPtr &other)
    {
        if (m_count != other.m_count) {
            other.m_count->ref();
            release();
            m_count = other.m_count;
            m_item = other.m_item;
        }
        return *this;
    }

    ~QtSmartPtr() { release(); }

    T *ptr() const { return m_item; }
    T *operator->() const { return m_item; }
    T &operator*() const { return *m_item; }
    explicit operator bool() const { return m_item != nullptr; }

private:
    void release()
    {
        if (!m_count->deref()) {
            delete m_count;
            delete m_item;
        }
    }

    QAtomicInt *m_count;
    T *m_item;
};
