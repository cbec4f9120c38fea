#include "DiskFileDevice.h"

#include "BlockPool.h"
#include "DiskFileChecksums.h"
#include "ZuLog.h"
#include "ZuPathCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace zuft {

namespace {

// An open file descriptor, closed with this object.
class Descriptor
{
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor(Descriptor &&other) noexcept : _fd(other._fd) { other._fd = -1; }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(_fd, other._fd);
        return *this;
    }

    int get() const { return _fd; }
    bool valid() const { return _fd >= 0; }
    // Closes now; false when the system reports an error (a write that failed late).
    bool close()
    {
        const int fd = _fd;
        _fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int _fd;
};

Descriptor Open(const QString &path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(name.constData(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return Descriptor(fd);
}

// Size of the file at path; -1 when there is none.
std::int64_t SizeOf(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? std::int64_t(status.st_size)
                                                                     : -1;
}

// Everything in the small file at path; empty when it cannot be read.
QByteArray ReadSmallFile(const QString &path)
{
    const Descriptor file = Open(path, O_RDONLY);
    QByteArray bytes;
    if (!file.valid())
        return bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0 ? bytes : QByteArray();
        bytes.append(chunk, int(got));
    }
}

// Reads length bytes from offset into data, as many as there are; the count read, -1 on error.
std::int64_t ReadAt(int fd, std::uint8_t *data, std::int64_t length, std::int64_t offset)
{
    std::int64_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, data + done, std::size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// Writes all of data; false on any error.
bool WriteAll(int fd, const std::uint8_t *data, std::size_t length)
{
    while (length > 0) {
        const ssize_t put = ::write(fd, data, length);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        length -= std::size_t(put);
    }
    return true;
}

// The verify text as the device stores it: its bytes up to the first zero byte.
QByteArray VerifyBytes(const std::string &verify)
{
    return QByteArray(verify.c_str());
}

QString NameOf(const std::string &relative)
{
    return QString::fromStdString(relative);
}

} // namespace

DiskFileDevice::DiskFileDevice(const QString &root)
    : _root(root), _checksums(std::make_unique<DiskFileChecksums>()),
      _pool(std::make_unique<BlockPool>())
{
}

DiskFileDevice::~DiskFileDevice() = default;

bool DiskFileDevice::BeginWrite(const std::shared_ptr<File> &file)
{
    if (!ZuPathCheck::IsSafeFile(*file))
        return false;
    const QString path = NameOf(file->path);
    ZuLockListLocker writeLock(_writeLocks, path, false);
    const QString verifyFile = verifyFileOf(*file);
    QFile::remove(verifyFile);
    QFile::remove(GetTempFile(path));
    s_MakeFilePath(verifyFile);
    QFile verify(verifyFile);
    const QByteArray text = VerifyBytes(file->verify);
    return verify.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && verify.write(text) == text.size() && verify.flush();
}

bool DiskFileDevice::RemoveWrite(const std::shared_ptr<File> &file)
{
    if (!ZuPathCheck::IsSafeFile(*file))
        return false;
    const QString path = NameOf(file->path);
    ZuLockListLocker writeLock(_writeLocks, path, false);
    QFile::remove(verifyFileOf(*file));
    QFile::remove(GetTempFile(path));
    return true;
}

Result DiskFileDevice::Write(const std::shared_ptr<Package> &package)
{
    const File &file = package->file;
    if (!ZuPathCheck::IsSafeFile(file))
        return ResultFail;
    const QString path = NameOf(file.path);
    ZuLockListLocker writeLock(_writeLocks, path, false);

    if (ReadSmallFile(verifyFileOf(file)) != VerifyBytes(file.verify))
        return ResultFail;

    const QString temp = GetTempFile(path);
    const std::int64_t stored = std::max<std::int64_t>(0, SizeOf(temp));
    if (package->offset != stored)
        return ResultOffsetMismatch;
    const std::int64_t end = package->offset + std::int64_t(package->data.size());
    // A block that runs past a known size could never complete the file.
    if (file.size > 0 && end > file.size)
        return ResultFail;
    const bool completes = end == file.size;
    if (!appendBlock(temp, stored, package->data))
        return completes ? ResultFail : ResultOffsetMismatch;
    if (completes && !complete(path, file))
        return ResultFail;
    return ResultOk;
}

bool DiskFileDevice::IsBeginWrite(const std::shared_ptr<File> &file)
{
    return ZuPathCheck::IsSafeFile(*file) && QFileInfo::exists(verifyFileOf(*file));
}

std::int64_t DiskFileDevice::GetWritedSize(const std::shared_ptr<File> &file)
{
    return ZuPathCheck::IsSafeFile(*file) ? writedSizeOf(NameOf(file->path)) : 0;
}

std::shared_ptr<Buffer> DiskFileDevice::Read(std::int64_t offset, std::int64_t length,
                                             const std::shared_ptr<File> &file)
{
    if (offset < 0 || !ZuPathCheck::IsSafeFile(*file))
        return missing(offset);
    const QString path = NameOf(file->path);
    std::optional<ZuLockListLocker> reader;
    for (;;) {
        {
            QMutexLocker gate(&_readerGate);
            if (!_completionLocks.Contains(path)) {
                reader.emplace(_readers, path, true);
                break;
            }
        }
        // The target is being replaced: wait outside the gate, so reads and completions of
        // other paths go on meanwhile.
        _completionLocks.Wait(path);
    }

    const QString diskPath = GetFileDiskPath(path);
    const Descriptor source = Open(diskPath, O_RDONLY);
    struct stat status;
    // A folder is no file to read.
    if (!source.valid() || ::fstat(source.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return missing(offset);
    const std::int64_t total = std::int64_t(status.st_size);
#if defined(ZU_UPDATER_BUILD)
    // The updater's build serves no empty files: size 0 reads like a missing file.
    if (total == 0)
        return missing(offset);
#endif
    const std::int64_t rest = std::max<std::int64_t>(0, total - offset);
    const std::int64_t wanted = length < 0 ? rest : std::min(length, rest);
    std::vector<std::uint8_t> data = _pool->Take();
    data.resize(static_cast<std::size_t>(wanted));
    if (wanted > 0) {
        const std::int64_t got = ReadAt(source.get(), data.data(), wanted, offset);
        data.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, got)));
        // A full block not at the end: the next ones are likely asked for soon. The system
        // reads them in while the caller writes this one.
        if (got == wanted && length > 0 && offset + got < total)
            ::posix_fadvise(source.get(), offset + got, ReadAheadBlocks * length,
                            POSIX_FADV_WILLNEED);
    }
    std::string text = _checksums->Md5(source.get(), status, diskPath);
    return std::make_shared<Buffer>(ResultOk, total, offset, std::move(text), std::move(data));
}

void DiskFileDevice::Recycle(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost)
{
    _pool->Give(std::move(bytes), keepAtMost);
}

QString DiskFileDevice::GetFileDiskPath(const QString &relative) const
{
    MakeSureDir();
    return _root + QLatin1Char('/') + relative;
}

QString DiskFileDevice::GetTempFile(const QString &path) const
{
    return GetFileDiskPath(path + QStringLiteral(".zuupload"));
}

QString DiskFileDevice::GetVerifyFile(const QString &key, const QString &path) const
{
    return GetFileDiskPath((key.isEmpty() ? path : key) + QStringLiteral(".zuuploadver"));
}

bool DiskFileDevice::s_MakeFilePath(const QString &filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    return QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

void DiskFileDevice::MakeSureDir() const
{
    if (!QFileInfo::exists(_root))
        QDir().mkpath(_root);
}

std::int64_t DiskFileDevice::writedSizeOf(const QString &path) const
{
    return std::max<std::int64_t>(0, SizeOf(GetTempFile(path)));
}

std::shared_ptr<Buffer> DiskFileDevice::missing(std::int64_t offset)
{
    return std::make_shared<Buffer>(ResultFail, 0, offset, std::string(),
                                    std::vector<std::uint8_t>());
}

QString DiskFileDevice::verifyFileOf(const File &file) const
{
    return GetVerifyFile(NameOf(file.key), NameOf(file.path));
}

bool DiskFileDevice::appendBlock(const QString &temp, std::int64_t stored,
                                 const std::vector<std::uint8_t> &data)
{
    const int flags = O_WRONLY | O_APPEND | O_CREAT;
    Descriptor out = Open(temp, flags);
    // The folder is made only when it is missing, not for every block.
    if (!out.valid() && errno == ENOENT && s_MakeFilePath(temp))
        out = Open(temp, flags);
    if (!out.valid()) {
        const int error = errno;
        ZU_LOG(zulog::KindError, "cannot open %s: %s", qUtf8Printable(temp), std::strerror(error));
        return false;
    }
    const bool written = WriteAll(out.get(), data.data(), data.size()) && out.close();
    if (written)
        return true;
    const int error = errno;
    ZU_LOG(zulog::KindError, "short write to %s: %s", qUtf8Printable(temp), std::strerror(error));
    QFile::resize(temp, stored);
    return false;
}

bool DiskFileDevice::complete(const QString &path, const File &file)
{
    const QString temp = GetTempFile(path);
    const QString target = GetFileDiskPath(path);
    // The write lock of the path is held, so the completion lock is free; the gate covers only
    // taking it, never a wait.
    for (;;) {
        {
            QMutexLocker gate(&_readerGate);
            if (_completionLocks.TryLock(path))
                break;
        }
        _completionLocks.Wait(path);
    }
    const auto completion = qScopeGuard([this, &path] { _completionLocks.UnLock(path); });
    _readers.WaitAll(path);
    // rename() replaces the target in one step; QFile::rename would refuse an existing one.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData())
        != 0) {
        const int error = errno;
        ZU_LOG(zulog::KindError, "cannot put %s in place: %s", qUtf8Printable(target),
               std::strerror(error));
        return false;
    }
    QFile::remove(verifyFileOf(file));
    return true;
}

} // namespace zuft
