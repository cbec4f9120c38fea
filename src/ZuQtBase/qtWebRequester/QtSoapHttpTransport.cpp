#include "QtSoapHttpTransport.h"
#include "QtSoapSimpleType.h"

namespace {

// The first character of text that XML 1.0 cannot carry (a control character other than tab,
// line feed and carriage return, or U+FFFE / U+FFFF), as its code; -1 when there is none. Not even
// a character reference may name one, so no form of it makes a well-formed request.
int firstCharacterXmlCannotCarry(const QString &text)
{
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if ((code < 0x20 && code != 0x09 && code != 0x0A && code != 0x0D) || code == 0xFFFE || code == 0xFFFF)
            return code;
    }
    return -1;
}

} // namespace

QtSoapHttpTransport::QtSoapHttpTransport(QObject *parent)
    : QObject(parent)
    , m_http(new ZuHttpClient(this))
{
    connect(m_http, &ZuHttpClient::requestFinished, this, &QtSoapHttpTransport::readResponse);
    connect(m_http, &ZuHttpClient::responseHeaderReceived, this, &QtSoapHttpTransport::readResponseHeader);
    m_header.setValue(QStringLiteral("SOAPAction"), QString());
    m_header.setContentType(QStringLiteral("text/xml;charset=utf-8"));
}

QtSoapHttpTransport::~QtSoapHttpTransport() = default;

void QtSoapHttpTransport::setHost(const QString &host, int port)
{
    m_http->setHost(host, port);
    m_header.setValue(QStringLiteral("HOST"), host);
}

void QtSoapHttpTransport::setHost(const QString &host, ZuHttpClient::ConnectionMode mode, int port)
{
    m_http->setHost(host, mode, port);
    m_header.setValue(QStringLiteral("HOST"), host);
}

void QtSoapHttpTransport::setAction(const QString &action)
{
    m_header.setValue(QStringLiteral("SOAPAction"), action);
}

void QtSoapHttpTransport::setTimeout(int msecs)
{
    m_http->setTimeout(msecs);
}

int QtSoapHttpTransport::timeout() const
{
    return m_http->timeout();
}

void QtSoapHttpTransport::setMaxResponseSize(qint64 bytes)
{
    m_http->setMaxResponseSize(bytes);
}

void QtSoapHttpTransport::submitRequest(QtSoapMessage &request, const QString &path)
{
    m_header.setRequest(QStringLiteral("POST"), path, 1, 0);
    const QString text = request.toXmlString(0);
    m_response.clear();
    if (!text.isValidUtf16()) {
        // UTF-8 cannot carry an unpaired surrogate: it would go out as "?" and the call would
        // seem to succeed with other text than the caller's.
        m_lastId = m_http->refuse(QStringLiteral("the request holds text that UTF-8 cannot carry (an unpaired surrogate)"));
        return;
    }
    const int unfit = firstCharacterXmlCannotCarry(text);
    if (unfit >= 0) {
        // The server's parser would reject the whole request, or read other text than was sent.
        const QString code = QStringLiteral("%1").arg(unfit, 4, 16, QLatin1Char('0')).toUpper();
        m_lastId = m_http->refuse(QStringLiteral("the request holds a character that XML 1.0 cannot carry (U+") + code
                                  + QLatin1Char(')'));
        return;
    }
    m_lastId = m_http->request(m_header, text.toUtf8());
}

const QtSoapMessage &QtSoapHttpTransport::getResponse() const
{
    return m_response;
}

const ZuHttpClient *QtSoapHttpTransport::httpDriver() const
{
    return m_http;
}

void QtSoapHttpTransport::readResponseHeader(int id, const ZuHttpResponseHeader &header)
{
    if (id != m_lastId)
        return;
    const int status = header.statusCode();
    if (status == 200 || status == 100)
        return;
    m_response.setFaultCode(QtSoapMessage::Client);
    m_response.setFaultString(QString::number(status) + QLatin1Char(' ') + header.reasonPhrase());
}

void QtSoapHttpTransport::readResponse(int id, bool error)
{
    if (id != m_lastId)
        return;
    if (error) {
        m_response.setFaultCode(QtSoapMessage::Client);
        m_response.setFaultString(QStringLiteral("Transport failed: ") + m_http->errorString());
    } else if (!m_response.setContent(m_http->readAll()) && !m_response.containsFault()) {
        // Read, but no envelope came out of it (only markup, or an envelope whose content could
        // not be read): that is no answer either.
        m_response.clear();
        m_response.setFaultCode(QtSoapMessage::Client);
        m_response.setFaultString(QStringLiteral("Invalid SOAP response"));
        m_response.addFaultDetail(new QtSoapSimpleType(QtSoapQName(QStringLiteral("ParseError")),
            QStringLiteral("The answer holds no readable SOAP envelope")));
    }
    emit responseReady();
}
