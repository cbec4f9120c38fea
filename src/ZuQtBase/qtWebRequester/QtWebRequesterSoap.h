#pragma once

#include "IQtWebRequester.h"

// Makes each SOAP call on a thread of its own. With a contract the call is shaped for WCF's SOAP
// 1.1 endpoints (action namespace + contract + "/" + method, an Action header in WCF's
// no-addressing namespace marked s:mustUnderstand); without one it is a plain SOAP 1.1 call
// (action namespace + method). The requester is not touched by its calls once Request has
// returned: it may be destroyed at once or reused, and its calls run in parallel.
//
// The request thread and the listener are released when the call has ended, whether or not the
// calling thread runs an event loop.
class ZUQTBASE_EXPORT QtWebRequesterSoap : public IQtWebRequester
{
public:
    QtWebRequesterSoap(const QString &host, int port, const QString &contract, const QString &path,
                       const QString &nameSpace);
    ~QtWebRequesterSoap() override;

    // Always true; every failure reaches the listener.
    bool Request(const QString &method, const QList<QSharedPointer<IQtWebArgument>> &arguments,
                 IQtWebResultListener *listener) override;
};
