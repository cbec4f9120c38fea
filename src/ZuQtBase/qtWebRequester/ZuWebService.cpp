/*
 * Holds the address and time-out that the Call template in the header reads for each request.
 * Copies take both values and are then independent. The code is left out when ZU_UPDATER_BUILD is
 * defined.
 */
#include "ZuWebService.h"

#if !defined(ZU_UPDATER_BUILD)

#include "QtSoapHttpTransport.h"

ZuWebService::ZuWebService(const ZuWebServiceAddress &address)
    : m_address(address)
    , m_timeout(QtSoapHttpTransport::DefaultTimeout)
{
}

ZuWebService::ZuWebService(const ZuWebService &other) = default;
ZuWebService &ZuWebService::operator=(const ZuWebService &other) = default;
ZuWebService::~ZuWebService() = default;

ZuWebServiceAddress ZuWebService::GetAddress() const
{
    return m_address;
}

void ZuWebService::SetTimeout(int msecs)
{
    m_timeout = msecs;
}

int ZuWebService::GetTimeout() const
{
    return m_timeout;
}

#endif
