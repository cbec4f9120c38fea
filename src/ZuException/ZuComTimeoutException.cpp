/*
 * Passes the message to ZuTimeoutException, so handlers for ZuIOException do not catch it.
 */
#include "ZuComTimeoutException.h"

ZuComTimeoutException::ZuComTimeoutException(const QString &message)
    : ZuTimeoutException(message)
{
}

ZuComTimeoutException::ZuComTimeoutException(const ZuComTimeoutException &other) = default;
ZuComTimeoutException::~ZuComTimeoutException() = default;
