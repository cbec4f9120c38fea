#pragma once

#include "IDBTaskThread.h"

#include <memory>

// Holds a started worker for a test: when the holder goes (also when a check failed half-way),
// the worker is asked to end and waited for; it then deletes itself through the test's event loop.
struct EndWorker
{
    void operator()(file_browser::IDBTaskThread *worker) const
    {
        for (const QSharedPointer<ZuMutex> &mutex : worker->End())
            mutex->Wait();
    }
};

template <typename T>
using RunningWorker = std::unique_ptr<T, EndWorker>;
