#pragma once

#include "zuqtui_global.h"

#include <QString>

#include <memory>

class QProgressDialog;

namespace zufile_browser {

// The dialogs through which the file browser widget talks to the user while it adds files: the
// file chooser, the warning and report boxes, and the copy progress with its cancel button. A
// host or a test may give the widget a subclass that answers without showing anything.
class ZUQTUI_EXPORT ZuFileBrowserPrompts
{
public:
    ZuFileBrowserPrompts();
    virtual ~ZuFileBrowserPrompts();

    ZuFileBrowserPrompts(const ZuFileBrowserPrompts &) = delete;
    ZuFileBrowserPrompts &operator=(const ZuFileBrowserPrompts &) = delete;

    // One file to add, chosen from the desktop folder ("选择文件"); empty when cancelled.
    virtual QString ChooseFile();
    // A warning box with an OK button.
    virtual void Warn(const QString &title, const QString &text);
    // An information box with an OK button.
    virtual void Inform(const QString &title, const QString &text);

    // The copy progress of count files ("拷贝进度", cancel button "取消").
    virtual void BeginProgress(int count);
    // Before the file at index: false once the user has cancelled; otherwise shows the index,
    // lets events run and returns true.
    virtual bool StepProgress(int index);
    virtual void EndProgress();

private:
    std::unique_ptr<QProgressDialog> m_progress;
};

} // namespace zufile_browser
