/*
 * Tries once, without waiting, to take a lock file whose name is derived from the program folder,
 * and remembers whether another instance had it.
 */
#include "ZuSingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

ZuSingleInstance::ZuSingleInstance(const QString &programFolder)
    : m_lock(new QLockFile(LockFilePath(programFolder)))
{
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return;
    m_heldElsewhere = m_lock->error() == QLockFile::LockFailedError;
}

ZuSingleInstance::~ZuSingleInstance() = default;

QString ZuSingleInstance::LockFilePath(const QString &programFolder)
{
    // Empty when the folder does not exist; the cleaned absolute path then still gives a stable
    // name.
    QString canonical = QFileInfo(programFolder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QDir(programFolder).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex();
    // Without a runtime folder the lock goes into the temporary folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/ZuUpdater-") + QString::fromLatin1(hash) + QStringLiteral(".lock");
}
