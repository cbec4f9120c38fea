#pragma once

#include "dbfilecabinet_global.h"

#include <QUuid>

namespace file_browser {

class IFileManager;

// Holds one file in the manager's busy list for a scope, so that no other worker (and not the
// user's OpenFile) works on the same file meanwhile. The same thread may hold a file twice.
class DBFILECABINET_EXPORT FileAutoLocker
{
public:
    FileAutoLocker(const QUuid &id, IFileManager *manager);
    FileAutoLocker(const FileAutoLocker &) = delete;
    FileAutoLocker &operator=(const FileAutoLocker &) = delete;
    virtual ~FileAutoLocker();

private:
    const QUuid m_id;
    IFileManager *const m_manager;
};

} // namespace file_browser
