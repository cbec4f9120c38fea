#pragma once

#include "dbfilecabinet_global.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

namespace zuft {
class DiskFileChecksums;
}

namespace file_browser {

// The MD5 texts of working copies, each computed again only when its file changed (a new version:
// device, inode, size or modification time differ). One checksum table per working copy, so any
// number of files stay cached. Used by one thread.
class DBFILECABINET_EXPORT WorkingCopyChecksums
{
public:
    WorkingCopyChecksums();
    WorkingCopyChecksums(const WorkingCopyChecksums &) = delete;
    WorkingCopyChecksums &operator=(const WorkingCopyChecksums &) = delete;
    ~WorkingCopyChecksums();

    // The lower-case MD5 hex text of the file; empty when it cannot be read.
    QString Md5(const QString &path);
    // Forgets every file not in paths.
    void Retain(const QSet<QString> &paths);

private:
    QHash<QString, std::shared_ptr<zuft::DiskFileChecksums>> m_tables;
};

} // namespace file_browser
