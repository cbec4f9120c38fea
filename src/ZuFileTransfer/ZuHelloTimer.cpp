/*
 * Delays hello answers on a timer thread and counts those waiting, in total and per connection.
 * hello answers at once, refuses, or counts the hello and schedules a Task; the Task answers and
 * then calls release, which lowers both counts and wakes the destructor. _mutex guards the counts
 * and is not held while an answer is sent or a task is scheduled.
 */
#include "ZuHelloTimer.h"

#include <Ice/Ice.h>

namespace zuft {

class ZuHelloTimer::Task : public IceUtil::TimerTask
{
public:
    Task(ZuHelloTimer *owner, const AMD_FileWriter_sayHelloPtr &callback,
         const Ice::ConnectionPtr &connection)
        : _owner(owner), _callback(callback), _connection(connection)
    {
    }

    void runTimerTask() override
    {
        // The hello stops counting whatever its answer meets: the owner waits for that.
        struct Release
        {
            ZuHelloTimer *owner;
            const Ice::ConnectionPtr &connection;
            ~Release() { owner->release(connection); }
        } release{_owner, _connection};
        _owner->answer(_callback);
        // Dropped before the guard above releases the hello at the end of the scope, so the
        // destructor's wait does not end while this task still holds the callback.
        _callback = AMD_FileWriter_sayHelloPtr();
    }

private:
    ZuHelloTimer *const _owner;
    AMD_FileWriter_sayHelloPtr _callback;
    const Ice::ConnectionPtr _connection;
};

ZuHelloTimer::ZuHelloTimer(const LogIPtr &logger)
    : _logger(logger), _timer(new IceUtil::Timer)
{
}

ZuHelloTimer::~ZuHelloTimer()
{
    {
        std::unique_lock<std::mutex> lock(_mutex);
        // Must come before destroy: a destroyed timer runs none of its pending tasks, and their
        // hellos would stay unanswered.
        _released.wait(lock, [this] { return _waiting == 0; });
    }
    _timer->destroy();
}

void ZuHelloTimer::hello(const AMD_FileWriter_sayHelloPtr &callback, Ice::Int delayMs,
                         const Ice::ConnectionPtr &connection)
{
    if (delayMs <= 0) {
        answer(callback);
        return;
    }
    bool taken = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const auto of = _waitingOf.find(connection);
        const int ofConnection = of == _waitingOf.end() ? 0 : of->second;
        // Both limits are tested and both counts raised under one lock, so two calls cannot take
        // the same last place. A connection with 4 hellos waiting is refused its fifth even if the
        // server holds no others.
        if (_waiting < MaxWaiting && ofConnection < MaxWaitingPerConnection) {
            ++_waiting;
            ++_waitingOf[connection];
            taken = true;
        }
    }
    if (!taken) {
        // Refused at once, neither queued nor waited for.
        callback->ice_exception(Ice::UnknownException(
            __FILE__, __LINE__, "sayHello refused: too many hellos are waiting"));
        return;
    }
    try {
        _timer->schedule(new Task(this, callback, connection), IceUtil::Time::milliSeconds(delayMs));
    } catch (...) {
        // No task will run for this hello, so its count is taken back here; otherwise the
        // destructor would wait for it forever.
        release(connection);
        throw;
    }
}

void ZuHelloTimer::answer(const AMD_FileWriter_sayHelloPtr &callback) const
{
    _logger->message("Hello World!");
    try {
        callback->ice_response();
    } catch (const Ice::Exception &) {
        // The connection or the communicator is gone: nobody waits for this answer.
    }
}

void ZuHelloTimer::release(const Ice::ConnectionPtr &connection)
{
    std::lock_guard<std::mutex> lock(_mutex);
    --_waiting;
    const auto of = _waitingOf.find(connection);
    // Erased at zero, so the map keeps no handle to a connection without waiting hellos.
    if (of != _waitingOf.end() && --of->second == 0)
        _waitingOf.erase(of);
    _released.notify_all();
}

} // namespace zuft
