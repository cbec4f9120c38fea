#pragma once

#include "DBFile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

namespace cabinettest {

// The cached folder or record a file manager's handle names.
template <typename T>
T *FromHandle(qint64 handle)
{
    return reinterpret_cast<T *>(quintptr(handle));
}

// count bytes of random content (the same for the same seed).
inline QByteArray RandomBytes(int count, quint32 seed = 1)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString Md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// A record of an uploaded file in a folder, with the content's size and MD5.
inline file_browser::DBFile RecordFor(const QByteArray &content, int status = file_browser::DBFile::StatusUploaded,
                                      const QString &extension = QStringLiteral("txt"))
{
    file_browser::DBFile file;
    file.fileName = QStringLiteral("file");
    file.extensionName = extension;
    file.registerDate = QDateTime::currentDateTime();
    file.fileSize = content.size();
    file.flowStatus = status;
    file.md5 = Md5Of(content);
    return file;
}

} // namespace cabinettest

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>

namespace cabinettest {

// A stored (not deflated) archive with one entry, padded so that the whole archive is exactly
// size bytes (at least the archive of an empty entry).
inline QByteArray ArchiveOfSize(int size, const QString &entryName = QStringLiteral("entry.bin"))
{
    const auto make = [&entryName](int payload) {
        QByteArray data;
        QBuffer buffer(&data);
        QuaZip zip(&buffer);
        zip.open(QuaZip::mdCreate);
        QuaZipFile entry(&zip);
        entry.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName), nullptr, 0, 0, 0);
        entry.write(RandomBytes(payload, quint32(payload)));
        entry.close();
        zip.close();
        return data;
    };
    const int overhead = make(0).size();
    return make(qMax(0, size - overhead));
}

} // namespace cabinettest
