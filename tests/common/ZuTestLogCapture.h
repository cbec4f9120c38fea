#pragma once

#include "ZuLog.h"

#include <QList>
#include <QMutex>
#include <QString>

namespace zutest {

// Collects every message written through the suite's log while it lives (instead of the log
// files), from any thread.
class ZuTestLogCapture
{
public:
    struct Entry
    {
        zulog::FileKind kind;
        QString file;
        int line;
        QString message;
    };

    ZuTestLogCapture();
    ~ZuTestLogCapture();
    ZuTestLogCapture(const ZuTestLogCapture &) = delete;
    ZuTestLogCapture &operator=(const ZuTestLogCapture &) = delete;

    QList<Entry> entries() const;
    // The messages of one kind, in the order they were written.
    QList<QString> messages(zulog::FileKind kind) const;
    void clear();

private:
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};

} // namespace zutest
