/*
 * Hashes a file block by block, so memory use stays the same for large files.
 */
#include "FileMD5.h"

#include <QCryptographicHash>
#include <QFile>

FileMD5::FileMD5(const QString &filePath)
    : m_filePath(filePath)
{
}

QByteArray FileMD5::GetMD5() const
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();

    QCryptographicHash hash(QCryptographicHash::Md5);
    char block[4096];
    // The size is taken once, so bytes appended meanwhile are left out. A 5000-byte file is read
    // as 4096 and 904.
    for (qint64 remaining = file.size(); remaining > 0;) {
        const qint64 read = file.read(block, qMin<qint64>(sizeof block, remaining));
        if (read <= 0)
            break;
        hash.addData(block, int(read));
        remaining -= read;
    }
    return hash.result();
}

QString FileMD5::GetMD5Str() const
{
    const QByteArray digest = GetMD5();
    return digest.isNull() ? QString() : QString::fromLatin1(digest.toHex());
}
