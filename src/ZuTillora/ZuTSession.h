#pragma once

#include "ZuRouterCallbackCheck.h"
#include "ZuRouterSessions.h"

#include <Ice/Current.h>
#include <Ice/ObjectAdapter.h>
#include <IceUtil/Handle.h>
#include <IceUtil/Mutex.h>

#include <memory>
#include <string>

namespace zuice {

// The base of a Glacier2 session servant that can be called back: the session's first
// setCallback registers the callback in the push store under the session's name (its Glacier2
// user id), every ping keeps that entry young, and destroy takes the entry out of the store and
// the servant off its adapter. Servant is the Slice servant class (a Glacier2::Session); Store
// a ZuTPushStore over SessionPrx and CallbackPrx. The session's lock is taken before the store's.
//
// A session made for a router's request is tied to that router's connection (ZuRouterSessions):
// it answers on that connection only and ends with it (leaveStore runs, the servant leaves the
// adapter); destroy takes it out of the router sessions it was given. Given the router's callback
// check, it keeps only a callback that the router passes on (ZuRouterCallbackCheck): one that names
// anything else is refused, never registered and never called.
template <typename Servant, typename SessionPrx, typename CallbackPrx, typename Store>
class ZuTSession : public Servant
{
public:
    ZuTSession(const std::string &name, const IceUtil::Handle<Store> &store,
               const ZuRouterSessionsPtr &routerSessions = ZuRouterSessionsPtr(),
               const std::shared_ptr<const ZuRouterCallbackCheck> &callbacks = nullptr)
        : m_store(store)
        , m_routerSessions(routerSessions)
        , m_callbacks(callbacks)
        , m_name(name)
    {
    }

    // The first callback that passes the router's callback check holds; later ones change
    // nothing. A null callback registers nothing (its entry could never be removed, refreshed or
    // called).
    void setCallback(const CallbackPrx &callback, const Ice::Current &current) override
    {
        IceUtil::Mutex::Lock lock(m_mutex);
        if (m_callback || !callback || (m_callbacks && !m_callbacks->allows(callback)))
            return;
        m_callback = callback;
        const SessionPrx self = SessionPrx::uncheckedCast(current.adapter->createProxy(current.id));
        m_store->push(m_name, self, callback);
    }

    // Errors of the adapter (the servant is gone already) go back to the caller.
    void destroy(const Ice::Current &current) override
    {
        leaveStore();
        if (m_routerSessions)
            m_routerSessions->remove(current.id);
        current.adapter->remove(current.id);
    }

    // Takes the session's entry out of the store; its callback is no longer reached through it.
    void leaveStore()
    {
        IceUtil::Mutex::Lock lock(m_mutex);
        if (m_callback) {
            m_store->remove(m_callback);
            m_callback = nullptr;
        }
    }

    void ice_ping(const Ice::Current &current) const override
    {
        Servant::ice_ping(current);
        IceUtil::Mutex::Lock lock(m_mutex);
        if (m_callback)
            m_store->refresh(m_callback);
    }

    const std::string &name() const { return m_name; }

protected:
    const IceUtil::Handle<Store> &store() const { return m_store; }

private:
    mutable IceUtil::Mutex m_mutex;
    const IceUtil::Handle<Store> m_store;
    const ZuRouterSessionsPtr m_routerSessions;
    const std::shared_ptr<const ZuRouterCallbackCheck> m_callbacks;
    const std::string m_name;
    CallbackPrx m_callback;
};

} // namespace zuice
