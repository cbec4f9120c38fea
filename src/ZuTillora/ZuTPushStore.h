#pragma once

#include "ZuIceException.h"

#include <Ice/Communicator.h>
#include <Ice/LocalException.h>
#include <Ice/Proxy.h>
#include <IceUtil/Handle.h>
#include <IceUtil/Mutex.h>
#include <IceUtil/Shared.h>
#include <IceUtil/Time.h>
#include <IceUtil/Timer.h>

#include <list>
#include <string>

namespace zuice {

// The sessions of a Glacier2 server that can be called back: one entry per session that gave its
// callback (name = the Glacier2 user id, the session's own proxy, the callback proxy, when it was
// last seen). A timer destroys every session that has not been seen for longer than the maximum
// age: each run comes one reap period after the last, and a session that fails to go is tried
// again on the next run.
//
// instance() is the store of the process, made on first use and kept until the process ends.
// Other stores (with other periods) can be made for tests. Safe for any thread; its lock is
// taken after a session's own and never held while a session is called.
template <typename SessionPrx, typename CallbackPrx>
class ZuTPushStore : public IceUtil::Shared
{
public:
    struct PushEntry
    {
        std::string name;
        SessionPrx session;
        CallbackPrx callback;
        IceUtil::Time lastSeen;
    };

    typedef IceUtil::Handle<ZuTPushStore> Ptr;

    static Ptr instance()
    {
        static const Ptr store = new ZuTPushStore;
        return store;
    }

    explicit ZuTPushStore(const IceUtil::Time &reapPeriod = IceUtil::Time::seconds(30),
                          const IceUtil::Time &maxAge = IceUtil::Time::seconds(45))
        : m_maxAge(maxAge)
        , m_timer(new IceUtil::Timer)
    {
        m_timer->scheduleRepeated(new ReapTask(this), reapPeriod);
    }

    ~ZuTPushStore() override
    {
        // Ends and joins the timer's thread, so no run outlives the store.
        m_timer->destroy();
    }

    ZuTPushStore(const ZuTPushStore &) = delete;
    ZuTPushStore &operator=(const ZuTPushStore &) = delete;

    void push(const std::string &name, const SessionPrx &session, const CallbackPrx &callback)
    {
        IceUtil::Mutex::Lock lock(m_mutex);
        m_entries.push_back(PushEntry{name, session, callback, IceUtil::Time::now()});
    }

    // The first entry registered under name; ZuIceException "没有需要的用户会话<name>" when none is.
    PushEntry find(const std::string &name) const
    {
        IceUtil::Mutex::Lock lock(m_mutex);
        for (const PushEntry &entry : m_entries) {
            if (entry.name == name)
                return entry;
        }
        throw ZuIceException(std::string("没有需要的用户会话") + name);
    }

    // Calls call with the callback of the first entry registered under name and answers what it
    // answers. An entry whose callback is gone (the router no longer knows it, or nothing listens
    // where it points any more) is dropped and the next entry of that name is tried; any other
    // failure goes to the caller. ZuIceException "没有需要的用户会话<name>" when no entry is left.
    // The store's lock is not held while call runs.
    template <typename Call>
    auto callFirstReachable(const std::string &name, Call call) -> decltype(call(CallbackPrx()))
    {
        for (;;) {
            const PushEntry entry = find(name);
            try {
                return call(entry.callback);
            } catch (const Ice::ObjectNotExistException &) {
                remove(entry.callback);
            } catch (const Ice::ConnectFailedException &) {
                remove(entry.callback);
            }
        }
    }

    // Drops the first entry whose callback has the identity of callback.
    void remove(const CallbackPrx &callback)
    {
        IceUtil::Mutex::Lock lock(m_mutex);
        const auto it = firstOf(callback);
        if (it != m_entries.end())
            m_entries.erase(it);
    }

    // Marks the first entry whose callback has the identity of callback as seen now.
    void refresh(const CallbackPrx &callback)
    {
        IceUtil::Mutex::Lock lock(m_mutex);
        const auto it = firstOf(callback);
        if (it != m_entries.end())
            it->lastSeen = IceUtil::Time::now();
    }

    std::list<PushEntry> entries() const
    {
        IceUtil::Mutex::Lock lock(m_mutex);
        return m_entries;
    }

    // Drops the entries of the sessions that communicator served: a server that ends takes its
    // sessions with it, and their entries would only answer with errors.
    void removeSessionsOf(const Ice::CommunicatorPtr &communicator)
    {
        if (!communicator)
            return;
        IceUtil::Mutex::Lock lock(m_mutex);
        m_entries.remove_if([&communicator](const PushEntry &entry) {
            return entry.session && entry.session->ice_getCommunicator() == communicator;
        });
    }

    // One run of the reaper as at the time now: destroys each session last seen more than the
    // maximum age before now (its destroy drops its entry). Failures are left for the next run.
    void reap(const IceUtil::Time &now)
    {
        for (const PushEntry &entry : entries()) {
            if (now - entry.lastSeen <= m_maxAge)
                continue;
            try {
                entry.session->ice_invocationTimeout(DestroyTimeout)->destroy();
            } catch (const IceUtil::Exception &) {
                // Tried again on the next run.
            }
        }
    }

private:
    // The longest a reaped session's destruction may hold the timer's thread.
    static const int DestroyTimeout = 10000;

    class ReapTask : public IceUtil::TimerTask
    {
    public:
        explicit ReapTask(ZuTPushStore *store)
            : m_store(store)
        {
        }

        void runTimerTask() override { m_store->reap(IceUtil::Time::now()); }

    private:
        ZuTPushStore *m_store;
    };

    typename std::list<PushEntry>::iterator firstOf(const CallbackPrx &callback)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->callback && callback && it->callback->ice_getIdentity() == callback->ice_getIdentity())
                return it;
        }
        return m_entries.end();
    }

    mutable IceUtil::Mutex m_mutex;
    std::list<PushEntry> m_entries;
    const IceUtil::Time m_maxAge;
    const IceUtil::TimerPtr m_timer;
};

} // namespace zuice
