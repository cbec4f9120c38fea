#pragma once

#include "FileTransferData.h"
#include "ZuIFileTransfer.h"
#include "zudeployer_global.h"

#include <QSharedPointer>

#include <cstdint>
#include <memory>

namespace zuft {
struct File;
class FileExchangeTaskManager;
class IIODevice;
}

namespace zudeployer {

// The base of the transfer kinds. It owns a task manager of the transfer engine, not started
// until a kind's Initialize starts it; a copy gets a new one. The manager is ended (waiting for
// its transfers) before the transfer goes.
class ZUDEPLOYER_EXPORT ZuAFileTransfer : public ZuIFileTransfer, public FileTransferData
{
public:
    ZuAFileTransfer();
    ZuAFileTransfer(const ZuAFileTransfer &other);
    ZuAFileTransfer &operator=(const ZuAFileTransfer &other) = delete;
    ~ZuAFileTransfer() override;

    ZuFieldsObject *ToFieldsObject() const override;
    bool IsRunning() const override;
    void EndTransfer() override;

protected:
    zuft::FileExchangeTaskManager &Manager() const { return *m_manager; }

    // The device on the helper's local folder that maps the server's names to local ones.
    static QSharedPointer<zuft::IIODevice> MakeLocalDevice(const ZuIFileTransferHelper &helper);
    // Queues a download (or an upload of size bytes) of name under the server's name for it,
    // helper's server path + ".xml"; false when a name is refused or the manager is not running.
    bool PushDownload(const QString &name, const ZuIFileTransferHelper &helper) const;
    bool PushUpload(const QString &name, const ZuIFileTransferHelper &helper) const;

    // The record of name as the server knows it.
    static std::shared_ptr<zuft::File> ServerRecord(const QString &name, const ZuIFileTransferHelper &helper,
                                                    std::int64_t size);

private:
    static bool CheckNames(const QString &name, const ZuIFileTransferHelper &helper);

    const std::unique_ptr<zuft::FileExchangeTaskManager> m_manager;
};

} // namespace zudeployer
