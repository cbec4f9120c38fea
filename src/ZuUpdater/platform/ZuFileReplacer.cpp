/*
 * Copies a source file over an installed one by filling a temporary file beside the target and
 * renaming it into place. Each check or system call that fails puts its reason in the caller's
 * string and returns false, and once the temporary file exists a failure also deletes it. The
 * reason is taken before that deletion, because unlink may change errno. A small owner object
 * closes the descriptor on every way out.
 */
#include "ZuFileReplacer.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char *const ZuFileReplacer::TemporarySuffix = ".zuupdating";

namespace {

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int Get() const { return m_fd; }
    // Closes now; false when the close reports a failure (a delayed write error).
    bool Close()
    {
        // The descriptor is given up before the close, so the destructor cannot close the same
        // number again after another open has received it.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

QString SystemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool LooksLikeProgram(const QByteArray &head)
{
    // The literal is split because \x takes every hex digit that follows, and the E of ELF would
    // be one.
    return head.startsWith("\x7f" "ELF") || head.startsWith("#!");
}

bool WriteAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        // write may take fewer bytes than asked: if it takes 4096 of 1048576, the loop goes on
        // with the remaining 1044480.
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

void SyncFolder(const QByteArray &folder)
{
    // Best effort: the rename is already done, so a failure here is not reported.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool ZuFileReplacer::Replace(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    const QByteArray targetPath = QFile::encodeName(target);
    const QByteArray temporaryPath = targetPath + TemporarySuffix;

    mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    struct stat installed;
    if (::stat(targetPath.constData(), &installed) == 0) {
        if (S_ISDIR(installed.st_mode)) {
            *error = QStringLiteral("the target is a folder");
            return false;
        }
        mode = installed.st_mode & 07777;
    } else if (LooksLikeProgram(in.peek(4))) {
        // Read bits shifted right by two are the execute bits: 0644 holds the read bits 0444,
        // these give 0111, and the mode becomes 0755.
        mode |= (mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2;
    }

    if (::unlink(temporaryPath.constData()) != 0 && errno != ENOENT) {
        *error = SystemError("cannot remove the temporary file");
        return false;
    }
    // Until fchmod sets the final mode, only the owner can open the unfinished file.
    FileDescriptor out(::open(temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR));
    if (out.Get() < 0) {
        *error = SystemError("cannot create the temporary file");
        return false;
    }
    bool ok = true;
    while (ok) {
        // An empty block means the end of the file or a read error; in.error() tells them apart
        // after the loop.
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty())
            break;
        ok = WriteAll(out.Get(), block.constData(), block.size());
    }
    if (!ok || in.error() != QFileDevice::NoError) {
        *error = ok ? in.errorString() : SystemError("cannot write the temporary file");
        ::unlink(temporaryPath.constData());
        return false;
    }
    // The mode comes after the last write, since writing may clear set-user-ID bits, and before
    // fsync, so content and mode are both flushed when the rename makes them visible.
    if (::fchmod(out.Get(), mode) != 0 || ::fsync(out.Get()) != 0 || !out.Close()) {
        *error = SystemError("cannot finish the temporary file");
        ::unlink(temporaryPath.constData());
        return false;
    }
    if (::rename(temporaryPath.constData(), targetPath.constData()) != 0) {
        *error = SystemError("cannot put the new file in place");
        ::unlink(temporaryPath.constData());
        return false;
    }
    SyncFolder(QFile::encodeName(QFileInfo(target).absolutePath()));
    return true;
}
