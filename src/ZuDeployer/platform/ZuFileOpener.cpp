#include "ZuFileOpener.h"

#include "ZuLog.h"
#include "ZuProgramRunner.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace zudeployer {

bool ZuFileOpener::Open(const QString &path, const QString &folder)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        ZU_LOG(zulog::KindError, "%s cannot be opened: there is no such file", qUtf8Printable(path));
        return false;
    }
    if (info.isFile() && info.isExecutable())
        return ZuProgramRunner::StartDetached(info.absoluteFilePath(), folder);
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        ZU_LOG(zulog::KindError, "%s cannot be opened: no desktop in this process", qUtf8Printable(path));
        return false;
    }
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
        return true;
    ZU_LOG(zulog::KindError, "the desktop could not open %s", qUtf8Printable(path));
    return false;
}

} // namespace zudeployer
