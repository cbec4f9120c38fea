#pragma once

#include "ZuProgressShow.h"

#include <QMainWindow>
#include <QPointer>
#include <QSharedPointer>

#include <memory>

class MsgWaitObject;
class QWaitCondition;
class UpdateThread;
class ZuMutex;

namespace Ui {
class ZuUpdaterClass;
}

// The updater's main window. It is never shown: it owns the progress dialog, starts the update
// thread and answers its signals on the GUI thread. Closing it ends the program with exit code 3
// once the update thread's pass is over, except while the highlight pages are shown.
class ZuUpdater : public QMainWindow
{
    Q_OBJECT

public:
    ZuUpdater();
    ~ZuUpdater() override;

public slots:
    // The highlight pages of the installed version, or with bTip the box that it is up to date;
    // then closes the window.
    void _onUpdateOver(bool bTip);
    void _onProgressBarStep(int step);
    void _onCurTaskShow(QString curTask);
    // The number of files to download is known: the progress range becomes 0 to val + 10.
    void _onAddProgressbarMaxValue(int val);
    // The update question: an information box "确定" / "忽略".
    void _onShowMsgAndWait_ok(MsgWaitObject *pSender, QString msg, QWaitCondition *pWaitCondition);
    // A failed command: a warning box "重试" / "取消".
    void _onShowMsgAndWait_retry(MsgWaitObject *pSender, QString msg, QWaitCondition *pWaitCondition);
    void _onShowProgress();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::ZuUpdaterClass> m_ui;
    ZuProgressShow m_progress;
    bool m_showingHighlights = false;
    // The update thread deletes itself; its run mutex tells when its pass is over.
    QPointer<UpdateThread> m_thread;
    QSharedPointer<ZuMutex> m_passMutex;
};

// The one window of the program, made on the first call (from main, on the GUI thread, before any
// other thread runs); null once g_ReleaseUpdater has destroyed it.
ZuUpdater *g_GetUpdater();
// Destroys the window; main calls it before the application object goes.
void g_ReleaseUpdater();
