// The updater program: one update road per start, one running instance per program folder, exit
// code 3 in every case. It reads no arguments.
#include "ZuBaseFunction.h"
#include "ZuInstallationAuthority.h"
#include "ZuLog.h"
#include "ZuPlatformMessages.h"
#include "ZuQuickRendering.h"
#include "ZuRunReport.h"
#include "ZuSingleInstance.h"
#include "ZuUpdater.h"
#include "ZuUpdaterSettings.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    ZuRunReport::Begin();
    zubasefunction::EnsureRuntimeDirectory();
    // Run without a display (a service, a cron job, ssh), the program still does its work on the
    // offscreen platform; nobody could answer its boxes there, so unless told otherwise they
    // answer by themselves with their first button (ZuUpdaterSettings).
    const bool headless = !zubasefunction::HasDisplayOrPlatform(argc, argv);
    // A display that no server answers (an ended ssh -X, a stopped X server) would abort the
    // program when the application object is made: the offscreen platform stands behind Qt's own
    // choice, xcb (a Wayland session chooses for itself and is left alone).
    const bool offscreenBehind = !headless && !zubasefunction::PlatformChosen(argc, argv)
                                 && qgetenv("XDG_SESSION_TYPE") != QByteArrayLiteral("wayland");
    if (headless)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (offscreenBehind)
        qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    // What Qt says of the display it cannot reach is said by the program's own log line below.
    std::unique_ptr<ZuPlatformMessages> platformMessages;
    if (offscreenBehind)
        platformMessages = std::make_unique<ZuPlatformMessages>();
    QApplication application(argc, argv);
    const bool unreachable = offscreenBehind && QGuiApplication::platformName() == QLatin1String("offscreen");
    if (unreachable)
        platformMessages->Drop();
    platformMessages.reset();
    // The programs the update starts find the environment as it was given.
    if (offscreenBehind)
        qunsetenv("QT_QPA_PLATFORM");
    if ((headless || unreachable) && !qEnvironmentVariableIsSet("ZU_UPDATER_AUTO_ANSWER"))
        qputenv("ZU_UPDATER_AUTO_ANSWER", "first");
    // The highlight pages are Qt Quick: without OpenGL they are drawn in software.
    ZuQuickRendering::Setup();
    // The program ends when its window is closed, never because a dialog was the last window:
    // that would also cut short a page shower or a box still to be shown.
    QApplication::setQuitOnLastWindowClosed(false);
    const QString programFolder = QCoreApplication::applicationDirPath();
    // Before anything is logged: every file the program writes, its log included (also that of a
    // second instance), goes below its own folder, never into the folder it was started from.
    if (!QDir::setCurrent(programFolder)) {
        std::fprintf(stderr, "ZuUpdater: cannot enter its folder %s\n", qUtf8Printable(programFolder));
        return 3;
    }
    if (headless)
        ZU_LOG(zulog::KindInfo, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set): running offscreen, "
                                "boxes answered by ZU_UPDATER_AUTO_ANSWER=%s",
               qgetenv("ZU_UPDATER_AUTO_ANSWER").constData());
    if (unreachable)
        ZU_LOG(zulog::KindInfo, "display %s cannot be reached: running offscreen, boxes answered by "
                                "ZU_UPDATER_AUTO_ANSWER=%s",
               qEnvironmentVariableIsEmpty("DISPLAY") ? "(DISPLAY unset)" : qgetenv("DISPLAY").constData(),
               qgetenv("ZU_UPDATER_AUTO_ANSWER").constData());

    const ZuSingleInstance instance(programFolder);
    if (instance.IsHeldElsewhere()) {
        ZU_LOG(zulog::KindInfo, "只运行一个实例，该进程退出");
        ZuRunReport::End(ZuRunReport::Outcome::Busy);
        return 3;
    }
    ZuUpdaterSettings::Load(programFolder);
    ZuInstallationAuthority::TrustForHttps(programFolder);
    g_GetUpdater();
    while (QApplication::exec() != 3) {
    }
    // The window (and what it holds) goes before the application object.
    g_ReleaseUpdater();
    return 3;
}
