#pragma once

#include "zuqtbase_global.h"
#include "QtSoapMessage.h"
#include "ZuHttpClient.h"
#include "ZuHttpRequestHeader.h"

#include <QObject>

// Sends one SOAP message as an HTTP/1.0 POST and reads the answer into a message, announced by
// responseReady. Works on the event loop of the thread it lives in.
//
// The header holds, in this order, "SOAPAction" (unquoted), the content type
// "text/xml;charset=utf-8", "HOST" (the host alone) and the content length. Every failure ends as a
// Client fault inside the response: an HTTP status other than 200 or 100 ("<code> <reason>", unless
// the body carries an envelope, which then replaces it), a transport error or time-out
// ("Transport failed: ...") and an answer that is not a readable SOAP envelope.
class ZUQTBASE_EXPORT QtSoapHttpTransport : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeout = ZuHttpClient::DefaultTimeout;

    explicit QtSoapHttpTransport(QObject *parent = nullptr);
    ~QtSoapHttpTransport() override;

    void setHost(const QString &host, int port = 80);
    // HTTPS is refused by the client: the request ends as a transport fault.
    void setHost(const QString &host, ZuHttpClient::ConnectionMode mode, int port = 0);
    void setAction(const QString &action);
    // Time-out of one exchange in ms (0 or less: none); DefaultTimeout to start with.
    void setTimeout(int msecs);
    int timeout() const;
    // Largest answer body accepted; a larger one ends as a transport fault.
    void setMaxResponseSize(qint64 bytes);

    // Posts the request; responseReady follows once. A request that cannot be sent as it is
    // (a line break in a header field, text that UTF-8 cannot carry, a character that XML 1.0
    // cannot carry such as U+0001) is not sent: it ends as a Client fault whose string begins
    // with "Transport failed: ".
    void submitRequest(QtSoapMessage &request, const QString &path);
    // Valid until the next submitRequest or the transport's destruction.
    const QtSoapMessage &getResponse() const;
    const ZuHttpClient *httpDriver() const;

signals:
    void responseReady();

private slots:
    void readResponse(int id, bool error);
    void readResponseHeader(int id, const ZuHttpResponseHeader &header);

private:
    ZuHttpClient *m_http;
    int m_lastId = 0;
    ZuHttpRequestHeader m_header;
    QtSoapMessage m_response;
};
