#pragma once

#include <Ice/Dispatcher.h>

namespace zubs {

class ZuTransClient;

// The dispatcher of every translation client's communicator: runs each call at once in the Ice
// thread that hands it over. An Ice exception escaping a call goes to the owning client's
// handleException (logged, then thrown back to Ice). The client outlives every call: its
// destructor destroys the communicator, which holds this object.
class Dispatcher : public Ice::Dispatcher
{
public:
    explicit Dispatcher(ZuTransClient *client);

    void dispatch(const Ice::DispatcherCallPtr &call, const Ice::ConnectionPtr &connection) override;

private:
    ZuTransClient *m_client;
};

} // namespace zubs
