#include "WorkingCopyScan.h"

#include "DBFile.h"
#include "FileTask.h"
#include "FlowOperations.h"
#include "IDataBaseLocal.h"
#include "IFileManager.h"
#include "ZuSmartList.h"

#include <QSet>

#include <memory>

namespace file_browser {

WorkingCopyScan::WorkingCopyScan(IDataBaseLocal *local, IFileManager *manager)
    : m_local(local)
    , m_manager(manager)
{
}

void WorkingCopyScan::Run(const QUuid *fileId, const std::function<bool()> &stop)
{
    if (fileId) {
        const std::unique_ptr<DBFile> file(m_local->GetDBFile(*fileId, nullptr));
        if (file)
            Check(*file);
        return;
    }
    const ZuSmartList<DBFile> files(m_local->GetDBFiles(nullptr, 0, 0, {}, nullptr));
    QSet<QString> seen;
    for (const DBFile *file : files.list) {
        if (stop())
            return;
        const QString name = file->GetDiskFileName();
        if (!name.isEmpty())
            seen.insert(m_manager->GetDiskPath(name));
        Check(*file);
    }
    m_checksums.Retain(seen);
}

void WorkingCopyScan::Check(const DBFile &file)
{
    if (file.flowStatus != DBFile::StatusUploaded)
        return;
    const QString name = file.GetDiskFileName();
    if (name.isEmpty())
        return;
    // The cheap test first: most working copies are unchanged.
    if (m_checksums.Md5(m_manager->GetDiskPath(name)) == file.md5)
        return;
    // A pending restore or store is left to run. While a newer version is on its way (its record
    // being stored, or its content being downloaded) the record's MD5 is that of content not
    // stored yet: restoring now would write the old stored copy over the working copy again and
    // again.
    for (const FlowKind pending : {LocalDbToDisk, DiskToLocalDb, WebToLocal, Download}) {
        const std::unique_ptr<FileTask> task(m_manager->PickTaskByStatus(&file.keyGuid, pending, {}));
        if (task)
            return;
    }
    if (m_local->IsFileDataEmpty(file.keyGuid))
        return;
    StartFlow(file.keyGuid, LocalDbToDisk, *m_manager, &file, 0, 0, true);
}

} // namespace file_browser
