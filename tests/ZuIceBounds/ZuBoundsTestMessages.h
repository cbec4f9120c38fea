#pragma once

#include <Ice/Communicator.h>
#include <Ice/OutputStream.h>

#include <QByteArray>

#include <functional>
#include <string>

namespace zuboundstest {

// Messages of Ice's protocol, made by hand for raw connections.
class ZuBoundsTestMessages
{
public:
    // A request (twoway, request id 1) to identity's operation, with the parameters params writes.
    static QByteArray Request(const Ice::CommunicatorPtr &communicator, const std::string &identity,
                              const std::string &operation, Ice::OperationMode mode,
                              const std::function<void(Ice::OutputStream &)> &params);
    // The echo of the server base, with a text of size bytes (an idempotent operation: any other
    // mode is refused).
    static QByteArray Ping(const Ice::CommunicatorPtr &communicator, int size,
                           Ice::OperationMode mode = Ice::Idempotent);
    // A read of length bytes at offset of the file server's big file (a normal operation).
    static QByteArray Read(const Ice::CommunicatorPtr &communicator, qint64 offset, int length,
                           Ice::OperationMode mode = Ice::Normal);
    // A translation of one text of size bytes (an idempotent operation).
    static QByteArray Translate(const Ice::CommunicatorPtr &communicator, int size,
                                Ice::OperationMode mode = Ice::Idempotent);
    // A request whose header claims claim bytes, of which body bytes follow (its own, then filler).
    static QByteArray HalfSent(const Ice::CommunicatorPtr &communicator, int body, int claim);
    // Ice's own ping of identity, as sent with mode (Ice takes it as idempotent only).
    static QByteArray IcePing(const Ice::CommunicatorPtr &communicator, const std::string &identity,
                              Ice::OperationMode mode = Ice::Idempotent);
    // A heartbeat: a header alone.
    static QByteArray Heartbeat();
};

} // namespace zuboundstest
