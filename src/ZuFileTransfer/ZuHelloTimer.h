#pragma once

#include "LogI.h"

#include <IceUtil/Timer.h>
#include <zuft.h>

#include <condition_variable>
#include <map>
#include <mutex>

namespace zuft {

// Answers the writer's sayHello calls once their delay is over, from one timer thread of its own,
// so that a waiting hello holds no thread of Ice's server pool. What peers can make it hold is
// bounded: at most MaxWaiting hellos wait at once on the whole server and MaxWaitingPerConnection
// of them from one connection (all datagrams share one); a hello past either is refused at once
// with Ice::UnknownException. The destructor returns once every hello taken has been answered,
// which is no later than the longest delay.
class ZuHelloTimer
{
public:
    static constexpr int MaxWaiting = 256;
    static constexpr int MaxWaitingPerConnection = 4;

    explicit ZuHelloTimer(const LogIPtr &logger);
    ~ZuHelloTimer();
    ZuHelloTimer(const ZuHelloTimer &) = delete;
    ZuHelloTimer &operator=(const ZuHelloTimer &) = delete;

    // Writes "Hello World!" to the log and answers after delayMs, at once when it is not above 0.
    void hello(const AMD_FileWriter_sayHelloPtr &callback, Ice::Int delayMs,
               const Ice::ConnectionPtr &connection);

private:
    class Task;

    // Logs the hello and answers it.
    void answer(const AMD_FileWriter_sayHelloPtr &callback) const;
    // A hello of connection is no longer waiting.
    void release(const Ice::ConnectionPtr &connection);

    const LogIPtr _logger;
    const IceUtil::TimerPtr _timer;
    std::mutex _mutex;
    std::condition_variable _released;
    int _waiting = 0;
    std::map<Ice::ConnectionPtr, int> _waitingOf;
};

} // namespace zuft
