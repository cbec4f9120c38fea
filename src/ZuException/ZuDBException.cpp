/*
 * Derives straight from ZuException, so handlers for ZuIOException let it pass.
 */
#include "ZuDBException.h"

ZuDBException::ZuDBException(const QString &message)
    : ZuException(message)
{
}

ZuDBException::ZuDBException(const ZuDBException &other) = default;
ZuDBException::~ZuDBException() = default;
