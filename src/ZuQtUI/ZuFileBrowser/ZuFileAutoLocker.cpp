/*
 * Calls the manager again on destruction through the reference it holds, so the manager must
 * outlive the locker.
 */
#include "ZuFileAutoLocker.h"

#include "ZuIFileManager.h"

namespace zufile_browser {

ZuFileAutoLocker::ZuFileAutoLocker(const QUuid &id, ZuIFileManager &manager)
    : m_id(id)
    , m_manager(manager)
{
    m_manager.SetFileLocked(m_id, true);
}

ZuFileAutoLocker::~ZuFileAutoLocker()
{
    m_manager.SetFileLocked(m_id, false);
}

} // namespace zufile_browser
