#pragma once

#include <zubs.h>

#include <Ice/Communicator.h>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>

// A stand-in translation service on 127.0.0.1 (TCP and SSL, ports chosen by the system, IceSSL
// files from "certs") whose answers the test writes, and which records every request.
class FakeTranslaterServer
{
public:
    using Handler = std::function<zubs::zTransWordSeq(const zubs::zTransWordSeq &, const Ice::Current &)>;

    struct Call
    {
        int size;
        QString connection;
        bool secure;
    };

    explicit FakeTranslaterServer(Handler handler);
    ~FakeTranslaterServer();
    FakeTranslaterServer(const FakeTranslaterServer &) = delete;
    FakeTranslaterServer &operator=(const FakeTranslaterServer &) = delete;

    long tcpPort() const { return m_tcpPort; }
    long sslPort() const { return m_sslPort; }
    QList<Call> calls() const;
    void clearCalls();

private:
    class Servant;

    Ice::CommunicatorPtr m_communicator;
    long m_tcpPort = 0;
    long m_sslPort = 0;
    mutable QMutex m_mutex;
    QList<Call> m_calls;
};
