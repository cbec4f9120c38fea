#pragma once

#include "ZuFileBrowserPrompts.h"

#include <QStringList>

namespace zutest {

// Answers the file browser's dialogs for the user: the file the dialog "chooses" (none by
// default) and a cancel before a given file of a copy; records the boxes it was asked to show as
// "title|text".
class ZuTestPrompts : public zufile_browser::ZuFileBrowserPrompts
{
public:
    QString ChooseFile() override;
    void Warn(const QString &title, const QString &text) override { warnings << title + '|' + text; }
    void Inform(const QString &title, const QString &text) override { reports << title + '|' + text; }
    void BeginProgress(int) override {}
    bool StepProgress(int index) override { return cancelAt < 0 || index < cancelAt; }
    void EndProgress() override {}

    QString chosen;
    int chosenCount = 0;
    int cancelAt = -1;
    QStringList warnings;
    QStringList reports;
};

} // namespace zutest
