/*
 * Builds Ice protocol messages as plain bytes, for tests that write them to a socket without an
 * Ice proxy. Request lays out the header and the request body, and the named calls give it an
 * identity, an operation and a writer for the parameters. The size in the header is patched in
 * last, and HalfSent uses that same step to make it untrue.
 */
#include "ZuBoundsTestMessages.h"

#include <Ice/Ice.h>
#include <zubs.h>
#include <zuft.h>

#include <QtEndian>

#include <vector>

namespace zuboundstest {

namespace {

// The size is at bytes 10 to 13, in little-endian order: 14 becomes 0E 00 00 00. The message must
// already have its 14 header bytes.
void SetSize(QByteArray *message, qint32 size)
{
    const qint32 little = qToLittleEndian(size);
    message->replace(10, 4, reinterpret_cast<const char *>(&little), 4);
}

} // namespace

QByteArray ZuBoundsTestMessages::Request(const Ice::CommunicatorPtr &communicator, const std::string &identity,
                                         const std::string &operation, Ice::OperationMode mode,
                                         const std::function<void(Ice::OutputStream &)> &params)
{
    Ice::OutputStream out(communicator);
    // Magic, protocol 1.0, encoding 1.0, a request, no compression.
    const Ice::Byte header[] = {'I', 'c', 'e', 'P', 1, 0, 1, 0, 0, 0};
    out.writeBlob(header, sizeof header);
    // Holds the place of the size, which is known only after the body is written.
    out.write(Ice::Int(0));
    // The request id; 0 would mean a oneway call, to which no reply comes.
    out.write(Ice::Int(1));
    out.write(Ice::stringToIdentity(identity));
    // An empty facet path stands for the default facet.
    out.write(std::vector<std::string>());
    out.write(operation, false);
    out.write(static_cast<Ice::Byte>(mode));
    // No entries in the request context.
    out.writeSize(0);
    out.startEncapsulation();
    params(out);
    out.endEncapsulation();
    std::vector<Ice::Byte> bytes;
    out.finished(bytes);
    QByteArray message(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
    SetSize(&message, qint32(message.size()));
    return message;
}

QByteArray ZuBoundsTestMessages::IcePing(const Ice::CommunicatorPtr &communicator, const std::string &identity,
                                         Ice::OperationMode mode)
{
    return Request(communicator, identity, "ice_ping", mode, [](Ice::OutputStream &) {});
}

QByteArray ZuBoundsTestMessages::Ping(const Ice::CommunicatorPtr &communicator, int size, Ice::OperationMode mode)
{
    return Request(communicator, "zupingpang", "ping", mode,
                   [size](Ice::OutputStream &out) { out.write(std::string(std::size_t(size), 'p')); });
}

QByteArray ZuBoundsTestMessages::Read(const Ice::CommunicatorPtr &communicator, qint64 offset, int length,
                                      Ice::OperationMode mode)
{
    return Request(communicator, "ZuFileReader", "read", mode, [offset, length](Ice::OutputStream &out) {
        out.write(Ice::Long(offset));
        out.write(Ice::Long(length));
        out.write(zuft::zFilePtr(new zuft::zFile("", "big.bin", 0, "")));
        // Class instances are written after the parameters that refer to them; without this call
        // the file object itself would be left out.
        out.writePendingValues();
    });
}

QByteArray ZuBoundsTestMessages::Translate(const Ice::CommunicatorPtr &communicator, int size, Ice::OperationMode mode)
{
    return Request(communicator, "theTranslater", "transWord", mode, [size](Ice::OutputStream &out) {
        const zubs::zTransWordSeq words{new zubs::zTransWord(std::string(std::size_t(size), 't'))};
        out.write(words);
        out.writePendingValues();
    });
}

QByteArray ZuBoundsTestMessages::HalfSent(const Ice::CommunicatorPtr &communicator, int body, int claim)
{
    QByteArray message = Ping(communicator, 64);
    SetSize(&message, qint32(claim));
    // Pads a ping that is too short and cuts one that is too long: a body of 10 gives 24 bytes in
    // all, while the header still claims the full size.
    message.append(QByteArray(qMax(0, 14 + body - message.size()), 'h'));
    return message.left(14 + body);
}

QByteArray ZuBoundsTestMessages::Heartbeat()
{
    // Magic, protocol and encoding 1.0, a validate-connection message, no compression, 14 bytes.
    QByteArray header("IceP\x01\x00\x01\x00\x03\x00", 10);
    // Room for the size, which SetSize overwrites in place.
    header.append(QByteArray(4, '\0'));
    SetSize(&header, 14);
    return header;
}

} // namespace zuboundstest
