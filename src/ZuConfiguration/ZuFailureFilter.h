#pragma once

#include "zuconfiguration_global.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <atomic>

namespace zuconfiguration {

// Decides which failures of a repeating job are worth a log line: a text is reported when it
// appears for a source (a device, an IO, a line) and then not again until that source has worked
// once. A device that stays silent is logged once, not once a cycle. Safe from any thread.
class ZUCONFIGURATION_EXPORT ZuFailureFilter
{
public:
    // True when text is new for source since source last worked: the caller logs it.
    bool Appeared(const QString &source, const QString &text);
    // The source worked: its texts may be reported again.
    void Cleared(const QString &source);

    // The text of the exception being handled; only inside a catch block. A ZuException gives
    // its message, another standard exception its what(), anything else "未知错误".
    static QString TextOfCurrent();

private:
    QMutex m_mutex;
    QHash<QString, QSet<QString>> m_failing;
    // The number of sources in m_failing, so that a source that works costs no lock.
    std::atomic<int> m_sources{0};
};

} // namespace zuconfiguration
