/*
 * Sets up a file browser widget over a temporary folder tree and sends it drags as plain Qt
 * events. The constructor makes the files first, then the manager, then the widget that takes it,
 * and last hands over the prompts; the raw pointers kept here do not own either object.
 */
#include "ZuTestBrowser.h"

#include "ZuTestFileManager.h"
#include "ZuTestFolder.h"
#include "ZuTestPrompts.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>

namespace zutest {

ZuTestBrowser::ZuTestBrowser(const QStringList &rootEntries, const QStringList &srcEntries, qint64 maxFileSize,
                             const std::function<void(ZuTestFileManager &)> &setUp)
    : root(m_dir.path() + QStringLiteral("/root"))
    , src(m_dir.path() + QStringLiteral("/src"))
{
    // src gets its own mkpath because MakeFolderTree creates nothing for an empty list.
    if (!MakeFolderTree(root, rootEntries) || !QDir().mkpath(src) || !MakeFolderTree(src, srcEntries))
        qWarning("cannot make the test folders under %s", qPrintable(m_dir.path()));
    manager = new ZuTestFileManager(root);
    manager->toolbarCmds = {zufile_browser::ZuQuickCmd(1, QStringLiteral("刷新"))};
    manager->rowCmds = {zufile_browser::ZuQuickCmd(2, QStringLiteral("上传"))};
    // Runs before the widget exists, so the widget's constructor already meets the adjusted
    // manager.
    if (setUp)
        setUp(*manager);
    widget = std::make_unique<zufile_browser::ZuFileBrowserWidget>(
        zufile_browser::ZuInitParam(200, 110, maxFileSize, QString()), manager);
    auto answers = std::make_unique<ZuTestPrompts>();
    // Taken before the move below, which leaves answers empty.
    prompts = answers.get();
    widget->SetPrompts(std::move(answers));
    widget->SetRefreshDelay(10);
}

ZuTestBrowser::~ZuTestBrowser() = default;

QList<QUrl> ZuTestBrowser::sources(const QStringList &names) const
{
    QList<QUrl> urls;
    for (const QString &name : names)
        urls << QUrl::fromLocalFile(src + QLatin1Char('/') + name);
    return urls;
}

bool ZuTestBrowser::drop(QWidget *target, const QMimeData &data) const
{
    const QPoint point(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // Sent even when the enter event was refused; the result reports the enter event alone.
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted();
}

} // namespace zutest
