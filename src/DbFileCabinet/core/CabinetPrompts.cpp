/*
 * Puts the cabinet's questions to the user through modal Qt calls, so the answer comes back as the
 * return value and the caller waits for it. Opening a file only passes its path to the desktop as
 * a local file URL.
 */
#include "CabinetPrompts.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

namespace file_browser {

CabinetPrompts::CabinetPrompts() = default;
CabinetPrompts::~CabinetPrompts() = default;

bool CabinetPrompts::AskYesNo(const QString &title, const QString &text)
{
    return QMessageBox::warning(nullptr, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
           == QMessageBox::Yes;
}

bool CabinetPrompts::AskText(const QString &title, const QString &label, QString *text)
{
    bool accepted = false;
    const QString answer = QInputDialog::getText(nullptr, title, label, QLineEdit::Normal, QString(), &accepted);
    // On cancel, *text keeps what the caller had in it. A null text is allowed when just the
    // consent matters.
    if (accepted && text)
        *text = answer;
    return accepted;
}

QString CabinetPrompts::ChooseFolder(const QString &caption, const QString &start)
{
    return QFileDialog::getExistingDirectory(nullptr, caption, start,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

int CabinetPrompts::ChooseAction(const QPoint &globalPos, const QStringList &actions)
{
    QMenu menu;
    QList<QAction *> items;
    for (const QString &text : actions)
        items.append(menu.addAction(text));
    // The items stand in the order of actions, so the position is the caller's index. A dismissed
    // menu returns null, which is not in the list and gives -1.
    return items.indexOf(menu.exec(globalPos));
}

void CabinetPrompts::OpenWithDesktop(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace file_browser
