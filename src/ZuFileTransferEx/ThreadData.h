#pragma once

#include "FileServerAddress.h"
#include "FileTransferThreadBase.h"
#include "zufiletransferex_global.h"

#include <QSharedPointer>

namespace zuft {

// A transfer between a local device and an Ice file server: the thread makes its own Ice file
// client (two-way, each call bounded by ClientTimeoutMs) and copies blocks of 102400 bytes. No
// client (IceSSL files missing, ...): a failure report.
class ZUFILETRANSFEREX_EXPORT ThreadData : public FileTransferThreadBase
{
    Q_OBJECT

public:
    static constexpr long BlockSize = 0x19000;
    static constexpr int ClientTimeoutMs = 5000;

    ThreadData(QSharedPointer<IIODevice> local, std::shared_ptr<File> file,
               const FileServerAddress &address, IFileTransListener *listener);
    ~ThreadData() override;

    void RunLoop() override;

protected:
    // Copies between the local device and the connected client.
    virtual void transferWith(IIODevice &client) = 0;

    IIODevice &localDevice() const;

private:
    QSharedPointer<IIODevice> _local;
    const FileServerAddress _address;
};

} // namespace zuft
