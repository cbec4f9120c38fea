/*
 * Loads and saves whole files through QFile, whose destructor closes them; the helpers report a
 * failed open as false.
 */
#include "FTools.h"

#include <QFile>

QByteArray FTools::File_Load(const QString &path)
{
    QFile file(path);
    if (!OpenFileToRead(file))
        return QByteArray();
    return file.readAll();
}

void FTools::File_Save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (OpenFileToWriteCreate(file))
        file.write(bytes);
}

bool FTools::OpenFileToRead(QFile &file)
{
    return file.open(QIODevice::ReadOnly);
}

bool FTools::OpenFileToWriteCreate(QFile &file)
{
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool FTools::OpenFileToWriteAppend(QFile &file)
{
    // The truncating open runs only after appending has failed; otherwise existing content stays.
    return file.open(QIODevice::WriteOnly | QIODevice::Append) || OpenFileToWriteCreate(file);
}
