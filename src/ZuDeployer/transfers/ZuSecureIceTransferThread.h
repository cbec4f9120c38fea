#pragma once

#include "FileServerAddress.h"
#include "FileTransferThreadBase.h"
#include "zudeployer_global.h"

#include <QSharedPointer>

namespace zudeployer {

// One transfer between a local device and the publisher's Ice file server over IceSSL only: the
// thread's Ice file client is made in the secure two-way mode, so Ice uses nothing but the
// server's ssl endpoint, never its plain tcp or udp one, and the server must show the publisher's
// own certificate: signed by the installation's authority ("certs/cacert.pem" below the working
// directory), with the subject PublisherSubject, and made for the host dialled (one of its
// subject alternative names). The suite's other pairs (its servers', the farm router's) are
// signed by the same authority but never pass. The client offers its own pair,
// "certs/c_rsa1024_*". A connection that fails (no server, a certificate from another authority
// or of another subject or host, ...) is logged with what Ice reported and fails the transfer.
// Blocks of zuft::ThreadData::BlockSize, each call bounded by zuft::ThreadData::ClientTimeoutMs,
// as the engine's own Ice transfers.
class ZUDEPLOYER_EXPORT ZuSecureIceTransferThread : public zuft::FileTransferThreadBase
{
    Q_OBJECT

public:
    // The subject of the publisher's pair, "publisher_*.pem" of scripts/make-certs.sh.
    static constexpr const char *PublisherSubject = "CN=ZuPublisher";

    enum class Direction {
        Download,
        Upload
    };

    ZuSecureIceTransferThread(Direction direction, QSharedPointer<zuft::IIODevice> local,
                              std::shared_ptr<zuft::File> file, const zuft::FileServerAddress &address,
                              zuft::IFileTransListener *listener);
    ~ZuSecureIceTransferThread() override;

    void RunLoop() override;

private:
    const Direction m_direction;
    const QSharedPointer<zuft::IIODevice> m_local;
    const std::shared_ptr<zuft::File> m_file;
    const zuft::FileServerAddress m_address;
};

} // namespace zudeployer
