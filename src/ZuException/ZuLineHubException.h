#pragma once

#include "ZuIOException.h"

// Thrown when the serial-port bridge of a line could not be loaded.
class ZUEXCEPTION_EXPORT ZuLineHubException : public ZuIOException
{
public:
    explicit ZuLineHubException(const QString &message);
    ZuLineHubException(const ZuLineHubException &other);
    ~ZuLineHubException() override;
};
