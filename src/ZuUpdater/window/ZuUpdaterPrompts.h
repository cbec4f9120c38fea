#pragma once

#include <QList>
#include <QMessageBox>
#include <QSize>
#include <QString>
#include <QStringList>

namespace zupage_shower {
class PageInfo;
}

// The boxes and the page shower of the updater, on the GUI thread. Each box has no parent window,
// the first button as default and no escape button. With the automatic answer of
// ZuUpdaterSettings they are still made and run, but answer by themselves at once (a box clicks
// the chosen button, the page shower closes) and log what they showed.
class ZuUpdaterPrompts
{
public:
    // Shows a box with the buttons in order and returns the index of the one chosen; a box closed
    // without a button counts as its last button. A box with a cancel button (its index in
    // cancelButton) is answered by that button under either automatic answer: an unattended run
    // that answered "retry" would repeat a failing command for ever.
    static int Ask(QMessageBox::Icon icon, const QString &title, const QString &text, const QStringList &buttons,
                   int cancelButton = -1);

    // Shows the pages one after another in the page shower (taking them over), modal.
    static void ShowPages(const QList<zupage_shower::PageInfo *> &pages, const QString &title,
                          const QSize &minimumSize);
};
