/*
 * Sends the update question to the window and hands the answer back.
 */
#include "UpdateUserDefine.h"

#include "ZuUpdater.h"

UpdateUserDefine::UpdateUserDefine(const QString &projectName, QObject *parent)
    : MsgWaitObject(parent)
    , m_projectName(projectName)
{
    // With the default connection type Qt decides at each emit: the call is queued when the
    // emitting thread is not the window's.
    if (ZuUpdater *window = g_GetUpdater())
        connect(this, &MsgWaitObject::showMsgAndWait, window, &ZuUpdater::_onShowMsgAndWait_ok);
}

bool UpdateUserDefine::AskUser(const QString &message) const
{
    return const_cast<UpdateUserDefine *>(this)->AskAndWait(message);
}

QString UpdateUserDefine::GetProjectName() const
{
    return m_projectName;
}
