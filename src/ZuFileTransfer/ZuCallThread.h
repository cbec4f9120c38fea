#pragma once

#include "zufiletransfer_global.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zuft {

// Runs the calls handed to it one after another, in the order they came, on a thread of its own:
// the Ice file client's reads ahead, so that the copy loop never waits for a connection that is
// busy taking an answer (an Ice connection is locked while its thread reads a message, a TLS one
// while it decrypts it too), and a disk source's reads ahead, so that reading goes on while the
// copy loop writes.
//
// A call is a function told whether to run (true) or to give up (false). Post gives up a call at
// once, on the calling thread, when no thread can be started; Stop, and the destructor, give up
// every call not run yet, on the calling thread, after the one running. Post and Stop are called
// from one thread at a time.
class ZUFILETRANSFER_EXPORT ZuCallThread
{
public:
    using Call = std::function<void(bool run)>;

    ZuCallThread() = default;
    ~ZuCallThread();
    ZuCallThread(const ZuCallThread &) = delete;
    ZuCallThread &operator=(const ZuCallThread &) = delete;

    // Queues call; the thread starts with the first one.
    void Post(Call call);
    // Waits for the call running, gives up the others, and ends the thread. Posting again starts
    // it again.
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
