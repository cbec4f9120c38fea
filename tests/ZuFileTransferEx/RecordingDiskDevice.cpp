/*
 * Logs the offset of each read in a mutex-guarded list shared with the test, then lets the disk
 * device answer.
 */
#include "RecordingDiskDevice.h"

QList<qint64> RecordingDiskDevice::Reads::Offsets() const
{
    QMutexLocker locker(&mutex);
    return offsets;
}

void RecordingDiskDevice::Reads::Clear()
{
    QMutexLocker locker(&mutex);
    offsets.clear();
}

RecordingDiskDevice::RecordingDiskDevice(const QString &root, std::shared_ptr<Reads> reads)
    : zuft::DiskFileDevice(root), _reads(std::move(reads))
{
}

std::shared_ptr<zuft::Buffer> RecordingDiskDevice::Read(std::int64_t offset, std::int64_t length,
                                                        const std::shared_ptr<zuft::File> &file)
{
    {
        // The lock ends with this block, before the disk read, so a slow read does not hold up
        // Offsets or Clear.
        QMutexLocker locker(&_reads->mutex);
        _reads->offsets.append(offset);
    }
    return zuft::DiskFileDevice::Read(offset, length, file);
}
