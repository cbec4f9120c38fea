#pragma once

#include "zuqtui_global.h"

#include <QUuid>

namespace zufile_browser {

class ZuIFileManager;

// Holds the manager's lock on one file for its own lifetime (SetFileLocked true, then false).
class ZUQTUI_EXPORT ZuFileAutoLocker
{
public:
    ZuFileAutoLocker(const QUuid &id, ZuIFileManager &manager);
    virtual ~ZuFileAutoLocker();

    ZuFileAutoLocker(const ZuFileAutoLocker &) = delete;
    ZuFileAutoLocker &operator=(const ZuFileAutoLocker &) = delete;

private:
    const QUuid m_id;
    ZuIFileManager &m_manager;
};

} // namespace zufile_browser
