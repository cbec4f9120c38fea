/*
 * Adds only a type to ZuIOException, whose handlers catch it as well.
 */
#include "ZuLineHubException.h"

ZuLineHubException::ZuLineHubException(const QString &message)
    : ZuIOException(message)
{
}

ZuLineHubException::ZuLineHubException(const ZuLineHubException &other) = default;
ZuLineHubException::~ZuLineHubException() = default;
