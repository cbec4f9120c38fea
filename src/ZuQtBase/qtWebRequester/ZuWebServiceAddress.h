#pragma once

#if !defined(ZU_UPDATER_BUILD)

#include <QString>

// Where a web service is: host, port, WCF contract (empty for a plain SOAP service), request path
// and the namespace of its operations.
struct ZuWebServiceAddress
{
    QString host;
    int port = 80;
    QString contract;
    QString path;
    QString nameSpace;
};

#endif
