/*
 * Shows modal boxes and the page window, and answers them itself when the settings ask for
 * automatic answers. Ask maps the clicked button to its index among the given labels, and
 * ShowPages blocks until its window is closed.
 */
#include "ZuUpdaterPrompts.h"

#include "PageInfo.h"
#include "ZuLog.h"
#include "ZuPageShower.h"
#include "ZuUpdaterSettings.h"

#include <QPushButton>
#include <QTimer>

int ZuUpdaterPrompts::Ask(QMessageBox::Icon icon, const QString &title, const QString &text,
                          const QStringList &buttons, int cancelButton)
{
    QMessageBox box(icon, title, text);
    QList<QAbstractButton *> made;
    // Action roles: Qt would take a lone "reject" button as the escape button.
    for (const QString &label : buttons)
        made.append(box.addButton(label, QMessageBox::ActionRole));
    if (!made.isEmpty())
        box.setDefaultButton(static_cast<QPushButton *>(made.first()));

    const ZuUpdaterSettings::AutoAnswer automatic = ZuUpdaterSettings::GetAutoAnswer();
    if (automatic != ZuUpdaterSettings::AutoAnswer::None && !made.isEmpty()) {
        // A cancelButton inside the list wins over the setting: with two buttons and cancelButton
        // 1, the second is clicked even for First. With -1, First takes the first button and any
        // other automatic setting the last.
        QAbstractButton *chosen = cancelButton >= 0 && cancelButton < made.size() ? made.at(cancelButton)
                                  : automatic == ZuUpdaterSettings::AutoAnswer::First ? made.first()
                                                                                      : made.last();
        ZU_LOG(zulog::KindInfo, "automatic answer to the box \"%s\": \"%s\" [%s] -> %s", qUtf8Printable(title),
               qUtf8Printable(text), qUtf8Printable(buttons.join(QLatin1Char('|'))), qUtf8Printable(chosen->text()));
        // The zero timer fires only once exec runs the event loop; a direct click here would come
        // before the box is open.
        QTimer::singleShot(0, chosen, &QAbstractButton::click);
    }
    box.exec();
    const int index = made.indexOf(box.clickedButton());
    // A box closed without one of these buttons counts as its last one: with "确定" and "忽略" that is
    // 1. An empty list gives -1.
    return index >= 0 ? index : made.size() - 1;
}

void ZuUpdaterPrompts::ShowPages(const QList<zupage_shower::PageInfo *> &pages, const QString &title,
                                 const QSize &minimumSize)
{
    // The paths are copied before shower receives the pages, so the log line below does not need
    // the page objects any more.
    QStringList paths;
    for (const zupage_shower::PageInfo *page : pages)
        paths.append(page->GetPath());
    zupage_shower::ZuPageShower shower(pages);
    shower.setMinimumSize(minimumSize);
    shower.setWindowTitle(title);
    if (ZuUpdaterSettings::GetAutoAnswer() != ZuUpdaterSettings::AutoAnswer::None) {
        ZU_LOG(zulog::KindInfo, "automatic close of the page shower \"%s\": %s", qUtf8Printable(title),
               qUtf8Printable(paths.join(QLatin1Char('|'))));
        QTimer::singleShot(0, &shower, &QDialog::accept);
    }
    shower.exec();
}
