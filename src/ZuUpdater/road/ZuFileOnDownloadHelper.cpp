/*
 * Joins file names to the download folder, and deletes a download with its transfer's leftovers
 * through the same join.
 */
#include "ZuFileOnDownloadHelper.h"

#include <QFile>
#include <QStringList>

ZuFileOnDownloadHelper::ZuFileOnDownloadHelper(const QString &folder)
    : m_folder(folder)
{
}

QString ZuFileOnDownloadHelper::GetLocalFilePath(const QString &name) const
{
    return name.isEmpty() ? m_folder : m_folder + QLatin1Char('/') + name;
}

void ZuFileOnDownloadHelper::RemoveDownloaded(const QString &name) const
{
    const QString path = GetLocalFilePath(name);
    // A transfer keeps its partial data under the server's name, which ends in ".xml".
    const QStringList files{path,
                            path + QStringLiteral(".zuupload"),
                            path + QStringLiteral(".zuuploadver"),
                            path + QStringLiteral(".xml.zuupload"),
                            path + QStringLiteral(".xml.zuuploadver")};
    // QFile::remove merely returns false for a file that does not exist, so leftovers that were
    // never made need no test.
    for (const QString &file : files)
        QFile::remove(file);
}
