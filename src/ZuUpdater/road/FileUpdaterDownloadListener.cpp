/*
 * Turns transfer reports into counts, progress signals and entries of the download record. The
 * updating thread sets the total, announces each file and then sleeps on the wait condition;
 * reports of finished files wake it once total, announced and finished agree. Refused files count
 * as finished too, so the wait ends and the caller learns of them from the bad count.
 */
#include "FileUpdaterDownloadListener.h"

#include "ConfigInitHelper_Download.h"
#include "File.h"
#include "ZuFileOnDownloadHelper.h"
#include "ZuIConfig.h"
#include "ZuIFile.h"
#include "ZuLocalXmlConfig.h"
#include "ZuLog.h"
#include "ZuProcessExit.h"
#include "ZuUpdater.h"

#include <QWaitCondition>

using namespace zudeployer;

namespace {

const int MaxFailures = 100;

} // namespace

FileUpdaterDownloadListener::FileUpdaterDownloadListener(QWaitCondition *waitCondition, const ZuIConfig *published,
                                                         QObject *parent)
    : QObject(parent)
    , m_waitCondition(waitCondition)
    , m_published(published)
{
    // Without a window the signals stay unconnected. The queued connection makes the slots run in
    // the window's thread, not on the reporting thread under the mutex.
    if (ZuUpdater *window = g_GetUpdater()) {
        connect(this, &FileUpdaterDownloadListener::curTaskShow, window, &ZuUpdater::_onCurTaskShow,
                Qt::QueuedConnection);
        connect(this, &FileUpdaterDownloadListener::progressBarStep, window, &ZuUpdater::_onProgressBarStep,
                Qt::QueuedConnection);
    }
}

void FileUpdaterDownloadListener::OnFileTransfer(std::shared_ptr<zuft::File> file, std::int64_t, std::int64_t,
                                                 bool finished, bool failed)
{
    const QString path = QString::fromStdString(file->path);
    QMutexLocker locker(&m_mutex);
    if (finished) {
        ++m_finished;
        const QString name = PublishedName(path, m_published->GetProjectName());
        // A finished file that is not published is still counted above, otherwise the wait would
        // not end.
        if (m_published->FindFileByName(name)) {
            if (Accept(name)) {
                ZU_LOG(zulog::KindInfo, "文件%s下载成功", qUtf8Printable(name));
                emit progressBarStep(1);
                emit curTaskShow(QStringLiteral("文件%1下载成功").arg(name));
            } else {
                ++m_bad;
            }
        }
        if (AllFinished())
            m_waitCondition->wakeAll();
    } else if (failed) {
        ZU_LOG(zulog::KindInfo, "文件%s下载失败，正在重试", qUtf8Printable(path));
        // The count covers all files together, and a later success does not reset it.
        if (++m_failures > MaxFailures) {
            ZU_LOG(zulog::KindInfo, "文件%s下载失败，结束更新", qUtf8Printable(path));
            ZuProcessExit::Now(3);
        }
    }
}

void FileUpdaterDownloadListener::SetTotal(int total)
{
    QMutexLocker locker(&m_mutex);
    m_total = total;
}

void FileUpdaterDownloadListener::AddPushed()
{
    QMutexLocker locker(&m_mutex);
    ++m_pushed;
}

void FileUpdaterDownloadListener::WaitAllFinished()
{
    QMutexLocker locker(&m_mutex);
    // wait releases the mutex while it sleeps and takes it again before it returns. The loop tests
    // first, so a wake-up sent before the wait is not missed and a spurious one does no harm.
    while (!AllFinished())
        m_waitCondition->wait(&m_mutex);
}

int FileUpdaterDownloadListener::BadCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_bad;
}

QString FileUpdaterDownloadListener::PublishedName(const QString &path, const QString &projectName)
{
    // With project "Proj", "Proj/bin/a.dll.xml" loses five characters in front and four at the end
    // and becomes "bin/a.dll".
    QString name = path;
    if (!projectName.isEmpty() && name.startsWith(projectName))
        name = name.mid(projectName.size() + 1);
    if (name.endsWith(QLatin1String(".xml")))
        name.chop(4);
    return name;
}

bool FileUpdaterDownloadListener::Accept(const QString &name) const
{
    // Not null here: the caller has just found the same name under the same lock.
    const ZuIFile *file = m_published->FindFileByName(name);
    const ZuFileOnDownloadHelper folder(ConfigInitHelper_Download::DownloadFolder());
    if (!file->OnDownloaded(folder)) {
        ZU_LOG(zulog::KindError, "the downloaded file %s is refused and will be fetched again",
               qUtf8Printable(name));
        folder.RemoveDownloaded(file->GetName());
        return false;
    }
    const ConfigInitHelper_Download helper;
    ZuLocalXmlConfig record;
    // The record is read from the disk for each file, so the entries stored for earlier files are
    // kept. The caller's mutex keeps two reports from overwriting each other's entry.
    record.Initialize(helper);
    record.DeleteFileByName(file->GetName());
    record.InsertFile(file->Clone());
    if (!record.Store(helper)) {
        ZU_LOG(zulog::KindError, "download_config.xml cannot be written; %s will be fetched again",
               qUtf8Printable(name));
        return false;
    }
    return true;
}

bool FileUpdaterDownloadListener::AllFinished() const
{
    // Comparing with the total keeps the wait from ending early: with 3 files, 1 announced and 1
    // finished, the last two counts agree but the step is not done.
    return m_total == m_pushed && m_pushed == m_finished;
}
