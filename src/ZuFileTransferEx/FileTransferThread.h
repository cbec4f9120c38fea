#pragma once

#include "FileTransferThreadBase.h"
#include "zufiletransferex_global.h"

#include <QSharedPointer>
#include <QString>

namespace zuft {

// A transfer between two given devices, such as an HttpFileDevice and a DiskFileDevice. Start it
// with start(); it deletes itself when finished (from the event loop of the thread that made it),
// with its listener; wait for finished() or on GetRunMutex(), never touch it afterwards.
class ZUFILETRANSFEREX_EXPORT FileTransferThread : public FileTransferThreadBase
{
    Q_OBJECT

public:
    FileTransferThread(std::shared_ptr<File> file, QSharedPointer<IIODevice> source,
                       QSharedPointer<IIODevice> destination, IFileTransListener *listener,
                       long blockSize);
    ~FileTransferThread() override;

    void RunLoop() override;

signals:
    // An exception of the ZuException family ended the copy: its text (empty for
    // ZuHttpIOException), emitted before the failure report.
    void onError(QString e);

protected:
    void onException(const QString &text) override;

private:
    QSharedPointer<IIODevice> _source;
    QSharedPointer<IIODevice> _destination;
};

} // namespace zuft
