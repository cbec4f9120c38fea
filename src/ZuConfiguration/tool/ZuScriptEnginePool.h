#pragma once

#include "ZuScriptEngine.h"

#include <memory>
#include <vector>

namespace zuconfiguration {

// The script engines of one thread that wait for their next run. Making a QScriptEngine costs
// a few milliseconds, far more than a device script's own work; a run takes an engine from the
// pool of its thread and gives it back when it is done (ZuScriptEngine keeps each run as if in
// a new engine). Runs that nest take one engine each. A pool lives as long as its thread and
// destroys its engines there.
class ZuScriptEnginePool
{
public:
    // The most engines a thread keeps waiting.
    static constexpr int MaxIdle = 4;

    // An engine for a run on the calling thread.
    static std::unique_ptr<ZuScriptEngine> Take();
    // Ends the engine's run and keeps it for the next when it may serve one; otherwise, or on
    // another thread than its own, destroys it.
    static void Give(std::unique_ptr<ZuScriptEngine> engine);

private:
    static ZuScriptEnginePool &OfThisThread();

    std::vector<std::unique_ptr<ZuScriptEngine>> m_idle;
};

} // namespace zuconfiguration
