/*
 * Connects the update thread with the user. The constructor starts the thread, and the slots pass
 * its progress to the dialog or put its questions into boxes, whose answers go back to the waiting
 * thread through SetAnswer. _onUpdateOver shows the highlight files of the local configuration and
 * closes the window; closeEvent then waits for the thread before it ends the event loop.
 */
#include "ZuUpdater.h"

#include "ConfigInitHelper_localConfig.h"
#include "MsgWaitObject.h"
#include "PageInfo.h"
#include "UpdateThread.h"
#include "ZuAdvantageFile.h"
#include "ZuLocalXmlConfig.h"
#include "ZuLog.h"
#include "ZuUpdaterPrompts.h"
#include "ui_ZuUpdater.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <mutex>

using namespace zudeployer;

ZuUpdater::ZuUpdater()
    : m_ui(new Ui::ZuUpdaterClass)
{
    ZU_LOG(zulog::KindInfo, "当前路径：%s", qUtf8Printable(QDir::currentPath()));
    m_ui->setupUi(this);
    m_progress.setProgressRange(0, 10);
    auto *thread = new UpdateThread(this);
    m_thread = thread;
    // Taken as a shared pointer before the start, since the thread may finish and delete itself at
    // any time afterwards.
    m_passMutex = thread->GetRunMutex();
    thread->start(QThread::InheritPriority);
}

ZuUpdater::~ZuUpdater() = default;

void ZuUpdater::_onUpdateOver(bool bTip)
{
    // Until this is cleared below, closeEvent returns early, so a close that arrives while the
    // pages or the box are open does not reach the exit call.
    m_showingHighlights = true;
    const ConfigInitHelper_localConfig helper;
    ZuLocalXmlConfig config;
    const bool read = config.Initialize(helper);
    ZU_LOG(zulog::KindInfo, "更新完成，展示亮点界面");

    QList<const ZuAdvantageFile *> highlights;
    for (const ZuIFile *file : config.GetDownloadFiles()) {
        if (file->GetFileKind() == FileAdvantage)
            highlights.append(static_cast<const ZuAdvantageFile *>(file));
    }
    // Stable, so equal indexes keep the order of the file list: a (2), b (1), c (2) becomes b, a,
    // c.
    std::stable_sort(highlights.begin(), highlights.end(), [](const ZuAdvantageFile *a, const ZuAdvantageFile *b) {
        return a->GetOrderIndex() < b->GetOrderIndex();
    });
    QList<zupage_shower::PageInfo *> pages;
    for (const ZuAdvantageFile *file : qAsConst(highlights))
        pages.append(new zupage_shower::PageInfo(QUrl::fromLocalFile(helper.GetFilePath(file->GetName())).toString()));

    // A configuration that could not be read is never written back: it would lose everything.
    if (read) {
        // Stored before the pages open, so the change is kept even if the program ends while they
        // are shown.
        config.ShowAdvantage(false);
        if (!config.Store(helper))
            ZU_LOG(zulog::KindError, "config.xml cannot be written; its highlights stay to be shown");
    } else {
        ZU_LOG(zulog::KindError, "config.xml cannot be read; it is left as it is");
    }
    m_progress.close();
    ZU_LOG(zulog::KindInfo, "共发现%d个亮点文件", int(pages.size()));

    if (!pages.isEmpty())
        ZuUpdaterPrompts::ShowPages(pages, QStringLiteral("新版特性"), QSize(650, 400));
    else if (bTip)
        ZuUpdaterPrompts::Ask(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("已更新至最新版本"),
                              {QStringLiteral("确定")});
    // Must be cleared before close, or closeEvent would return without waiting for the thread or
    // ending the program.
    m_showingHighlights = false;
    close();
}

void ZuUpdater::_onProgressBarStep(int step)
{
    m_progress.onProgressBarStep(step);
}

void ZuUpdater::_onCurTaskShow(QString curTask)
{
    m_progress.onCurTaskShow(curTask);
}

void ZuUpdater::_onAddProgressbarMaxValue(int val)
{
    // Five files give the range 0 to 15. setRange keeps the current value while it lies in the new
    // range, so steps already made are not lost.
    m_progress.setProgressRange(0, val + 10);
}

void ZuUpdater::_onShowMsgAndWait_ok(MsgWaitObject *pSender, QString msg, QWaitCondition *pWaitCondition)
{
    const int chosen = ZuUpdaterPrompts::Ask(QMessageBox::Information, QStringLiteral("提示"), msg,
                                             {QStringLiteral("确定"), QStringLiteral("忽略")});
    pSender->SetAnswer(chosen == 0, pWaitCondition);
}

void ZuUpdater::_onShowMsgAndWait_retry(MsgWaitObject *pSender, QString msg, QWaitCondition *pWaitCondition)
{
    // The final 1 makes "取消" the automatic answer, so an unattended run gives up instead of
    // retrying without end.
    const int chosen = ZuUpdaterPrompts::Ask(QMessageBox::Warning, QStringLiteral("提示"), msg,
                                             {QStringLiteral("重试"), QStringLiteral("取消")}, 1);
    pSender->SetAnswer(chosen == 0, pWaitCondition);
}

void ZuUpdater::_onShowProgress()
{
    m_progress.show();
}

void ZuUpdater::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_showingHighlights)
        return;
    // The start-up commands may still be running at the end of the pass.
    if (m_passMutex)
        m_passMutex->Wait();
    // m_thread is a QPointer and turns null once the thread object is gone, so a thread that has
    // already deleted itself is not waited for.
    if (m_thread)
        m_thread->wait();
    QCoreApplication::exit(3);
}

namespace {

std::atomic<ZuUpdater *> s_window{nullptr};

} // namespace

ZuUpdater *g_GetUpdater()
{
    // The window starts the update thread in its constructor; a call from that thread waits here
    // until the window is complete.
    static std::once_flag made;
    std::call_once(made, [] { s_window = new ZuUpdater; });
    return s_window;
}

void g_ReleaseUpdater()
{
    // The pointer is taken out before the delete, so g_GetUpdater gives null while the window is
    // being destroyed, and a second release deletes null, which does nothing.
    delete s_window.exchange(nullptr);
}
