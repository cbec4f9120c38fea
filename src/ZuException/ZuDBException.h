#pragma once

#include "ZuException.h"

// Thrown when a database operation failed (statement, connection).
class ZUEXCEPTION_EXPORT ZuDBException : public ZuException
{
public:
    explicit ZuDBException(const QString &message);
    ZuDBException(const ZuDBException &other);
    ~ZuDBException() override;
};
