/*
 * Runs a transfer on its own thread: RunLoop creates the file server client, reports a failure
 * when the local device or the client is absent, and otherwise lets the subclass copy through
 * transferWith. The client is held only for that run.
 */
#include "ThreadData.h"

#include "ZuFileTransfer.h"

namespace zuft {

ThreadData::ThreadData(QSharedPointer<IIODevice> local, std::shared_ptr<File> file,
                       const FileServerAddress &address, IFileTransListener *listener)
    : FileTransferThreadBase(std::move(file), listener, BlockSize), _local(std::move(local)),
      _address(address)
{
}

ThreadData::~ThreadData()
{
    // The local device goes with this object: the thread must be over first.
    EndAndFinish();
}

void ThreadData::RunLoop()
{
    runGuarded([this] {
        if (!_local)
            return fail("the local device is missing");
        const QSharedPointer<IIODevice> client(ZuFileTransfer::CreateClient(
            _address.host.toStdString(), _address.tcpPort, _address.udpPort, _address.sslPort,
            DeliveryTwoway, ClientTimeoutMs));
        if (!client)
            return fail(ZuFileTransfer::message.c_str());
        transferWith(*client);
    });
}

IIODevice &ThreadData::localDevice() const
{
    // RunLoop has tested the pointer before transferWith runs, so subclasses may call this from
    // there.
    return *_local;
}

} // namespace zuft
