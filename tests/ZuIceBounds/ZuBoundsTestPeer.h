#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace zuboundstest {

// A raw connection to a port of the loopback (IPv4 or IPv6), speaking Ice's framing by hand, over
// TCP or over TLS with the client pair every installation carries; closed with the object.
class ZuBoundsTestPeer
{
public:
    ZuBoundsTestPeer() = default;
    ZuBoundsTestPeer(const ZuBoundsTestPeer &) = delete;
    ZuBoundsTestPeer &operator=(const ZuBoundsTestPeer &) = delete;
    ~ZuBoundsTestPeer();

    // receiveBuffer: the socket's receive buffer in bytes (0: the system's), so that little of
    // what the server sends waits in this end's kernel. source: this end's IPv4 address, another
    // of the loopback range than 127.0.0.1 for a stranger the server tells from the others (0:
    // the system's choice). v6: to ::1 instead of 127.0.0.1. connectMs: how long the connection
    // may take to be made (0: the system's, which waits out a minute of resent handshakes when
    // the server drops them).
    bool Open(quint16 port, int receiveBuffer = 0, quint32 source = 0, bool v6 = false, int connectMs = 0);
    // Makes the connection a TLS one, with the client's certificate pair of the test's "certs";
    // false when the handshake fails or takes more than ms.
    bool StartTls(int ms = 10000);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // The error of the last Open or StartTls that failed.
    QString Error() const { return m_error; }
    // Sends what it can of bytes at once; false when the far side has closed.
    bool SendNow(const QByteArray &bytes);
    // The same, answering how many bytes went (-1: the far side has closed). TCP only.
    long SendSome(const QByteArray &bytes);
    // Sends bytes whole; false when the far side closed first, or the deadline passed.
    bool Send(const QByteArray &bytes, const QDeadlineTimer &deadline);
    // Whether the far side has closed: its end of the stream has come (bytes before it are read
    // and dropped), or the socket failed.
    bool FarSideClosed();
    // Up to count bytes that arrive within ms; fewer when the far side closed or the time is up.
    QByteArray Receive(qint64 count, int ms);
    // The port of this end, and its descriptor.
    quint16 LocalPort() const;
    int Descriptor() const { return m_fd; }

    // The TLS context of every TLS peer (the client pair), made once.
    static SSL_CTX *ClientContext();
    // The first bytes a TLS client with the client pair sends (its hello), to send by hand.
    static QByteArray ClientHello();

private:
    // What one read or write of count bytes did: the bytes moved, 0 when none could move now,
    // -1 when the far side closed or the socket failed.
    long Write(const char *bytes, long count);
    long Read(char *bytes, long count);

    int m_fd = -1;
    SSL *m_ssl = nullptr;
    bool m_closed = false;
    QString m_error;
};

} // namespace zuboundstest
