/*
 * Serves one SOAP method, the rate between two currencies, from a fixed table. The server calls
 * handle for a request, and handle checks path, verb, SOAPAction, message, method and currencies
 * in that order, answering at the first mismatch. A wrong path or verb gets plain text; later
 * mismatches get a SOAP fault. The namespace given at construction must match in the request's
 * action and method, and it marks the answer too.
 */
#include "ZuDemoCurrencyService.h"

#include "QtSoapMessage.h"

#include <QHash>
#include <QXmlStreamWriter>

const char ZuDemoCurrencyService::Path[] = "/CurrencyConvertor.asmx";

namespace {

const char Method[] = "ConversionRate";
const char EnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";

// The answer's envelope around what body writes into its Body element.
template <typename Body>
QByteArray envelope(Body body)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument();
    // Declared ahead of the first element, so the soap prefix lands on Envelope and is in scope
    // for everything inside.
    writer.writeNamespace(QLatin1String(EnvelopeNamespace), QStringLiteral("soap"));
    writer.writeStartElement(QLatin1String(EnvelopeNamespace), QStringLiteral("Envelope"));
    writer.writeStartElement(QLatin1String(EnvelopeNamespace), QStringLiteral("Body"));
    body(writer);
    // Closes Body and Envelope, so the body callback closes just the elements it opened itself.
    writer.writeEndDocument();
    return xml;
}

QString unquoted(const QByteArray &value)
{
    QString text = QString::fromUtf8(value).trimmed();
    // Strips one pair of quotes, as SOAPAction values are usually quoted. The size test keeps a
    // lone quote from counting as both ends.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text;
}

} // namespace

// The handler captures this, so the object must stay at its address for as long as m_server may
// call it.
ZuDemoCurrencyService::ZuDemoCurrencyService(const QString &nameSpace)
    : m_namespace(nameSpace)
    , m_server([this](const ZuDemoHttpServer::Request &request) { return handle(request); })
{
}

double ZuDemoCurrencyService::unitsPerDollar(const QString &code)
{
    // Codes are matched by exact case. An unknown one gives 0, which callers take as the sign for
    // it, so no entry may be 0.
    static const QHash<QString, double> units{{QStringLiteral("USD"), 1.0},   {QStringLiteral("JPY"), 150.0},
                                              {QStringLiteral("CNY"), 7.2},   {QStringLiteral("CAD"), 1.36},
                                              {QStringLiteral("EUR"), 0.92},  {QStringLiteral("KRW"), 1330.0}};
    return units.value(code, 0.0);
}

ZuDemoHttpServer::Reply ZuDemoCurrencyService::fault(const QString &code, const QString &text) const
{
    const QByteArray body = envelope([&](QXmlStreamWriter &writer) {
        writer.writeStartElement(QLatin1String(EnvelopeNamespace), QStringLiteral("Fault"));
        writer.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("soap:") + code);
        writer.writeTextElement(QStringLiteral("faultstring"), text);
        writer.writeEndElement();
    });
    // SOAP 1.1 over HTTP sends a fault with status 500, even when the client is to blame.
    return ZuDemoHttpServer::Reply{500, "text/xml; charset=utf-8", body};
}

ZuDemoHttpServer::Reply ZuDemoCurrencyService::handle(const ZuDemoHttpServer::Request &request) const
{
    if (request.path() != Path)
        return ZuDemoHttpServer::text(404, "not found\n");
    if (request.method != "POST")
        return ZuDemoHttpServer::text(405, "POST only\n");
    // The two are joined without a separator, so a slash between them has to be the namespace's
    // last character.
    const QString action = m_namespace + QLatin1String(Method);
    if (unquoted(request.headers.value("soapaction")) != action)
        return fault(QStringLiteral("Client"), QStringLiteral("unknown SOAPAction; this service knows ") + action);
    QtSoapMessage message;
    if (!message.setContent(request.body) || message.containsFault())
        return fault(QStringLiteral("Client"), QStringLiteral("the request is not a SOAP message"));
    const QtSoapType &method = message.method();
    if (method.name().name() != QLatin1String(Method) || method.name().uri() != m_namespace)
        return fault(QStringLiteral("Client"), QStringLiteral("unknown method"));
    const QString from = method[QStringLiteral("FromCurrency")].toString().trimmed();
    const QString to = method[QStringLiteral("ToCurrency")].toString().trimmed();
    const double fromUnits = unitsPerDollar(from);
    const double toUnits = unitsPerDollar(to);
    // Also keeps the division below from having a zero divisor. When both codes are unknown, the
    // source is the one named.
    if (fromUnits == 0 || toUnits == 0)
        return fault(QStringLiteral("Client"), QStringLiteral("unknown currency: ") + (fromUnits == 0 ? from : to));
    // Target units over source units: JPY to CNY is 7.2 / 150 = 0.048. Six significant digits are
    // kept, so CNY to USD, 1 / 7.2, gives 0.138889.
    const QString rate = QString::number(toUnits / fromUnits, 'g', 6);
    const QByteArray body = envelope([&](QXmlStreamWriter &writer) {
        writer.writeStartElement(QStringLiteral("ConversionRateResponse"));
        // Written after the start tag, so it applies to that element and the result inside
        // inherits it.
        writer.writeDefaultNamespace(m_namespace);
        writer.writeTextElement(QStringLiteral("ConversionRateResult"), rate);
        writer.writeEndElement();
    });
    return ZuDemoHttpServer::Reply{200, "text/xml; charset=utf-8", body};
}
