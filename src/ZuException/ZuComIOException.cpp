/*
 * Passes the message to ZuIOException, whose handlers therefore catch this type too.
 */
#include "ZuComIOException.h"

ZuComIOException::ZuComIOException(const QString &message)
    : ZuIOException(message)
{
}

ZuComIOException::ZuComIOException(const ZuComIOException &other) = default;
ZuComIOException::~ZuComIOException() = default;
