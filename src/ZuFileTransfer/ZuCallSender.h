#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zuft {

// Sends the calls handed to it, in the order they came, on a thread of its own, so that the
// thread handing them over never waits for a connection that is busy taking an answer (an Ice
// connection is locked while its thread reads a message, a TLS one while it decrypts it too).
//
// A call is a function told whether to send (true) or to give up (false): Stop, and the
// destructor, give up every call not sent yet, on the calling thread, after the one being sent.
class ZuCallSender
{
public:
    using Call = std::function<void(bool send)>;

    ZuCallSender() = default;
    ~ZuCallSender();
    ZuCallSender(const ZuCallSender &) = delete;
    ZuCallSender &operator=(const ZuCallSender &) = delete;

    // Queues call; the thread starts with the first one.
    void Post(Call call);
    // Waits for the call being sent, gives up the others, and ends the thread. Posting again
    // starts it again.
    void Stop();

private:
    void run();

    std::mutex _mutex;
    std::condition_variable _posted;
    std::deque<Call> _calls;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace zuft
