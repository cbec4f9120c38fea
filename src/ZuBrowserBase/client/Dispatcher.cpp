/*
 * Runs each Ice call inline and hands Ice exceptions to the client; exceptions of other types pass
 * through.
 */
#include "Dispatcher.h"
#include "ZuTransClient.h"

namespace zubs {

Dispatcher::Dispatcher(ZuTransClient *client)
    : m_client(client)
{
}

void Dispatcher::dispatch(const Ice::DispatcherCallPtr &call, const Ice::ConnectionPtr &)
{
    try {
        call->run();
    } catch (const IceUtil::Exception &e) {
        m_client->handleException(e);
    }
}

} // namespace zubs
