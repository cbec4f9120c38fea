#pragma once

#include "ZuException.h"

// Thrown when reading or writing a file or a stream failed.
class ZUEXCEPTION_EXPORT ZuIOException : public ZuException
{
public:
    explicit ZuIOException(const QString &message);
    ZuIOException(const ZuIOException &other);
    ~ZuIOException() override;
};
