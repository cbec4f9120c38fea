/*
 * Pairs one busy mark with one release, so early returns and exceptions free the file too.
 */
#include "FileAutoLocker.h"

#include "IFileManager.h"

namespace file_browser {

FileAutoLocker::FileAutoLocker(const QUuid &id, IFileManager *manager)
    : m_id(id)
    , m_manager(manager)
{
    m_manager->MarkFileBusy(m_id, true);
}

FileAutoLocker::~FileAutoLocker()
{
    m_manager->MarkFileBusy(m_id, false);
}

} // namespace file_browser
