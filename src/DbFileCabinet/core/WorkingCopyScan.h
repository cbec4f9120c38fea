#pragma once

#include "dbfilecabinet_global.h"
#include "WorkingCopyChecksums.h"

#include <QUuid>

#include <functional>

namespace file_browser {

class DBFile;
class IDataBaseLocal;
class IFileManager;

// Watches the working copies of uploaded files: one whose content no longer has the record's MD5
// (changed, replaced or deleted on disk) gets a LocalDbToDisk task, which writes it back from its
// stored copy, unless a restore or the user's own replacement of it is already pending, a newer
// version is on its way from the web (a WebToLocal or Download task) or nothing is stored. A
// working copy is hashed again only when its file changed.
class DBFILECABINET_EXPORT WorkingCopyScan
{
public:
    WorkingCopyScan(IDataBaseLocal *local, IFileManager *manager);

    // Checks the file with fileId, or every file of the local database when fileId is null,
    // stopping early when stop answers true.
    void Run(const QUuid *fileId, const std::function<bool()> &stop);

private:
    void Check(const DBFile &file);

    IDataBaseLocal *const m_local;
    IFileManager *const m_manager;
    WorkingCopyChecksums m_checksums;
};

} // namespace file_browser
