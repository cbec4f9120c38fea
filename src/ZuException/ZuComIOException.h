#pragma once

#include "ZuIOException.h"

// Thrown when a serial line could not be set up, read or written.
class ZUEXCEPTION_EXPORT ZuComIOException : public ZuIOException
{
public:
    explicit ZuComIOException(const QString &message);
    ZuComIOException(const ZuComIOException &other);
    ~ZuComIOException() override;
};
