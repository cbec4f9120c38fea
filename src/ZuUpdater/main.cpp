// The updater program: one update road per start, one running instance per program folder, exit
// code 3 in every case. It reads no arguments.
#include "ZuLog.h"
#include "ZuSingleInstance.h"
#include "ZuUpdater.h"
#include "ZuUpdaterSettings.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The program ends when its window is closed, never because a dialog was the last window:
    // that would also cut short a page shower or a box still to be shown.
    QApplication::setQuitOnLastWindowClosed(false);
    const QString programFolder = QCoreApplication::applicationDirPath();
    ZuUpdaterSettings::Load(programFolder);

    const ZuSingleInstance instance(programFolder);
    if (instance.IsHeldElsewhere()) {
        ZU_LOG(zulog::KindInfo, "只运行一个实例，该进程退出");
        return 3;
    }
    QDir::setCurrent(programFolder);
    g_GetUpdater();
    while (QApplication::exec() != 3) {
    }
    // The window (and what it holds) goes before the application object.
    g_ReleaseUpdater();
    return 3;
}
