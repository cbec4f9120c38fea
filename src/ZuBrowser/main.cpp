#include "TransUsername.h"
#include "ZuBSettings.h"
#include "ZuBUpdaterLauncher.h"
#include "ZuBaseFunction.h"
#include "ZuBrowser.h"

#include "ClientTranslater.h"
#include "FTcpClient.h"
#include "FTcpClientManger.h"
#include "ZuQuickRendering.h"

#include <QApplication>

#include <memory>

// The browser: starts the updater, prepares the command client and the translation client, and
// shows the main window until it is closed. Settings: "ZuBrowser.ini" beside the program.
int main(int argc, char *argv[])
{
    zubasefunction::EnsureRuntimeDirectory();
    if (!zubasefunction::RequireDisplay(argc, argv, "ZuBrowser"))
        return 1;
    QApplication app(argc, argv);
    ZuQuickRendering::Setup();
    const ZuBSettings settings;
    settings.logProgramFile();
    if (!settings.skipUpdater())
        ZuBUpdaterLauncher::start(QCoreApplication::applicationDirPath());

    // Only host and port are stored: the browser queues no command, so nothing connects.
    FTcpClientManger::instance();
    FTcpClientManger::GetTcpClient(QStringLiteral("client"))->InitTcpClient(settings.serviceHost(),
                                                                             settings.commandPort());
    ClientTranslater::instance().init(settings.serviceHost().toStdString(), settings.translateTcpPort(),
                                      settings.translateUdpPort(), settings.translateSslPort(),
                                      settings.translateTimeoutMs());

    int code = 0;
    {
        auto window = std::make_unique<ZuBrowser>(settings);
        window->show();
        code = app.exec();
    }
    // The window's close has ended the translation client; a loop left another way has not.
    ClientTranslater::instance().end();
    TransUsername::destroyInstance();
    return code;
}
