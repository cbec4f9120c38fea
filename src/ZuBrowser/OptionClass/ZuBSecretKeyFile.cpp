#include "ZuBSecretKeyFile.h"

#include "ZuLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file descriptor closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

ZuBSecretKeyFile::ZuBSecretKeyFile(const QString &path)
    : m_path(QFileInfo(path).absoluteFilePath())
{
}

ZuBSecretKeyState ZuBSecretKeyFile::read(QByteArray *key) const
{
    key->clear();
    const QByteArray name = QFile::encodeName(m_path);
    const Descriptor file(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        const int error = errno;
        // No file there, or no folder on its way (a file stands in its place): no key file.
        if (error == ENOENT || error == ENOTDIR) {
            // A link whose file is not there (a disk not mounted, say) is no missing key file.
            struct stat link;
            if (::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode))
                return ZuBSecretKeyState::dangling(m_path, QFileInfo(m_path).symLinkTarget());
            return ZuBSecretKeyState(ZuBSecretKeyState::Missing, m_path);
        }
        if (error == EACCES || error == EPERM) {
            const QString folder = deniedFolder();
            return ZuBSecretKeyState::unreadable(m_path, error, folder.isEmpty() ? m_path : folder);
        }
        return ZuBSecretKeyState::unreadable(m_path, error, QString());
    }
    struct stat info;
    if (::fstat(file.get(), &info) != 0)
        return ZuBSecretKeyState::unreadable(m_path, errno, QString());
    if (!S_ISREG(info.st_mode))
        return ZuBSecretKeyState(ZuBSecretKeyState::Damaged, m_path);

    // One byte more than a key tells a longer file from a key.
    QByteArray bytes(KeySize + 1, '\0');
    int total = 0;
    while (total < bytes.size()) {
        const ssize_t count = ::read(file.get(), bytes.data() + total, size_t(bytes.size() - total));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const int error = errno;
            OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
            return ZuBSecretKeyState::unreadable(m_path, error, QString());
        }
        if (count == 0)
            break;
        total += int(count);
    }
    if (total != KeySize) {
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
        return ZuBSecretKeyState(ZuBSecretKeyState::Damaged, m_path);
    }
    *key = bytes.left(KeySize);
    OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    return ZuBSecretKeyState(ZuBSecretKeyState::Usable, m_path);
}

ZuBSecretKeyState ZuBSecretKeyFile::create(QByteArray *key) const
{
    key->clear();
    const QString folder = QFileInfo(m_path).absolutePath();
    auto refused = [this](int error, const QString &where) {
        return ZuBSecretKeyState::unwritable(m_path, error, where);
    };
    QString where;
    if (const int error = makeFolder(folder, &where))
        return refused(error, where);

    // The key is written whole into a file of its own (mkostemp: mode 0600), which becomes the
    // key file only where there is none: a key file another program made meanwhile is kept, and
    // nothing is written through a link in its place.
    QByteArray temporary = QFile::encodeName(m_path) + ".XXXXXX";
    const Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0)
        return refused(errno, folder);
    // Removed when it goes, unless it became the key file.
    struct Remover
    {
        const QByteArray &name;
        bool armed = true;
        ~Remover()
        {
            if (armed)
                ::unlink(name.constData());
        }
    } remover{temporary};

    QByteArray fresh(KeySize, '\0');
    int error = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char *>(fresh.data()), KeySize) != 1) {
        // The random source failed: no key is made from what it gave.
        error = EIO;
    } else {
        int total = 0;
        while (total < KeySize && error == 0) {
            const ssize_t count = ::write(file.get(), fresh.constData() + total, size_t(KeySize - total));
            if (count < 0 && errno != EINTR)
                error = errno;
            else if (count > 0)
                total += int(count);
        }
        if (error == 0 && ::fsync(file.get()) != 0)
            error = errno;
    }
    OPENSSL_cleanse(fresh.data(), size_t(fresh.size()));
    if (error != 0)
        return refused(error, folder);

    const QByteArray target = QFile::encodeName(m_path);
    int placed = ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (placed != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system that cannot rename without replacing: a second name, then the first goes.
        placed = ::link(temporary.constData(), target.constData());
    } else if (placed == 0) {
        remover.armed = false;
    }
    if (placed != 0 && errno != EEXIST)
        return refused(errno, folder);
    if (placed == 0)
        ZU_LOG(zulog::KindInfo, "a new key was made in %s", m_path.toUtf8().constData());
    // Whatever became of it: the key file that is there now, made here or by another program.
    return read(key);
}

bool ZuBSecretKeyFile::keepAside(QString *keptAs, int *error) const
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_path + QStringLiteral(".unusable-") + stamp;
    for (int i = 2; QFileInfo::exists(target); ++i)
        target = m_path + QStringLiteral(".unusable-%1-%2").arg(stamp).arg(i);
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0) {
        const int failure = errno;
        ZU_LOG(zulog::KindError, "the key file %s cannot be kept aside as %s: %s", m_path.toUtf8().constData(),
               target.toUtf8().constData(), qt_error_string(failure).toUtf8().constData());
        if (error)
            *error = failure;
        return false;
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    ZU_LOG(zulog::KindError, "the key file %s holds no key; kept aside as %s", m_path.toUtf8().constData(),
           target.toUtf8().constData());
    if (keptAs)
        *keptAs = target;
    return true;
}

QString ZuBSecretKeyFile::deniedFolder() const
{
    // Each folder from the top down: "<folder>/." can be looked up only through a folder that may
    // be searched, so the first one that fails is the one in the way.
    const QStringList parts = QFileInfo(m_path).absolutePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folder;
    for (const QString &part : parts) {
        folder += QLatin1Char('/') + part;
        struct stat info;
        if (::stat(QFile::encodeName(folder + QStringLiteral("/.")).constData(), &info) != 0
            && (errno == EACCES || errno == EPERM))
            return folder;
    }
    return QString();
}

int ZuBSecretKeyFile::makeFolder(const QString &folder, QString *refused)
{
    struct stat info;
    const QByteArray name = QFile::encodeName(folder);
    if (::stat(name.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return 0;
        *refused = folder;
        return ENOTDIR;
    }
    // Each missing folder from the top down; a folder that cannot be made names its parent, the
    // one that refuses it.
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (int i = 0; i < parts.size(); ++i) {
        const QString parent = path.isEmpty() ? QStringLiteral("/") : path;
        path += QLatin1Char('/') + parts.at(i);
        const QByteArray step = QFile::encodeName(path);
        if (::mkdir(step.constData(), i + 1 == parts.size() ? 0700 : 0777) == 0)
            continue;
        const int error = errno;
        if (error == EEXIST) {
            if (::stat(step.constData(), &info) == 0 && S_ISDIR(info.st_mode))
                continue;
            *refused = path;
            return ENOTDIR;
        }
        *refused = parent;
        return error;
    }
    return 0;
}
