/*
 * Runs each Ice call inline and passes an escaping IceUtil exception to the client. The client is
 * held as a plain pointer that copies share, so it must outlive every dispatch.
 */
#include "Dispatcher.h"
#include "ZuAClient.h"

namespace zuice {

Dispatcher::Dispatcher(ZuAClient *client)
    : m_client(client)
{
}

Dispatcher::Dispatcher(const Dispatcher &other)
    : IceUtil::Shared()
    , Ice::Dispatcher()
    , m_client(other.m_client)
{
}

Dispatcher &Dispatcher::operator=(const Dispatcher &other)
{
    m_client = other.m_client;
    return *this;
}

Dispatcher::~Dispatcher() = default;

void Dispatcher::dispatch(const Ice::DispatcherCallPtr &call, const Ice::ConnectionPtr &)
{
    try {
        call->run();
    } catch (const IceUtil::Exception &e) {
        m_client->handleInIceThread(e);
    }
}

} // namespace zuice
