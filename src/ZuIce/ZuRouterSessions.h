#pragma once

#include "zuice_global.h"
#include "LogI.h"
#include "ZuRouterCallbackCheck.h"
#include "ZuRouterCheck.h"

#include <Ice/Connection.h>
#include <Ice/Current.h>
#include <Ice/Identity.h>
#include <Ice/ObjectAdapter.h>
#include <IceUtil/Shared.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zuice {

// The sessions that Glacier2 routers made on a server, each tied to the router connection whose
// request made it:
// - the session answers requests on that connection only, or on any connection that shows the
//   router's certificate when a router check with one is set (ZuConnectionBoundServant); the proxy
//   handed to the router names only the server's endpoints of that connection's kind, so that the
//   router sends the session's requests over the same kind of connection;
// - when that connection closes (the router stopped, crashed or lost the network), every session
//   it made ends at once: its end action runs and its servant leaves the adapter;
// - the connection must not fall silent: the router sends heartbeats on it (Ice.ACM.Client.Heartbeat
//   at 3, "always", every half of its Ice.ACM.Client.Timeout, which must stay below the bound), and
//   the server closes it once nothing arrived for the silence bound while none of its calls ran
//   (a call the server takes long over is no silence of the router), so a router that is gone
//   without closing it (its host off the network, or a relay that holds its bytes) loses its
//   sessions within the bound and a half. The server sends no heartbeats there (Ice counts what a
//   connection sends as activity, so they would keep a silent connection open); the router's own
//   keep it from closing an idle connection itself;
// - while the server's reading is held up (readingHeld: a thread that read a request waits for
//   room among the requests to run, and so will every other), a router's heartbeats may wait
//   unread, which is no silence of the router: no
//   router connection is closed for silence then, and each has the whole bound again from the
//   moment reading goes on (readingResumed).
// A session destroyed otherwise (by the router, its client or the server) is taken out with remove.
// Safe for any thread; no lock is held while an end action runs.
class ZUICE_EXPORT ZuRouterSessions : public IceUtil::Shared
{
public:
    typedef std::function<void()> EndAction;

    // How long a router connection may stay silent, in seconds, unless set otherwise.
    static const int DefaultSilenceSeconds = 12;

    ZuRouterSessions();
    ~ZuRouterSessions() override;
    ZuRouterSessions(const ZuRouterSessions &) = delete;
    ZuRouterSessions &operator=(const ZuRouterSessions &) = delete;

    // What further sessions are served under, as the server sets it at its start: the router
    // check (see above; none at first), the router's addresses (those its callbacks may name; none:
    // any), the silence bound in seconds (at least 1) and the log that hears of routers that fell
    // silent and of refused callbacks (none at first).
    void setRouterCheck(const std::shared_ptr<const ZuRouterCheck> &check);
    void setRouterAddresses(const std::vector<std::string> &addresses);
    void setSilenceBound(int seconds);
    void setLog(const LogIPtr &log);

    // Reading of the server's connections was held up, or goes on again; the two come in pairs
    // (from each of the server's dispatchers).
    void readingHeld();
    void readingResumed();

    // The check of the callbacks given to a session that the router asked for with control (its
    // session control).
    std::shared_ptr<const ZuRouterCallbackCheck> callbackCheck(const Ice::ObjectPrx &control) const;

    // Adds the session servant to the adapter of the router's request current under a new UUID
    // identity and returns its proxy. end runs once, on an Ice thread, if the request's connection
    // closes before the session is removed. A request without a connection (from inside the
    // process) adds the servant as it is, untied.
    Ice::ObjectPrx add(const Ice::Current &current, const Ice::ObjectPtr &servant, const EndAction &end);
    // Forgets the session of identity (it was destroyed); its end action will not run.
    void remove(const Ice::Identity &identity);
    // The sessions tied to open router connections. A session whose connection closed counts
    // until its end action has run and its servant has left the adapter.
    std::size_t size() const;

private:
    struct Session
    {
        Ice::ObjectAdapterPtr adapter;
        EndAction end;
    };
    struct Link
    {
        Ice::ConnectionPtr connection;
        std::map<Ice::Identity, Session> sessions;
    };

    class CloseCallback;

    // Takes the sessions of connection out and ends them.
    void connectionClosed(const Ice::ConnectionPtr &connection);
    // Watches connection once: its silence and the close callback. After the close it may be
    // watched again, which ends sessions added to it late at once.
    void watch(const Ice::ConnectionPtr &connection);
    // Counts a hold of reading in (+1) or out (-1), and stops or starts the silence watch of
    // every router connection when that changes whether reading is held.
    void changeHolds(int change);
    // Closes connection once nothing arrived on it for seconds while none of its calls ran; 0:
    // never (and a later bound counts from when it is set).
    static void closeWhenSilent(const Ice::ConnectionPtr &connection, int seconds);
    // Whether connection was closed for staying silent past its ACM time-out.
    static bool closedForSilence(const Ice::ConnectionPtr &connection);
    // The connection's peer, for the log.
    static std::string describe(const Ice::ConnectionPtr &connection);
    // The proxy with only the endpoints of the connection's kind (all of them when none is).
    static Ice::ObjectPrx sameKind(const Ice::ObjectPrx &proxy, const Ice::ConnectionPtr &connection);

    mutable std::mutex m_mutex;
    // Taken while the silence watch of connections changes, so that the last change wins.
    std::mutex m_watchMutex;
    std::map<const Ice::Connection *, Link> m_links;
    std::map<Ice::Identity, const Ice::Connection *> m_connectionOf;
    std::shared_ptr<const ZuRouterCheck> m_check;
    std::vector<std::string> m_routerAddresses;
    int m_silenceSeconds = DefaultSilenceSeconds;
    // Holds of reading not yet over.
    int m_readingHolds = 0;
    LogIPtr m_log;
};

typedef IceUtil::Handle<ZuRouterSessions> ZuRouterSessionsPtr;

} // namespace zuice
