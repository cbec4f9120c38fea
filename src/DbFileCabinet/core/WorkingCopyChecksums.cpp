#include "WorkingCopyChecksums.h"

#include "DiskFileChecksums.h"

#include <QFile>

namespace file_browser {

WorkingCopyChecksums::WorkingCopyChecksums() = default;
WorkingCopyChecksums::~WorkingCopyChecksums() = default;

QString WorkingCopyChecksums::Md5(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    std::shared_ptr<zuft::DiskFileChecksums> &table = m_tables[path];
    if (!table)
        table = std::make_shared<zuft::DiskFileChecksums>();
    return QString::fromStdString(table->Md5(file, path));
}

void WorkingCopyChecksums::Retain(const QSet<QString> &paths)
{
    for (auto it = m_tables.begin(); it != m_tables.end();) {
        if (paths.contains(it.key()))
            ++it;
        else
            it = m_tables.erase(it);
    }
}

} // namespace file_browser
