#pragma once

#include "DiskFileDevice.h"

#include <QList>
#include <QMutex>

#include <memory>

// A disk device that records the offset of every read, so a test sees where a transfer asked
// from (also when an Ice file server owns the device).
class RecordingDiskDevice : public zuft::DiskFileDevice
{
public:
    class Reads
    {
    public:
        QList<qint64> Offsets() const;
        void Clear();

    private:
        friend class RecordingDiskDevice;
        mutable QMutex mutex;
        QList<qint64> offsets;
    };

    RecordingDiskDevice(const QString &root, std::shared_ptr<Reads> reads);

    std::shared_ptr<zuft::Buffer> Read(std::int64_t offset, std::int64_t length,
                                       const std::shared_ptr<zuft::File> &file) override;

private:
    const std::shared_ptr<Reads> _reads;
};
