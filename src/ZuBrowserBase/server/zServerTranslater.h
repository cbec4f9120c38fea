#pragma once

#include "zubrowserbase_global.h"
#include "ServerTranslaterListener.h"

#include <zubs.h>

#include <memory>

// The servant of the translation service: asks the host's listener for each distinct text of a
// request (a repeated text is asked again only while it has no translation) and answers one
// element per request element; repeated texts share one answer instance.
class ZUBROWSERBASE_EXPORT zServerTranslater : public zubs::zTranslater
{
public:
    // Takes ownership of the listener.
    explicit zServerTranslater(ServerTranslaterListener *listener);
    ~zServerTranslater() override;

    zubs::zTransWordSeq transWord(const zubs::zTransWordSeq &words, const Ice::Current &current) override;

private:
    std::unique_ptr<ServerTranslaterListener> m_listener;
};

using zServerTranslaterPtr = IceUtil::Handle<zServerTranslater>;
