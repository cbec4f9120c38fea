#pragma once

#include "zutillora_global.h"

#include <session.h>

namespace tillora {

class ZuIMobile;

// The farm client's callback object: the server relays other clients' messages to it. It takes
// no message and answers every one with false.
class ZUTILLORA_EXPORT ZuIceCallbackClient : public CallbackClient
{
public:
    // The client part that made it; kept, not used.
    explicit ZuIceCallbackClient(ZuIMobile *client);

    bool backMessageToCentralControl(const std::string &text1, const std::string &text2, Ice::Long number,
                                     const Ice::ByteSeq &data, const Ice::Current &current) override;
    bool backMessageToMobile(Ice::Long number, const Ice::ByteSeq &data, const Ice::Current &current) override;

private:
    ZuIMobile *m_client;
};

} // namespace tillora
