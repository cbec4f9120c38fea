/*
 * Hands the message to ZuException, which stores it for what().
 */
#include "ZuIOException.h"

ZuIOException::ZuIOException(const QString &message)
    : ZuException(message)
{
}

ZuIOException::ZuIOException(const ZuIOException &other) = default;
ZuIOException::~ZuIOException() = default;
