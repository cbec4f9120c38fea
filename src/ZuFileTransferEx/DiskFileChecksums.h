#pragma once

#include "zufiletransferex_global.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <cstdint>
#include <string>

class QFile;
struct stat;

namespace zuft {

// The MD5 text of whole files, computed once per version of a file and then served from memory.
// A version is the open file's identity: device, inode, size and modification time to the
// nanosecond, so a file replaced by a rename or rewritten in place is hashed again. Thread-safe.
class ZUFILETRANSFEREX_EXPORT DiskFileChecksums
{
public:
    // Beyond maxEntries files the table is dropped all at once and each file is hashed again at
    // its next read; 0 keeps every file (the owner then forgets files with Retain).
    explicit DiskFileChecksums(int maxEntries = DefaultMaxEntries);
    DiskFileChecksums(const DiskFileChecksums &) = delete;
    DiskFileChecksums &operator=(const DiskFileChecksums &) = delete;

    // The lower-case MD5 hex text of everything in file, which is open for reading; path is the
    // name it is cached under. Empty when the file cannot be read. Moves the file position.
    std::string Md5(QFile &file, const QString &path);
    // The same for the file open on descriptor, whose status fstat gave; the position stays.
    std::string Md5(int descriptor, const struct stat &status, const QString &path);
    // Forgets every file not in paths.
    void Retain(const QSet<QString> &paths);

    static constexpr int DefaultMaxEntries = 256;

private:
    struct Version
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedSeconds = 0;
        std::int64_t modifiedNanoseconds = 0;

        bool operator==(const Version &other) const;
    };
    struct Entry
    {
        Version version;
        std::string md5;
    };

    static Version versionOf(const struct stat &status);
    static std::string hash(int descriptor);

    const int _maxEntries;
    QMutex _mutex;
    QHash<QString, Entry> _entries;
};

} // namespace zuft
