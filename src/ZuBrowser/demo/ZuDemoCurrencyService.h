#pragma once

#include "ZuDemoHttpServer.h"

#include <QString>

// The demo's currency service for the browser's currency tool: a plain SOAP 1.1 web service on
// loopback with the method "ConversionRate" (arguments "FromCurrency" and "ToCurrency", in the
// service's namespace) at <Path>, answering POST requests whose SOAPAction is the namespace
// followed by the method name. The answer's "ConversionRateResult" is the rate of made-up demo
// prices of JPY, CNY, CAD, EUR, KRW and USD (six significant digits); an unknown currency, another
// method or action, or a body that is no SOAP request gives a SOAP fault with status 500.
class ZuDemoCurrencyService
{
public:
    static const char Path[];

    // nameSpace: the service's namespace, as the browser's settings name it.
    explicit ZuDemoCurrencyService(const QString &nameSpace);

    bool listen(const QHostAddress &address, quint16 port) { return m_server.listen(address, port); }
    quint16 port() const { return m_server.port(); }
    QString errorString() const { return m_server.errorString(); }

    // Units of currency code for one US dollar; 0 for a code the demo does not know.
    static double unitsPerDollar(const QString &code);

private:
    ZuDemoHttpServer::Reply handle(const ZuDemoHttpServer::Request &request) const;
    ZuDemoHttpServer::Reply fault(const QString &code, const QString &text) const;

    const QString m_namespace;
    // Last: its thread ends before the namespace goes.
    ZuDemoHttpServer m_server;
};
