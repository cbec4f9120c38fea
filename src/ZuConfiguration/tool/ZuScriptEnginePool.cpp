/*
 * Lends script engines out and takes them back, last in first out, through a list that belongs to
 * the calling thread alone and so needs no lock.
 */
#include "ZuScriptEnginePool.h"

#include <QThread>
#include <QThreadStorage>

namespace zuconfiguration {

namespace {

QThreadStorage<ZuScriptEnginePool *> &pools()
{
    static QThreadStorage<ZuScriptEnginePool *> storage;
    return storage;
}

} // namespace

ZuScriptEnginePool &ZuScriptEnginePool::OfThisThread()
{
    QThreadStorage<ZuScriptEnginePool *> &storage = pools();
    if (!storage.hasLocalData())
        storage.setLocalData(new ZuScriptEnginePool);
    return *storage.localData();
}

std::unique_ptr<ZuScriptEngine> ZuScriptEnginePool::Take()
{
    ZuScriptEnginePool &pool = OfThisThread();
    if (pool.m_idle.empty())
        return std::make_unique<ZuScriptEngine>();
    std::unique_ptr<ZuScriptEngine> engine = std::move(pool.m_idle.back());
    pool.m_idle.pop_back();
    return engine;
}

void ZuScriptEnginePool::Give(std::unique_ptr<ZuScriptEngine> engine)
{
    // Checked before EndRun, which evaluates script in the engine and so must run on the engine's
    // own thread.
    if (!engine || engine->Thread() != QThread::currentThread())
        return;
    if (!engine->EndRun())
        return;
    ZuScriptEnginePool &pool = OfThisThread();
    // With four engines idle, a fifth is destroyed when the parameter goes out of scope.
    if (int(pool.m_idle.size()) < MaxIdle)
        pool.m_idle.push_back(std::move(engine));
}

} // namespace zuconfiguration
