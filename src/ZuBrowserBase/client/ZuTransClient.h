#pragma once

#include "zubrowserbase_global.h"

#include <zubs.h>

#include <Ice/Communicator.h>
#include <QStringList>

#include <string>

namespace zubs {

// One Ice communicator, secured with IceSSL, and one proxy of the translation service: turns a
// list of words into one call of transWord. The proxy prefers the SSL endpoint and falls back to
// plain TCP only when SSL cannot connect, so translations written into pages are not open to
// change on the way unless the server offers nothing else. A non-zero timeout bounds every call
// (connection and whole invocation).
//
// Used by one thread at a time, except abort(), which any thread may call while a call runs.
// The object cannot be copied: it owns its communicator.
class ZUBROWSERBASE_EXPORT ZuTransClient
{
public:
    ZuTransClient(const std::string &host, long tcpPort, long udpPort, long sslPort, int timeout);
    ~ZuTransClient();

    ZuTransClient(const ZuTransClient &) = delete;
    ZuTransClient &operator=(const ZuTransClient &) = delete;

    // Creates the communicator and the proxy "identity:tcp ...:ssl ...:udp ..." without contacting
    // the server. False when Ice or IceSSL cannot start, for instance when a certificate file is
    // missing: the log line gives Ice's reason and the certificate folder looked in. Only the first
    // call does anything.
    bool Initialize(const std::string &identity);

    // The translations of words, one per word. Unchanged words when there is no proxy, or when the
    // server answers with another number of texts ("trans_error_0" is logged). Ice failures are
    // logged and thrown.
    QStringList TranslateWords(QStringList words);

    // As above, but tells the outcome: true with one translation per word; false when there is no
    // proxy or the reply had the wrong length (translations are then the words themselves).
    bool TranslateWords(const QStringList &words, QStringList &translations);

    // Logs a failed call (the server's address and Ice's reason) and throws it again, as its own
    // type.
    [[noreturn]] void handleException(const IceUtil::Exception &e);

    // Ignores the end of the communicator, otherwise as handleException.
    void exception(const IceUtil::Exception &e);

    // Destroys the communicator from any thread: a call in flight fails at once with
    // Ice::CommunicatorDestroyedException, and so does every later call. Must not run at the same
    // time as Initialize.
    void abort();

    // The server as the log names it: "host (tcp P, ssl P)".
    static QString serverAddress(const std::string &host, long tcpPort, long sslPort);
    QString serverAddress() const;
    // Ice's account of a failure: its class and its reason, on one line ("::Ice::
    // ConnectionRefusedException: connection refused: Connection refused").
    static QString describe(const IceUtil::Exception &e);
    // Why the last initialisation or call failed (describe and, for an initialisation, the
    // certificate folder); empty while nothing failed. Same thread as the calls.
    QString lastFailure() const { return m_lastFailure; }
    // The same, short and in words a user reads ("连接被拒绝", "超时", ...; Ice's name of the
    // failure where it has no such words).
    static QString reason(const IceUtil::Exception &e);
    QString lastReason() const { return m_lastReason; }

private:
    zTranslaterPrx __createProxy(const std::string &identity);

    Ice::CommunicatorPtr m_communicator;
    zTranslaterPrx m_proxy;
    std::string m_host;
    long m_tcpPort;
    long m_udpPort;
    long m_sslPort;
    int m_timeout;
    QString m_lastFailure;
    QString m_lastReason;
};

} // namespace zubs
