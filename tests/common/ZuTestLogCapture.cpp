/*
 * Puts a handler into the process-wide log writer that appends each message to a list, under a
 * mutex because writers and the reading test may be on different threads.
 */
#include "ZuTestLogCapture.h"
#include "ZuLogWriter.h"

namespace zutest {

ZuTestLogCapture::ZuTestLogCapture()
{
    zulog::ZuLogWriter::instance().setHandler(
        [this](zulog::FileKind kind, const QString &file, int line, const QString &message) {
            QMutexLocker locker(&m_mutex);
            m_entries.append({kind, file, line, message});
        });
}

ZuTestLogCapture::~ZuTestLogCapture()
{
    // The handler holds this object's address, so it must be gone before the members are.
    zulog::ZuLogWriter::instance().setHandler({});
}

QList<ZuTestLogCapture::Entry> ZuTestLogCapture::entries() const
{
    QMutexLocker locker(&m_mutex);
    // A copy, which the caller can walk without the lock.
    return m_entries;
}

QList<QString> ZuTestLogCapture::messages(zulog::FileKind kind) const
{
    QMutexLocker locker(&m_mutex);
    QList<QString> result;
    for (const Entry &entry : m_entries) {
        if (entry.kind == kind)
            result.append(entry.message);
    }
    return result;
}

void ZuTestLogCapture::clear()
{
    QMutexLocker locker(&m_mutex);
    m_entries.clear();
}

} // namespace zutest
