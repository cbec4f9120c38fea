/*
 * Repeats the working-copy scan on its own thread, passing it the ending flag so that a long pass
 * can stop early.
 */
#include "FileScanLocalDBMD5Thread.h"

namespace file_browser {

FileScanLocalDBMD5Thread::FileScanLocalDBMD5Thread(IDataBaseLocal *local, IFileManager *manager)
    : IDBTaskThread(local, manager)
    , m_scan(local, manager)
{
    start();
}

FileScanLocalDBMD5Thread::~FileScanLocalDBMD5Thread()
{
    // The thread must stop before m_scan is destroyed.
    EndAndWait();
}

bool FileScanLocalDBMD5Thread::RunDbLoop(const QUuid *fileId)
{
    m_scan.Run(fileId, [this] { return IsEnding(); });
    ++m_passes;
    return true;
}

} // namespace file_browser
