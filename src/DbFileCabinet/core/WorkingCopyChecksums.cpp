/*
 * Opens a working copy and passes it with its path to the checksum table; a file that cannot be
 * opened gives an empty text without asking the table.
 */
#include "WorkingCopyChecksums.h"

#include <QFile>

namespace file_browser {

WorkingCopyChecksums::WorkingCopyChecksums()
    : m_table(0)
{
}

QString WorkingCopyChecksums::Md5(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromStdString(m_table.Md5(file, path));
}

void WorkingCopyChecksums::Retain(const QSet<QString> &paths)
{
    m_table.Retain(paths);
}

} // namespace file_browser
