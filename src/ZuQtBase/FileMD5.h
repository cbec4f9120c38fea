#pragma once

#include "zuqtbase_global.h"

#include <QByteArray>
#include <QString>

// The MD5 digest of a file, read anew on each call in blocks of 4096 bytes.
class ZUQTBASE_EXPORT FileMD5
{
public:
    explicit FileMD5(const QString &filePath);

    // The 16-byte digest; null when the file cannot be opened. A file that shrinks while it is
    // read gives the digest of what was read.
    QByteArray GetMD5() const;
    // The digest as 32 lower-case hex characters; empty when the file cannot be opened.
    QString GetMD5Str() const;

private:
    QString m_filePath;
};
