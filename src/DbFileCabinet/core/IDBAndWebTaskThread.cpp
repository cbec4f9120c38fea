/*
 * Adds a remote database pointer to the worker base; it is fixed at construction and not deleted
 * here.
 */
#include "IDBAndWebTaskThread.h"

namespace file_browser {

IDBAndWebTaskThread::IDBAndWebTaskThread(IDataBase *web, IDataBaseLocal *local, IFileManager *manager)
    : IDBTaskThread(local, manager)
    , m_web(web)
{
}

IDBAndWebTaskThread::~IDBAndWebTaskThread() = default;

IDataBase *IDBAndWebTaskThread::GetWeb() const
{
    return m_web;
}

} // namespace file_browser
