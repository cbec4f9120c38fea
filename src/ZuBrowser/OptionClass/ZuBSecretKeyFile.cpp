#include "ZuBSecretKeyFile.h"

#include "ZuBSettings.h"
#include "ZuLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cerrno>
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
        if (error == ENOENT)
            return ZuBSecretKeyState(ZuBSecretKeyState::Missing, m_path);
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
    const QFileInfo info(m_path);
    if (ZuBSettings::makePrivateFolder(info.absolutePath())) {
        QByteArray fresh(KeySize, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char *>(fresh.data()), KeySize) == 1) {
            // A temporary file is made readable by its owner only; it becomes the key file only
            // when there is none yet, so two programs starting together agree on one key.
            QTemporaryFile temporary(m_path + QStringLiteral(".XXXXXX"));
            if (temporary.open() && temporary.write(fresh) == KeySize && temporary.flush()
                && temporary.rename(m_path)) {
                temporary.setAutoRemove(false);
                ZU_LOG(zulog::KindInfo, "a new key was made in %s", m_path.toUtf8().constData());
            }
        }
        OPENSSL_cleanse(fresh.data(), size_t(fresh.size()));
    }
    // Whatever became of it: the key file that is there now, made here or by another program.
    return read(key);
}

bool ZuBSecretKeyFile::keepAside(QString *keptAs) const
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_path + QStringLiteral(".unusable-") + stamp;
    for (int i = 2; QFileInfo::exists(target); ++i)
        target = m_path + QStringLiteral(".unusable-%1-%2").arg(stamp).arg(i);
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0) {
        ZU_LOG(zulog::KindError, "the key file %s cannot be kept aside as %s: %s", m_path.toUtf8().constData(),
               target.toUtf8().constData(), qt_error_string(errno).toUtf8().constData());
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
