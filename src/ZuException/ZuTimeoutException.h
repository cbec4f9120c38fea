#pragma once

#include "ZuException.h"

// Thrown when an operation did not finish in its time.
class ZUEXCEPTION_EXPORT ZuTimeoutException : public ZuException
{
public:
    explicit ZuTimeoutException(const QString &message);
    ZuTimeoutException(const ZuTimeoutException &other);
    ~ZuTimeoutException() override;
};
