#pragma once

#include "dbfilecabinet_global.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace file_browser {

// The stored form of a cabinet file: a zip archive with one entry named after the working copy,
// deflated at zlib's default level, with the working copy's date and attributes. The same bytes
// travel to and from the file server.
class DBFILECABINET_EXPORT CabinetArchive
{
public:
    enum class UnpackResult { Written, NoEntry, Failed };

    // Packs the file at path into a new archive in memory (entry name: the file name part of
    // path), reading it in blocks of 1 MiB. False, with the reason in message, when the file cannot
    // be read whole or the archive cannot be made.
    static bool Pack(const QString &path, QByteArray *archive, QString *message);
    // Writes the first entry of archive (whatever its name) to target, in blocks. NoEntry for an
    // archive without entries (nothing written); Failed, with the reason in message, when the
    // archive or the entry cannot be read, its CRC is wrong or target refuses the bytes.
    static UnpackResult UnpackFirst(const QByteArray &archive, QIODevice &target, QString *message);
    // True when data is an archive with at least one entry and every entry reads back with the
    // CRC it records.
    static bool IsWhole(const QByteArray &data);
    // The MD5 of the first entry's content as lower-case hex (the form of a record's MD5); empty
    // when archive has no entry or it cannot be read whole.
    static QString ContentMd5(const QByteArray &archive);

    static constexpr qint64 BlockSize = 1048576;
};

} // namespace file_browser
