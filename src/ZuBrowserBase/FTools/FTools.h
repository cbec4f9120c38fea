#pragma once

#include "zubrowserbase_global.h"

#include <QByteArray>
#include <QString>

class QFile;

// File helpers of the command channel. Nothing here throws or logs: a file that cannot be opened
// gives an empty result or no write.
class ZUBROWSERBASE_EXPORT FTools
{
public:
    // The whole file; empty when it cannot be opened for reading.
    static QByteArray File_Load(const QString &path);
    // Writes bytes as the whole new content of the file (created when missing).
    static void File_Save(const QString &path, const QByteArray &bytes);

    static bool OpenFileToRead(QFile &file);
    // Write-only, truncated.
    static bool OpenFileToWriteCreate(QFile &file);
    // Write-only for appending; when that fails, write-only and truncated.
    static bool OpenFileToWriteAppend(QFile &file);

protected:
    FTools() = default;
};
