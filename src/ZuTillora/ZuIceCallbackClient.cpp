/*
 * Answers each relayed message with false and ignores its arguments; returning at once keeps the
 * sender's relay call, which waits for this answer, short.
 */
#include "ZuIceCallbackClient.h"

namespace tillora {

ZuIceCallbackClient::ZuIceCallbackClient(ZuIMobile *client)
    : m_client(client)
{
}

bool ZuIceCallbackClient::backMessageToCentralControl(const std::string &, const std::string &, Ice::Long,
                                                      const Ice::ByteSeq &, const Ice::Current &)
{
    return false;
}

bool ZuIceCallbackClient::backMessageToMobile(Ice::Long, const Ice::ByteSeq &, const Ice::Current &)
{
    return false;
}

} // namespace tillora
