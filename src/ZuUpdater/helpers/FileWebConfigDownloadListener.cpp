/*
 * Passes the end of a download from the reporting thread to the waiting one through a flag guarded
 * by a mutex. Reset has to come before the request, or it would wipe out an end already reported.
 */
#include "FileWebConfigDownloadListener.h"

#include "ZuLog.h"
#include "ZuProcessExit.h"

void FileWebConfigDownloadListener::OnFileTransfer(std::shared_ptr<zuft::File>, std::int64_t, std::int64_t,
                                                   bool finished, bool failed)
{
    if (finished) {
        ZU_LOG(zulog::KindInfo, "web配置文件下载完了");
        QMutexLocker locker(&m_mutex);
        m_finished = true;
        m_finishedCondition.wakeAll();
    } else if (failed) {
        ZU_LOG(zulog::KindInfo, "web配置文件下载失败，结束更新");
        ZuProcessExit::Now(3);
    }
}

void FileWebConfigDownloadListener::Reset()
{
    QMutexLocker locker(&m_mutex);
    m_finished = false;
}

void FileWebConfigDownloadListener::WaitFinished()
{
    QMutexLocker locker(&m_mutex);
    // The flag is tested again after each wake-up, since a wait may return without a report.
    while (!m_finished)
        m_finishedCondition.wait(&m_mutex);
}
