/*
 * Shows Qt's standard dialogs without a parent window and keeps one progress dialog between
 * BeginProgress and EndProgress. Outside that span m_progress is null: StepProgress then lets the
 * work go on and EndProgress has nothing to close.
 */
#include "ZuFileBrowserPrompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStandardPaths>

namespace zufile_browser {

ZuFileBrowserPrompts::ZuFileBrowserPrompts() = default;

ZuFileBrowserPrompts::~ZuFileBrowserPrompts() = default;

QString ZuFileBrowserPrompts::ChooseFile()
{
    return QFileDialog::getOpenFileName(nullptr, QStringLiteral("选择文件"),
                                        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                        QCoreApplication::translate("ZuFileBrowserWidget", "All Files (*)"));
}

void ZuFileBrowserPrompts::Warn(const QString &title, const QString &text)
{
    QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

void ZuFileBrowserPrompts::Inform(const QString &title, const QString &text)
{
    QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
}

void ZuFileBrowserPrompts::BeginProgress(int count)
{
    // Steps run from 0 to count - 1, so for three files the values are 0, 1 and 2. The maximum is
    // not reached and the dialog does not reset itself before EndProgress.
    m_progress = std::make_unique<QProgressDialog>(QStringLiteral("正在复制文件..."), QStringLiteral("取消"), 0, count);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setWindowTitle(QStringLiteral("拷贝进度"));
    m_progress->setMinimumDuration(0);
    m_progress->show();
    m_progress->setValue(0);
}

bool ZuFileBrowserPrompts::StepProgress(int index)
{
    if (!m_progress)
        return true;
    if (m_progress->wasCanceled())
        return false;
    m_progress->setValue(index);
    // Lets the cancel click arrive. It is noticed by the next StepProgress, so the file at this
    // index is still handled.
    QCoreApplication::processEvents();
    return true;
}

void ZuFileBrowserPrompts::EndProgress()
{
    if (m_progress)
        m_progress->close();
    m_progress.reset();
}

} // namespace zufile_browser
