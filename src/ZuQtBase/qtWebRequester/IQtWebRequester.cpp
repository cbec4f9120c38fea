/*
 * Holds a service's address and call settings as plain values. A request thread copies them
 * through the getters in its constructor, so SetTimeout or SetStrictResponse affects only calls
 * started afterwards.
 */
#include "IQtWebRequester.h"
#include "QtSoapHttpTransport.h"

// The time-out starts at the transport's default, and strict checking starts off through the
// member's initialiser in the class.
IQtWebRequester::IQtWebRequester(const QString &host, int port, const QString &contract,
                                 const QString &path, const QString &nameSpace)
    : m_host(host)
    , m_port(port)
    , m_contract(contract)
    , m_path(path)
    , m_nameSpace(nameSpace)
    , m_timeout(QtSoapHttpTransport::DefaultTimeout)
{
}

IQtWebRequester::IQtWebRequester(const IQtWebRequester &other) = default;
IQtWebRequester &IQtWebRequester::operator=(const IQtWebRequester &other) = default;
IQtWebRequester::~IQtWebRequester() = default;

QString IQtWebRequester::GetHost() const
{
    return m_host;
}

int IQtWebRequester::GetPort() const
{
    return m_port;
}

QString IQtWebRequester::GetContract() const
{
    return m_contract;
}

QString IQtWebRequester::GetPath() const
{
    return m_path;
}

QString IQtWebRequester::GetNameSpace() const
{
    return m_nameSpace;
}

void IQtWebRequester::SetTimeout(int msecs)
{
    m_timeout = msecs;
}

int IQtWebRequester::GetTimeout() const
{
    return m_timeout;
}

void IQtWebRequester::SetStrictResponse(bool strict)
{
    m_strictResponse = strict;
}

bool IQtWebRequester::IsStrictResponse() const
{
    return m_strictResponse;
}
