#include "ZuBoundsDispatcher.h"

#include "ZuConnectionRegistry.h"

#include <Ice/Ice.h>

namespace zuicebounds {

// What Ice handed over from a bounded connection, counted until it has run.
class ZuBoundsDispatcher::Call : public Ice::DispatcherCall
{
public:
    Call(const Ice::DispatcherCallPtr &call, const ZuBoundedConnectionPtr &connection, std::int64_t mark)
        : m_call(call)
        , m_connection(connection)
        , m_mark(mark)
    {
    }

    void run() override
    {
        Call *const outer = t_running;
        t_running = this;
        // Ice runs every call it hands over; the connection hears the end of it whatever happens.
        struct Finish
        {
            Call &call;
            Call *outer;
            ~Finish()
            {
                t_running = outer;
                call.m_connection->finished(call.m_served);
            }
        } finish{*this, outer};
        m_call->run();
    }

    void serving(const ZuBoundedConnection &connection)
    {
        if (m_serving || &connection != m_connection.get())
            return;
        m_serving = true;
        m_served = m_mark >= 0 ? m_connection->serving(m_mark) : 0;
    }

    static thread_local Call *t_running;

private:
    const Ice::DispatcherCallPtr m_call;
    const ZuBoundedConnectionPtr m_connection;
    const std::int64_t m_mark;
    bool m_serving = false;
    std::int64_t m_served = 0;
};

thread_local ZuBoundsDispatcher::Call *ZuBoundsDispatcher::Call::t_running = nullptr;

ZuBoundsDispatcher::ZuBoundsDispatcher(const std::shared_ptr<ZuConnectionRegistry> &registry,
                                       const Ice::DispatcherPtr &next)
    : m_registry(registry)
    , m_next(next)
{
}

void ZuBoundsDispatcher::dispatch(const Ice::DispatcherCallPtr &call, const Ice::ConnectionPtr &connection)
{
    Ice::DispatcherCallPtr handed = call;
    // Only what comes from an incoming connection that is bounded is counted.
    if (const ZuBoundedConnectionPtr bounded = m_registry->find(connection)) {
        const std::int64_t mark = bounded->readMark();
        bounded->handedOver(connection);
        handed = new Call(call, bounded, mark);
    }
    if (m_next) {
        m_next->dispatch(handed, connection);
        return;
    }
    try {
        handed->run();
    } catch (const std::exception &) {
        // Ice reports what a request throws to its caller; nothing is left to do here.
    }
}

void ZuBoundsDispatcher::serving(const ZuBoundedConnection &connection)
{
    if (Call *const running = Call::t_running)
        running->serving(connection);
}

} // namespace zuicebounds
