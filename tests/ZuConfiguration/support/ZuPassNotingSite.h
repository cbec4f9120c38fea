#pragma once

#include "ZuWorkSite/ZuWorkSite.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QVector>

namespace zutest {

// A work site that notes when each clock pass starts: nanoseconds on a monotonic timer started
// with the site.
class ZuPassNotingSite : public zuconfiguration::ZuWorkSite
{
public:
    ZuPassNotingSite() { m_clock.start(); }
    ~ZuPassNotingSite() override { EndThreads(); }

    void RunWorkClock(long elapsed) override
    {
        {
            QMutexLocker locker(&m_mutex);
            m_starts.append(m_clock.nsecsElapsed());
        }
        ZuWorkSite::RunWorkClock(elapsed);
    }

    QVector<qint64> Starts() const
    {
        QMutexLocker locker(&m_mutex);
        return m_starts;
    }

private:
    QElapsedTimer m_clock;
    mutable QMutex m_mutex;
    QVector<qint64> m_starts;
};

} // namespace zutest
