/*
 * Keeps a row's commands as objects for QML and turns a click on one into a signal carrying the
 * command.
 */
#include "ZuQuickTreeItem_CmdFile.h"

#include <QQmlEngine>

using zufile_browser::ZuQuickCmd;

void ZuQuickTreeItem_CmdFile::SetCmds(const QList<ZuQuickCmd> &commands)
{
    m_commands.releaseAll();
    for (const ZuQuickCmd &command : commands) {
        ZuQuickCmd *object = m_commands.append(new ZuQuickCmd(command));
        // Parentless objects handed to QML by an invokable could otherwise be garbage collected.
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    }
}

void ZuQuickTreeItem_CmdFile::onBtnClicked(QObject *command)
{
    auto *own = qobject_cast<ZuQuickCmd *>(command);
    if (!own || m_commands.indexOf(own) < 0)
        return;
    emit BtnClicked(this, *own);
}
