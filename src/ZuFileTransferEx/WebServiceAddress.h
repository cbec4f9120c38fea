#pragma once

#include "zufiletransferex_global.h"

#include <QString>

namespace zuft {

// The address of a SOAP web service, field for field the arguments of the base library's SOAP
// requester. Copied by value.
struct ZUFILETRANSFEREX_EXPORT WebServiceAddress
{
    QString host;
    int port = 0;
    // WCF contract name; empty for plain SOAP.
    QString contract;
    // Request path of the service.
    QString path;
    // SOAP namespace.
    QString nameSpace;
};

} // namespace zuft
