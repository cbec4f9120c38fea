#pragma once

#include "zuice_global.h"

#include <IceUtil/Exception.h>
#include <IceUtil/Handle.h>
#include <IceUtil/Shared.h>

namespace zuice {

class ZuAClient;

// The target of every asynchronous callback of a client: Ice's typed callback templates are built
// on its member functions, and each outcome is forwarded to the client's own virtual operation.
// Made anew by every initialize of the client; the client outlives the calls of its communicators.
class ZUICE_EXPORT ZuListener : public IceUtil::Shared
{
public:
    explicit ZuListener(ZuAClient *client);
    ZuListener(const ZuListener &other);
    ZuListener &operator=(const ZuListener &other);
    ~ZuListener() override;

    // The request left (the flag says whether it left at once); the client's sent.
    void sent(bool sentSynchronously);
    // The call was answered; the client's response.
    void response();
    // The call failed; the client's exception.
    void exception(const IceUtil::Exception &exception);
    // Batched requests were flushed; the client's flushed.
    void flushSent(bool sentSynchronously);

    // The answer handler of a call whose result is not wanted; compiled into each user.
    template<class Result>
    void dropResponse(const Result &)
    {
    }
    // The same for results that Ice hands over by value (bool, numbers).
    template<class Result>
    void dropValueResponse(Result)
    {
    }

private:
    ZuAClient *m_client;
};

typedef IceUtil::Handle<ZuListener> ZuListenerPtr;

} // namespace zuice
