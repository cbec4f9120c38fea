#pragma once

#include "IIODevice.h"

#include <QDir>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

// A plain device over a folder for the service tests: files at root/path, partial data in
// path + ".zuupload", the verify text in (key or path) + ".zuuploadver". It trusts every name it
// is given, so the tests can show that the server's servants alone keep a peer inside the root.
class TestDiskDevice : public zuft::IIODevice
{
public:
    // What the tests observe of a device the server owns.
    struct Probe
    {
        std::atomic<int> calls{0};
        std::atomic<int> destroyed{0};
        std::atomic<int> inFlight{0};
        // Set when the device was destroyed while a call was still running in it.
        std::atomic<bool> destroyedInCall{false};
        // Each Read first sleeps this long.
        std::atomic<int> readDelayMs{0};
    };

    TestDiskDevice(const QString &root, std::shared_ptr<Probe> probe);
    ~TestDiskDevice() override;

    bool BeginWrite(const std::shared_ptr<zuft::File> &file) override;
    bool RemoveWrite(const std::shared_ptr<zuft::File> &file) override;
    zuft::Result Write(const std::shared_ptr<zuft::Package> &package) override;
    bool IsBeginWrite(const std::shared_ptr<zuft::File> &file) override;
    std::int64_t GetWritedSize(const std::shared_ptr<zuft::File> &file) override;
    std::shared_ptr<zuft::Buffer> Read(std::int64_t offset, std::int64_t length,
                                       const std::shared_ptr<zuft::File> &file) override;

private:
    class Call;
    QString diskPath(const std::string &name) const;
    QString verifyFile(const zuft::File &file) const;

    const QDir _root;
    const std::shared_ptr<Probe> _probe;
    QMutex _mutex;
};
