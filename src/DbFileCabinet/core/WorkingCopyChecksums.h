#pragma once

#include "DiskFileChecksums.h"
#include "dbfilecabinet_global.h"

#include <QSet>
#include <QString>

namespace file_browser {

// The MD5 texts of working copies, each computed again only when its file changed (a new version:
// device, inode, size or modification time differ). The table has no bound, so any number of
// files stay cached; Retain forgets the files that are gone. Used by one thread.
class DBFILECABINET_EXPORT WorkingCopyChecksums
{
public:
    WorkingCopyChecksums();
    WorkingCopyChecksums(const WorkingCopyChecksums &) = delete;
    WorkingCopyChecksums &operator=(const WorkingCopyChecksums &) = delete;

    // The lower-case MD5 hex text of the file; empty when it cannot be read.
    QString Md5(const QString &path);
    // Forgets every file not in paths.
    void Retain(const QSet<QString> &paths);

private:
    zuft::DiskFileChecksums m_table;
};

} // namespace file_browser
