/*
 * Passes OnResponse on to m_thread, a borrowed pointer that is not deleted here.
 */
#include "ThreadResponser.h"
#include "QtWebRequestThread.h"

ThreadResponser::ThreadResponser(QtWebRequestThread *thread)
    : m_thread(thread)
{
}

ThreadResponser::~ThreadResponser() = default;

void ThreadResponser::OnResponse()
{
    m_thread->_OnResponse();
}
