/*
 * Copies one file between the local device and an Ice client that is created inside the thread for
 * this run alone. The direction only decides which of the two is the source and which the target.
 * A missing device or client ends the run through fail, while an Ice error during the copy is
 * logged and thrown on to runGuarded.
 */
#include "ZuSecureIceTransferThread.h"

#include "File.h"
#include "ThreadData.h"
#include "ZuFTException.h"
#include "ZuFileTransfer.h"
#include "ZuLog.h"

namespace zudeployer {

// The base is initialised before the members, so it receives file before the move into m_file
// empties the parameter.
ZuSecureIceTransferThread::ZuSecureIceTransferThread(Direction direction, QSharedPointer<zuft::IIODevice> local,
                                                     std::shared_ptr<zuft::File> file,
                                                     const zuft::FileServerAddress &address,
                                                     zuft::IFileTransListener *listener)
    : FileTransferThreadBase(file, listener, zuft::ThreadData::BlockSize)
    , m_direction(direction)
    , m_local(std::move(local))
    , m_file(std::move(file))
    , m_address(address)
{
}

// Leaving this to the base destructor would be too late, since m_local is already destroyed when
// that runs.
ZuSecureIceTransferThread::~ZuSecureIceTransferThread()
{
    // The local device goes with this object: the thread must be over first.
    EndAndFinish();
}

void ZuSecureIceTransferThread::RunLoop()
{
    runGuarded([this] {
        // Tested before the client is made, so no client is created for a transfer that cannot
        // run.
        if (!m_local)
            return fail("the local device is missing");
        // Declared outside the try block so that the handler below can still read the client's
        // log.
        const QSharedPointer<zuft::IFileClient> client(zuft::ZuFileTransfer::CreateClient(
            m_address.host.toStdString(), m_address.tcpPort, m_address.udpPort, m_address.sslPort,
            zuft::DeliveryTwowaySecure, zuft::ThreadData::ClientTimeoutMs, PublisherSubject));
        if (!client) {
            ZU_LOG(zulog::KindError, "no IceSSL client for the file server %s: %s", qUtf8Printable(m_address.host),
                   zuft::ZuFileTransfer::message.c_str());
            return fail("no IceSSL client");
        }
        try {
            if (m_direction == Direction::Download)
                Transfer(*client, *m_local);
            else
                Transfer(*m_local, *client);
        } catch (const zuft::ZuFTException &) {
            // What Ice reported (a certificate refused, no server, ...), on one line.
            const QString reason = QString::fromStdString(client->getLog()).simplified();
            ZU_LOG(zulog::KindError,
                   "the IceSSL transfer of %s with the file server %s (ssl port %ld) failed (it must show the "
                   "publisher's certificate, %s, made for %s): %s",
                   m_file->path.c_str(), qUtf8Printable(m_address.host), long(m_address.sslPort), PublisherSubject,
                   qUtf8Printable(m_address.host), qUtf8Printable(reason));
            // Rethrown so that the failure leaves the lambda and reaches runGuarded; swallowing it
            // would let the run end as if the copy had succeeded.
            throw;
        }
    });
}

} // namespace zudeployer
