/*
 * Hands each asynchronous outcome straight on to the client, on the thread that Ice calls it from.
 * The client is a plain pointer that is neither owned nor checked, so it must be non-null and
 * outlive the listener's calls.
 */
#include "ZuListener.h"
#include "ZuAClient.h"

namespace zuice {

ZuListener::ZuListener(ZuAClient *client)
    : m_client(client)
{
}

// The copy shares the client but starts a reference count of its own.
ZuListener::ZuListener(const ZuListener &other)
    : IceUtil::Shared()
    , m_client(other.m_client)
{
}

ZuListener &ZuListener::operator=(const ZuListener &other)
{
    m_client = other.m_client;
    return *this;
}

ZuListener::~ZuListener() = default;

// The flag is dropped: the client gets the same call whether the request left at once or later.
void ZuListener::sent(bool)
{
    m_client->sent();
}

void ZuListener::response()
{
    m_client->response();
}

void ZuListener::exception(const IceUtil::Exception &exception)
{
    m_client->exception(exception);
}

void ZuListener::flushSent(bool)
{
    m_client->flushed();
}

} // namespace zuice
