#pragma once

#include "ZuQuickCmd.h"
#include "ZuQuickTreeItem_AFile.h"
#include "ZuSC_OwnedList.h"

#include <QList>

// A row of the file views that carries its own command buttons (btns); a command's click is
// signalled with the row and the command, a delete click and a double click with the row.
class ZUQTUI_EXPORT ZuQuickTreeItem_CmdFile : public ZuQuickTreeItem_AFile
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> btns READ getBtns NOTIFY onBtnsChanged)

public:
    ZuQuickTreeItem_CmdFile() = default;

    // The row's command objects, in order.
    Q_INVOKABLE QList<QObject *> getBtns() const { return m_commands.objects(); }
    // Replaces the commands by objects made from the values; the old objects are deleted once QML
    // has let go of them. No signal.
    void SetCmds(const QList<zufile_browser::ZuQuickCmd> &commands);

    // command is one of this row's command objects (an element of btns); anything else is ignored.
    Q_INVOKABLE void onBtnClicked(QObject *command);
    Q_INVOKABLE void onDelClicked() { emit DelClicked(this); }
    Q_INVOKABLE void onItemDoubleClicked() { emit ItemDoubleClicked(this); }

signals:
    void BtnClicked(ZuQuickTreeItem_CmdFile *item, zufile_browser::ZuQuickCmd command);
    void DelClicked(ZuQuickTreeItem_CmdFile *item);
    void ItemDoubleClicked(ZuQuickTreeItem_CmdFile *item);
    void onBtnsChanged();

private:
    ZuSC_OwnedList<zufile_browser::ZuQuickCmd> m_commands;
};
