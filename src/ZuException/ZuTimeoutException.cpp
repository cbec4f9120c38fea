/*
 * Hands the message to ZuException; handlers for ZuIOException do not catch this type.
 */
#include "ZuTimeoutException.h"

ZuTimeoutException::ZuTimeoutException(const QString &message)
    : ZuException(message)
{
}

ZuTimeoutException::ZuTimeoutException(const ZuTimeoutException &other) = default;
ZuTimeoutException::~ZuTimeoutException() = default;
