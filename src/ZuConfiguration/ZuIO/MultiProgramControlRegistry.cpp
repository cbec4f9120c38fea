/*
 * Starts multi-step runs and keeps their thread objects. Finished threads are not deleted at the
 * moment they finish but by the next Start, or by EndAll. The mutex guards the list and m_ended,
 * while the force-end flag is shared by all threads, so setting it once reaches every run.
 */
#include "MultiProgramControlRegistry.h"

#include "MultiProgramControlThread.h"

#include <algorithm>

namespace zuconfiguration {

MultiProgramControlRegistry::MultiProgramControlRegistry()
    : m_forceEnd(ZuIThread::MakeForceEndFlag())
{
}

MultiProgramControlRegistry::~MultiProgramControlRegistry()
{
    EndAll();
}

bool MultiProgramControlRegistry::Start(const QList<ProgramStep> &steps,
                                        const QSharedPointer<ZuIFlowExecuter> &executer)
{
    QMutexLocker locker(&m_mutex);
    // Tested under the same mutex under which EndAll sets it, so no thread can join the list after
    // EndAll has taken it.
    if (m_ended)
        return false;
    DeleteFinished();
    auto thread = std::make_unique<MultiProgramControlThread>(steps, executer);
    // Handed over before start, so that the run has the flag from its first step on.
    thread->SetForceEnd(m_forceEnd);
    thread->start();
    m_threads.push_back(std::move(thread));
    return true;
}

void MultiProgramControlRegistry::EndAll()
{
    std::vector<std::unique_ptr<MultiProgramControlThread>> threads;
    {
        QMutexLocker locker(&m_mutex);
        m_ended = true;
        *m_forceEnd = true;
        // The list is moved out so that the waiting below happens without the mutex; Start and
        // RunningCount can answer meanwhile, and RunningCount gives 0 from here on.
        threads.swap(m_threads);
    }
    for (const auto &thread : threads)
        thread->wait();
}

int MultiProgramControlRegistry::RunningCount() const
{
    QMutexLocker locker(&m_mutex);
    return int(std::count_if(m_threads.begin(), m_threads.end(),
                             [](const std::unique_ptr<MultiProgramControlThread> &thread) {
                                 return !thread->isFinished();
                             }));
}

MultiProgramControlRegistry &MultiProgramControlRegistry::Detached()
{
    // Built on the first call and destroyed at program exit, where the destructor ends the runs
    // that are left.
    static MultiProgramControlRegistry registry;
    return registry;
}

void MultiProgramControlRegistry::DeleteFinished()
{
    m_threads.erase(std::remove_if(m_threads.begin(), m_threads.end(),
                                   [](const std::unique_ptr<MultiProgramControlThread> &thread) {
                                       return thread->isFinished();
                                   }),
                    m_threads.end());
}

} // namespace zuconfiguration
