#include "ZuBUpdaterLauncher.h"

#include "ZuLog.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

const char ZuBUpdaterLauncher::ProgramName[] = "ZuUpdater";

bool ZuBUpdaterLauncher::start(const QString &programFolder)
{
    const QDir folder(programFolder);
    const QString program = folder.absoluteFilePath(QLatin1String(ProgramName));
    const QFileInfo info(program);
    if (!folder.isAbsolute() || !info.isFile() || !info.isExecutable()) {
        ZU_LOG(zulog::KindInfo, "1_startUpdater: no updater at %s", program.toUtf8().constData());
        return false;
    }
    if (!QProcess::startDetached(program, QStringList(), folder.absolutePath())) {
        ZU_LOG(zulog::KindError, "2_startUpdater: %s did not start", program.toUtf8().constData());
        return false;
    }
    return true;
}
