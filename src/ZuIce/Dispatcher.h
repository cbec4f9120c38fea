#pragma once

#include "zuice_global.h"

#include <Ice/Dispatcher.h>

namespace zuice {

class ZuAClient;

// The dispatcher of every client communicator: runs each call at once in the Ice thread that
// delivers it. An Ice exception escaping a call goes to the client's handleException; what that
// throws is written to the client's log, since Ice would only drop it.
class ZUICE_EXPORT Dispatcher : public Ice::Dispatcher
{
public:
    explicit Dispatcher(ZuAClient *client);
    Dispatcher(const Dispatcher &other);
    Dispatcher &operator=(const Dispatcher &other);
    ~Dispatcher() override;

    void dispatch(const Ice::DispatcherCallPtr &call, const Ice::ConnectionPtr &connection) override;

private:
    ZuAClient *m_client;
};

} // namespace zuice
