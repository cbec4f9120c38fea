/*
 * Keeps transferred files under a root folder, taking uploads and serving downloads block by
 * block. BeginWrite drops an old partial file and stores the verify string; Write then appends
 * packages to the partial file and renames it to its final name once the full size is reached. A
 * mutex lets one call at a time work on a device's files, and a shared probe records the calls and
 * the destruction.
 */
#include "TestDiskDevice.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QThread>

// Counts one call for as long as it runs.
class TestDiskDevice::Call
{
public:
    explicit Call(TestDiskDevice::Probe &probe) : _probe(probe)
    {
        ++_probe.calls;
        ++_probe.inFlight;
    }
    ~Call() { --_probe.inFlight; }

private:
    TestDiskDevice::Probe &_probe;
};

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

} // namespace

TestDiskDevice::TestDiskDevice(const QString &root, std::shared_ptr<Probe> probe)
    : _root(root), _probe(std::move(probe))
{
}

TestDiskDevice::~TestDiskDevice()
{
    // The probe is shared, so a holder can still read these marks after the device is gone.
    if (_probe->inFlight > 0)
        _probe->destroyedInCall = true;
    ++_probe->destroyed;
}

bool TestDiskDevice::BeginWrite(const std::shared_ptr<zuft::File> &file)
{
    // Made before the lock, so a call still waiting for the mutex already counts as in flight.
    Call call(*_probe);
    QMutexLocker lock(&_mutex);
    QFile::remove(diskPath(file->path) + ".zuupload");
    return WriteAll(verifyFile(*file), QByteArray::fromStdString(file->verify),
                    QIODevice::WriteOnly | QIODevice::Truncate);
}

bool TestDiskDevice::RemoveWrite(const std::shared_ptr<zuft::File> &file)
{
    Call call(*_probe);
    QMutexLocker lock(&_mutex);
    QFile::remove(diskPath(file->path) + ".zuupload");
    QFile::remove(verifyFile(*file));
    return true;
}

zuft::Result TestDiskDevice::Write(const std::shared_ptr<zuft::Package> &package)
{
    Call call(*_probe);
    QMutexLocker lock(&_mutex);
    const zuft::File &file = package->file;
    // A missing verify file reads as empty, so a package with a verify string fails until that
    // string is on disk.
    if (ReadAll(verifyFile(file)).toStdString() != file.verify)
        return zuft::ResultFail;
    const QString target = diskPath(file.path);
    const QString partial = target + ".zuupload";
    // A missing partial file has size 0, so the first package must start at 0. With 4 bytes stored
    // only offset 4 is accepted; a repeat of offset 0 is a mismatch and appends nothing.
    if (QFileInfo(partial).size() != package->offset)
        return zuft::ResultOffsetMismatch;
    const QByteArray data(reinterpret_cast<const char *>(package->data.data()),
                          int(package->data.size()));
    if (!WriteAll(partial, data, QIODevice::Append))
        return zuft::ResultFail;
    if (package->offset + std::int64_t(package->data.size()) == file.size) {
        // With a file size of 10, offset 4 plus 6 bytes gets here. QFile::rename does not
        // overwrite, so an older target has to go first.
        QFile::remove(target);
        if (!QFile::rename(partial, target))
            return zuft::ResultFail;
        QFile::remove(verifyFile(file));
    }
    return zuft::ResultOk;
}

bool TestDiskDevice::IsBeginWrite(const std::shared_ptr<zuft::File> &file)
{
    Call call(*_probe);
    QMutexLocker lock(&_mutex);
    return QFileInfo::exists(verifyFile(*file));
}

std::int64_t TestDiskDevice::GetWritedSize(const std::shared_ptr<zuft::File> &file)
{
    Call call(*_probe);
    QMutexLocker lock(&_mutex);
    return QFileInfo(diskPath(file->path) + ".zuupload").size();
}

std::shared_ptr<zuft::Buffer> TestDiskDevice::Read(std::int64_t offset, std::int64_t length,
                                                   const std::shared_ptr<zuft::File> &file)
{
    Call call(*_probe);
    // Sleeps before taking the lock, so delayed reads can overlap.
    if (_probe->readDelayMs > 0)
        QThread::msleep(_probe->readDelayMs);
    QMutexLocker lock(&_mutex);
    QFile source(diskPath(file->path));
    if (!source.open(QIODevice::ReadOnly))
        return std::make_shared<zuft::Buffer>(zuft::ResultFail, 0, offset, std::string(),
                                              std::vector<std::uint8_t>());
    const QByteArray all = source.readAll();
    // The block is cut at the end of the file: offset 8 and length 4 in 10 bytes give 2 bytes.
    // Size and MD5 are still those of the whole file.
    const QByteArray block = all.mid(int(offset), int(length));
    return std::make_shared<zuft::Buffer>(
        zuft::ResultOk, all.size(), offset,
        QCryptographicHash::hash(all, QCryptographicHash::Md5).toHex().toStdString(),
        std::vector<std::uint8_t>(block.begin(), block.end()));
}

QString TestDiskDevice::diskPath(const std::string &name) const
{
    return _root.path() + '/' + QString::fromStdString(name);
}

QString TestDiskDevice::verifyFile(const zuft::File &file) const
{
    return diskPath(file.key.empty() ? file.path : file.key) + ".zuuploadver";
}
