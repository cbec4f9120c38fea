#pragma once

#include "dbfilecabinet_global.h"

namespace file_browser {

class DBFile;
class IDataBaseLocal;
class IFileManager;

// Converts between a file's working copy (in the manager's working folder, named by
// GetDiskFileName) and its stored copy (a CabinetArchive in the local database). Made on the stack
// for each step; both operations hold the file in the manager's busy list while they work.
class DBFILECABINET_EXPORT DiskExchangeLocalDB
{
public:
    explicit DiskExchangeLocalDB(IDataBaseLocal *local);

    // Packs the working copy and stores it. Fails (and stores nothing) when the working copy is
    // missing, held open by another program, or cannot be read whole; fails after storing when it
    // changed while it was packed (the repeated step stores the new content).
    bool FileToDb(const DBFile &file, IFileManager &manager) const;
    // Makes the working copy equal to the stored copy: nothing to do when its MD5 is the record's;
    // otherwise the stored archive's first entry replaces it in one step (QSaveFile), so a
    // working copy is always the old or the new one, whole. Fails when the working copy is held
    // open by another program or there is nothing stored.
    bool DbToFile(const DBFile &file, IFileManager &manager) const;

private:
    IDataBaseLocal *m_local;
};

} // namespace file_browser
