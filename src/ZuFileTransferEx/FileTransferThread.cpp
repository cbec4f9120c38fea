/*
 * Copies a file between two devices handed in by the caller, keeping a reference to both for as
 * long as the thread object lives.
 */
#include "FileTransferThread.h"

namespace zuft {

FileTransferThread::FileTransferThread(std::shared_ptr<File> file, QSharedPointer<IIODevice> source,
                                       QSharedPointer<IIODevice> destination,
                                       IFileTransListener *listener, long blockSize)
    : FileTransferThreadBase(std::move(file), listener, blockSize), _source(std::move(source)),
      _destination(std::move(destination))
{
}

FileTransferThread::~FileTransferThread()
{
    // The devices go with this object: the thread must be over first.
    EndAndFinish();
}

void FileTransferThread::RunLoop()
{
    runGuarded([this] {
        if (!_source || !_destination)
            return fail("a device is missing");
        Transfer(*_source, *_destination);
    });
}

void FileTransferThread::onException(const QString &text)
{
    // Emitted on the transfer's own thread, so with an automatic connection a receiver in another
    // thread gets it queued.
    emit onError(text);
}

} // namespace zuft
