#pragma once

#include "ZuTimeoutException.h"

// Thrown when a serial line gave no complete reply in its time.
class ZUEXCEPTION_EXPORT ZuComTimeoutException : public ZuTimeoutException
{
public:
    explicit ZuComTimeoutException(const QString &message);
    ZuComTimeoutException(const ZuComTimeoutException &other);
    ~ZuComTimeoutException() override;
};
