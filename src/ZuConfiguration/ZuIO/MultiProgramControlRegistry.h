#pragma once

#include "zuconfiguration_global.h"
#include "ProgramStep.h"
#include "ZuIThread.h"

#include <QList>
#include <QMutex>
#include <QSharedPointer>

#include <memory>
#include <vector>

namespace zuconfiguration {

class MultiProgramControlThread;
class ZuIFlowExecuter;

// Owns the threads of multi-step runs: starts them, deletes them once they have finished (no
// event loop needed), and ends them all through one shared force-end flag. A work site keeps one,
// so that no run outlives the channels and IOs it calls; runs of executers that belong to no work
// site go to the process-wide registry (Detached).
class ZUCONFIGURATION_EXPORT MultiProgramControlRegistry
{
public:
    MultiProgramControlRegistry();
    MultiProgramControlRegistry(const MultiProgramControlRegistry &) = delete;
    MultiProgramControlRegistry &operator=(const MultiProgramControlRegistry &) = delete;
    // Ends every run and waits for it.
    ~MultiProgramControlRegistry();

    // Starts a run of the steps on a thread of its own. False, starting nothing, once the
    // registry has been ended.
    bool Start(const QList<ProgramStep> &steps, const QSharedPointer<ZuIFlowExecuter> &executer);
    // Ends every run (each within a 10 ms slice of its delay, or after the step it is in) and
    // waits until their threads have finished; later starts are refused.
    void EndAll();
    // The runs that have not finished yet.
    int RunningCount() const;

    static MultiProgramControlRegistry &Detached();

private:
    // Deletes the threads that have finished; under m_mutex.
    void DeleteFinished();

    mutable QMutex m_mutex;
    const ZuForceEndFlag m_forceEnd;
    bool m_ended = false;
    std::vector<std::unique_ptr<MultiProgramControlThread>> m_threads;
};

} // namespace zuconfiguration
