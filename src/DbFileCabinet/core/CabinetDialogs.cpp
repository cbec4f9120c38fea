/*
 * Asks and informs through QMessageBox's static calls, which block until the box is closed, so
 * they belong in the GUI thread. Leaving the question in any way other than Yes counts as No.
 */
#include "CabinetDialogs.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace file_browser {

CabinetDialogs::CabinetDialogs() = default;
CabinetDialogs::~CabinetDialogs() = default;

bool CabinetDialogs::AskYesNo(const QString &title, const QString &text)
{
    return QMessageBox::warning(nullptr, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
           == QMessageBox::Yes;
}

void CabinetDialogs::ShowInformation(const QString &title, const QString &text)
{
    QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
}

void CabinetDialogs::OpenWithDesktop(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace file_browser
