/*
 * Turns the window's answer about a failed command into the give-up flag.
 */
#include "CommandUserExecute.h"

#include "ZuUpdater.h"

CommandUserExecute::CommandUserExecute(QObject *parent)
    : MsgWaitObject(parent)
{
    if (ZuUpdater *window = g_GetUpdater())
        connect(this, &MsgWaitObject::showMsgAndWait, window, &ZuUpdater::_onShowMsgAndWait_retry,
                Qt::QueuedConnection);
}

bool CommandUserExecute::OnExecuteFailed(const QString &message) const
{
    // AskAndWait gives true for the first button, "重试", hence the inversion; the const_cast is
    // needed because asking changes the stored answer.
    return !const_cast<CommandUserExecute *>(this)->AskAndWait(message);
}
