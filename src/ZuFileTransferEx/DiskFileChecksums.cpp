/*
 * Hashes whole files with MD5 and remembers each text by path, next to the stat fields that tell
 * one state of the file from another. Both Md5 calls end in the one that takes a descriptor, which
 * looks in the table first, else reads the file and stores the result. The mutex guards the table
 * but not the reading, so a long hash of one file does not hold up lookups of others.
 */
#include "DiskFileChecksums.h"

#include <QByteArray>
#include <QFile>

#include <openssl/evp.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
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
    struct stat status;
    // QFile::handle() is -1 for a file that is not open, so such a file gets the empty text
    // without an fstat.
    if (file.handle() < 0 || ::fstat(file.handle(), &status) != 0)
        return std::string();
    return Md5(file.handle(), status, path);
}

std::string DiskFileChecksums::Md5(int descriptor, const struct stat &status, const QString &path)
{
    const Version version = versionOf(status);
    {
        QMutexLocker locker(&_mutex);
        const auto found = _entries.constFind(path);
        if (found != _entries.constEnd() && found->version == version)
            return found->md5;
    }
    // Hashed outside the lock: two first readers of one version may both hash it, which costs
    // time only.
    const std::string md5 = hash(descriptor);
    // A file that changed while it was read may give a digest of mixed content. The caller still
    // gets that text, but it is not stored, so the next call hashes again.
    struct stat after;
    if (md5.empty() || ::fstat(descriptor, &after) != 0 || !(versionOf(after) == version))
        return md5;
    QMutexLocker locker(&_mutex);
    // With the limit at 256, a store that finds 256 entries empties the table and leaves just the
    // new one, even when path was already among them.
    if (_maxEntries > 0 && _entries.size() >= _maxEntries)
        _entries.clear();
    _entries.insert(path, Entry{version, md5});
    return md5;
}

DiskFileChecksums::Version DiskFileChecksums::versionOf(const struct stat &status)
{
    Version version;
    version.device = std::uint64_t(status.st_dev);
    version.inode = std::uint64_t(status.st_ino);
    version.size = std::int64_t(status.st_size);
    version.modifiedSeconds = std::int64_t(status.st_mtim.tv_sec);
    version.modifiedNanoseconds = std::int64_t(status.st_mtim.tv_nsec);
    return version;
}

std::string DiskFileChecksums::hash(int descriptor)
{
    // OpenSSL's MD5 is the fastest at hand; the digest is the same as any other's.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        return std::string();
    std::vector<char> chunk(1 << 20);
    for (off_t at = 0;;) {
        // Each read names its own offset, which leaves the descriptor's position alone. An
        // interrupted read is repeated at the same offset, and a read of 0 bytes is the end of the
        // file.
        const ssize_t got = ::pread(descriptor, chunk.data(), chunk.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::string();
        if (got == 0)
            break;
        if (EVP_DigestUpdate(context.get(), chunk.data(), std::size_t(got)) != 1)
            return std::string();
        at += got;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return std::string();
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex().toStdString();
}

} // namespace zuft
