#include "DiskFileChecksums.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>

#include <vector>

namespace zuft {

bool DiskFileChecksums::Version::operator==(const Version &other) const
{
    return device == other.device && inode == other.inode && size == other.size
           && modifiedSeconds == other.modifiedSeconds
           && modifiedNanoseconds == other.modifiedNanoseconds;
}

DiskFileChecksums::DiskFileChecksums(int maxEntries)
    : _maxEntries(maxEntries)
{
}

void DiskFileChecksums::Retain(const QSet<QString> &paths)
{
    QMutexLocker locker(&_mutex);
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (paths.contains(it.key()))
            ++it;
        else
            it = _entries.erase(it);
    }
}

std::string DiskFileChecksums::Md5(QFile &file, const QString &path)
{
    Version version;
    if (!versionOf(file, &version))
        return hash(file);
    {
        QMutexLocker locker(&_mutex);
        const auto found = _entries.constFind(path);
        if (found != _entries.constEnd() && found->version == version)
            return found->md5;
    }
    // Hashed outside the lock: two first readers of one version may both hash it, which costs
    // time only.
    const std::string md5 = hash(file);
    Version after;
    if (md5.empty() || !versionOf(file, &after) || !(after == version))
        return md5;
    QMutexLocker locker(&_mutex);
    if (_maxEntries > 0 && _entries.size() >= _maxEntries)
        _entries.clear();
    _entries.insert(path, Entry{version, md5});
    return md5;
}

bool DiskFileChecksums::versionOf(QFile &file, Version *version)
{
    struct stat status;
    if (file.handle() < 0 || ::fstat(file.handle(), &status) != 0)
        return false;
    version->device = std::uint64_t(status.st_dev);
    version->inode = std::uint64_t(status.st_ino);
    version->size = std::int64_t(status.st_size);
    version->modifiedSeconds = std::int64_t(status.st_mtim.tv_sec);
    version->modifiedNanoseconds = std::int64_t(status.st_mtim.tv_nsec);
    return true;
}

std::string DiskFileChecksums::hash(QFile &file)
{
    if (!file.seek(0))
        return std::string();
    QCryptographicHash hash(QCryptographicHash::Md5);
    std::vector<char> chunk(1 << 20);
    for (;;) {
        const qint64 got = file.read(chunk.data(), qint64(chunk.size()));
        if (got < 0)
            return std::string();
        if (got == 0)
            break;
        hash.addData(chunk.data(), int(got));
    }
    return hash.result().toHex().toStdString();
}

} // namespace zuft
