/*
 * Carries a test's bytes over one client socket, with or without a TLS layer on top. Open makes
 * the descriptor, StartTls may then lay an SSL object over it, and the private Write and Read hide
 * which of the two is in use behind one answer: bytes moved, 0 for not now, -1 for gone. Sending,
 * receiving and the check for the far side's end wait with poll around that answer. An end seen by
 * Receive or FarSideClosed stays in m_closed until Close, which Open calls first, so one object
 * can serve several connections in turn.
 */
#include "ZuBoundsTestPeer.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace zuboundstest {

ZuBoundsTestPeer::~ZuBoundsTestPeer()
{
    Close();
}

// Does nothing harmful on a peer never opened or closed before. SSL_set_fd leaves the descriptor's
// ownership with this object, so SSL_free does not close it and that is done here. No TLS close
// message is sent: the server sees the TCP connection end without one.
void ZuBoundsTestPeer::Close()
{
    if (m_ssl) {
        SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_closed = false;
}

SSL_CTX *ZuBoundsTestPeer::ClientContext()
{
    static SSL_CTX *context = nullptr;
    static std::once_flag made;
    // Threads arriving together wait until one has filled the context in. The path of the
    // certificates comes from the working directory at that first call; changing it later has no
    // effect.
    std::call_once(made, [] {
        context = SSL_CTX_new(TLS_client_method());
        const QByteArray certs = QFile::encodeName(QDir::current().filePath(QStringLiteral("certs")));
        SSL_CTX_use_certificate_file(context, (certs + "/c_rsa1024_pub.pem").constData(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(context, (certs + "/c_rsa1024_priv.pem").constData(), SSL_FILETYPE_PEM);
        // A stranger need not check whom it talks to.
        SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    });
    return context;
}

// Memory buffers stand in for the socket: SSL_connect writes its hello into out, finds in empty
// and returns unfinished. That is all that is wanted, so its result is not looked at.
QByteArray ZuBoundsTestPeer::ClientHello()
{
    SSL *const ssl = SSL_new(ClientContext());
    BIO *in = BIO_new(BIO_s_mem());
    BIO *out = BIO_new(BIO_s_mem());
    // The SSL object owns both buffers from here on, and SSL_free releases them.
    SSL_set_bio(ssl, in, out);
    SSL_connect(ssl);
    QByteArray hello;
    char bytes[4096];
    int read = 0;
    while ((read = BIO_read(out, bytes, sizeof bytes)) > 0)
        hello.append(bytes, read);
    SSL_free(ssl);
    return hello;
}

bool ZuBoundsTestPeer::Open(quint16 port, int receiveBuffer, quint32 source, bool v6, int connectMs)
{
    Close();
    m_fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Set before connecting, since TCP agrees on the window scale during the handshake.
    if (receiveBuffer > 0)
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (source != 0 && !v6) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(source);
        if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            Close();
            return false;
        }
    }
    // A blocking connect ends with the send time-out, when one is set.
    const timeval connectLimit{connectMs / 1000, (connectMs % 1000) * 1000};
    if (connectMs > 0)
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &connectLimit, sizeof connectLimit);
    int connected = -1;
    if (v6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        address.sin6_addr = in6addr_loopback;
        connected = ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    }
    if (connected == 0) {
        // A zero time-out means none: the limit was for connecting, and later sends must not
        // inherit it.
        const timeval none{0, 0};
        if (connectMs > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
        return true;
    }
    m_error = QString::fromLocal8Bit(std::strerror(errno));
    Close();
    return false;
}

bool ZuBoundsTestPeer::StartTls(int ms)
{
    if (m_fd < 0)
        return false;
    m_ssl = SSL_new(ClientContext());
    SSL_set_fd(m_ssl, m_fd);
    const QDeadlineTimer deadline(ms);
    for (;;) {
        // SSL_get_error also consults the thread's error queue: an entry left by an earlier call
        // could make a mere wish to wait look like a failure.
        ERR_clear_error();
        const int done = SSL_connect(m_ssl);
        if (done == 1)
            return true;
        const int error = SSL_get_error(m_ssl, done);
        short events = 0;
        if (error == SSL_ERROR_WANT_READ)
            events = POLLIN;
        else if (error == SSL_ERROR_WANT_WRITE)
            events = POLLOUT;
        else {
            m_error = QStringLiteral("TLS handshake failed (%1)").arg(error);
            return false;
        }
        pollfd ready{m_fd, events, 0};
        if (deadline.hasExpired() || ::poll(&ready, 1, int(qMax<qint64>(0, deadline.remainingTime()))) <= 0) {
            m_error = QStringLiteral("TLS handshake timed out");
            return false;
        }
    }
}

long ZuBoundsTestPeer::Write(const char *bytes, long count)
{
    if (m_ssl) {
        ERR_clear_error();
        const int written = SSL_write(m_ssl, bytes, int(count));
        if (written > 0)
            return written;
        const int error = SSL_get_error(m_ssl, written);
        return error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ ? 0 : -1;
    }
    // MSG_DONTWAIT makes this one call non-blocking on a socket that Open left blocking.
    // MSG_NOSIGNAL turns a write to a closed connection into an error, answered with -1, instead
    // of a signal that would end the test.
    const ssize_t sent = ::send(m_fd, bytes, size_t(count), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0)
        return long(sent);
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

long ZuBoundsTestPeer::Read(char *bytes, long count)
{
    if (m_ssl) {
        ERR_clear_error();
        const int read = SSL_read(m_ssl, bytes, int(count));
        if (read > 0)
            return read;
        const int error = SSL_get_error(m_ssl, read);
        return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ? 0 : -1;
    }
    const ssize_t got = ::recv(m_fd, bytes, size_t(count), MSG_DONTWAIT);
    if (got > 0)
        return long(got);
    // A 0 from recv is the far side's orderly end, not an empty socket. It must become -1, because
    // the callers take 0 as a reason to wait.
    if (got == 0)
        return -1;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

bool ZuBoundsTestPeer::SendNow(const QByteArray &bytes)
{
    if (m_fd < 0)
        return false;
    // A TLS write, once begun, must be finished with the same bytes: it is sent whole.
    if (m_ssl)
        return Send(bytes, QDeadlineTimer(1000));
    return Write(bytes.constData(), bytes.size()) >= 0;
}

long ZuBoundsTestPeer::SendSome(const QByteArray &bytes)
{
    return m_fd < 0 ? -1 : Write(bytes.constData(), bytes.size());
}

// Sends pieces of at most 1 MiB, so 2.5 MiB take at least three writes. The deadline is looked at
// after a write that moved nothing: an expired one still allows a first try, and empty bytes
// succeed at once.
bool ZuBoundsTestPeer::Send(const QByteArray &bytes, const QDeadlineTimer &deadline)
{
    if (m_fd < 0)
        return false;
    qint64 done = 0;
    while (done < bytes.size()) {
        // After a 0 the same pointer and length are passed again, as OpenSSL requires of a
        // repeated SSL_write.
        const long sent = Write(bytes.constData() + done, long(qMin<qint64>(bytes.size() - done, 1 << 20)));
        if (sent < 0)
            return false;
        done += sent;
        if (sent > 0)
            continue;
        pollfd ready{m_fd, POLLOUT, 0};
        const int waited = ::poll(&ready, 1, int(qBound<qint64>(0, deadline.remainingTime(), 100)));
        if (waited < 0 && errno != EINTR)
            return false;
        if (ready.revents & (POLLERR | POLLHUP))
            return false;
        if (deadline.hasExpired())
            return false;
    }
    return true;
}

// The end of the stream lies behind whatever was sent before it, so the loop reads until the
// socket is empty or the end comes. Call Receive first where those bytes matter.
bool ZuBoundsTestPeer::FarSideClosed()
{
    if (m_fd < 0)
        return true;
    char bytes[65536];
    for (;;) {
        pollfd ready{m_fd, POLLIN, 0};
        if (::poll(&ready, 1, 0) <= 0)
            return m_closed;
        if (ready.revents & (POLLERR | POLLHUP))
            return m_closed = true;
        const long read = Read(bytes, sizeof bytes);
        if (read < 0)
            return m_closed = true;
        if (read == 0)
            return m_closed;
    }
}

// Asks for no more than is still missing, so that later bytes stay for the next call: of 70000, a
// first read takes 65536 at most, and 4464 remain after a full one. What came before an end is
// still returned.
QByteArray ZuBoundsTestPeer::Receive(qint64 count, int ms)
{
    QByteArray got;
    const QDeadlineTimer deadline(ms);
    char bytes[65536];
    while (got.size() < count && !m_closed && m_fd >= 0) {
        const long read = Read(bytes, long(qMin<qint64>(sizeof bytes, count - got.size())));
        if (read < 0) {
            m_closed = true;
            break;
        }
        if (read > 0) {
            got.append(bytes, int(read));
            continue;
        }
        pollfd ready{m_fd, POLLIN, 0};
        if (::poll(&ready, 1, int(qMax<qint64>(0, deadline.remainingTime()))) <= 0)
            break;
    }
    return got;
}

quint16 ZuBoundsTestPeer::LocalPort() const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    return address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port)
                                         : ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
}

} // namespace zuboundstest
