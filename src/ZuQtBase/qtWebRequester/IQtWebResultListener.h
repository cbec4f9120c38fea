#pragma once

#include "zuqtbase_global.h"

class QtSoapType;

// Receives the result of one SOAP call, once, on the request's thread. ok is false for every
// failure (transport, time-out, unreadable answer, any SOAP fault); the result is then the fault's
// code item. The result is valid only during OnResult; copy what is needed later.
class IQtWebResultListener
{
public:
    virtual ~IQtWebResultListener() {}
    virtual void OnResult(bool ok, const QtSoapType &result) = 0;
};
