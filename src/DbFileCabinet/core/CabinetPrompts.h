#pragma once

#include "dbfilecabinet_global.h"
#include "ZuFileBrowserPrompts.h"

#include <QPoint>
#include <QString>
#include <QStringList>

namespace file_browser {

// Everything the cabinet shows the user or hands to the desktop, in one replaceable object: the
// file browser's dialogs (file chooser, warning and report boxes, copy progress) plus a yes/no
// question, a text input, a folder chooser, the folder menu and the opening of a working copy.
// The default shows the windows without a parent and opens through the desktop's default
// application. The widget hands the same object to its file manager; a host or a test may put
// its own in place (DbFileCabinetWidget::SetPrompts, FileManagerDB::SetPrompts). GUI thread only.
class DBFILECABINET_EXPORT CabinetPrompts : public zufile_browser::ZuFileBrowserPrompts
{
public:
    CabinetPrompts();
    ~CabinetPrompts() override;

    // A warning box with Yes and No and no default button; true for Yes.
    virtual bool AskYesNo(const QString &title, const QString &text);
    // A one-line text input with normal echo, empty at first. False when cancelled; else true
    // with the text (which may be empty) in *text.
    virtual bool AskText(const QString &title, const QString &label, QString *text);
    // A folder from the directory dialog (folders only, links not resolved), starting at start;
    // empty when cancelled.
    virtual QString ChooseFolder(const QString &caption, const QString &start);
    // A menu of the actions at the point (global coordinates); the index of the chosen action,
    // -1 when the menu was dismissed.
    virtual int ChooseAction(const QPoint &globalPos, const QStringList &actions);
    // Opens the file with the desktop's default application; the result is not looked at.
    virtual void OpenWithDesktop(const QString &path);
};

} // namespace file_browser
