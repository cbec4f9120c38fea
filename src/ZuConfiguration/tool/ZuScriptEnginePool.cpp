#include "ZuScriptEnginePool.h"

#include "ZuScriptTimeLimit.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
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

ZuScriptEnginePool::ZuScriptEnginePool()
{
    // A thread that has never run an event loop may have no dispatcher yet; an event loop object
    // makes it (a QThread has one from its start).
    if (!QAbstractEventDispatcher::instance() && QCoreApplication::instance())
        QEventLoop makesTheDispatcher;
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &m_hook, &ZuScriptTimeLimit::CheckCurrent,
                         Qt::DirectConnection);
    }
}

ZuScriptEnginePool::~ZuScriptEnginePool() = default;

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
    if (!engine || engine->Thread() != QThread::currentThread())
        return;
    if (!engine->EndRun())
        return;
    ZuScriptEnginePool &pool = OfThisThread();
    if (int(pool.m_idle.size()) < MaxIdle)
        pool.m_idle.push_back(std::move(engine));
}

} // namespace zuconfiguration
