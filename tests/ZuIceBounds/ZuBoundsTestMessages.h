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
    // The echo of the server base, with a text of size bytes.
    static QByteArray Ping(const Ice::CommunicatorPtr &communicator, int size);
    // A read of length bytes at offset of the file server's big file.
    static QByteArray Read(const Ice::CommunicatorPtr &communicator, qint64 offset, int length);
    // A translation of one text of size bytes.
    static QByteArray Translate(const Ice::CommunicatorPtr &communicator, int size);
    // A request whose header claims claim bytes, of which body bytes follow (its own, then filler).
    static QByteArray HalfSent(const Ice::CommunicatorPtr &communicator, int body, int claim);
    // A heartbeat: a header alone.
    static QByteArray Heartbeat();
};

} // namespace zuboundstest
