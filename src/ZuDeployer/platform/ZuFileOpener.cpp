/*
 * Starts an executable regular file directly and hands any other existing path, folders included,
 * to xdg-open as a percent-encoded file URL.
 */
#include "ZuFileOpener.h"

#include "ZuLog.h"
#include "ZuProgramRunner.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace zudeployer {

bool ZuFileOpener::Open(const QString &path, const QString &folder)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        ZU_LOG(zulog::KindError, "%s cannot be opened: there is no such file", qUtf8Printable(path));
        return false;
    }
    // isFile is needed because a folder with search permission also counts as executable.
    if (info.isFile() && info.isExecutable())
        return ZuProgramRunner::StartDetached(info.absoluteFilePath(), QStringList(), folder);
    const QString url = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    return ZuProgramRunner::StartDetached(QStringLiteral("xdg-open"), QStringList{url}, folder);
}

} // namespace zudeployer
