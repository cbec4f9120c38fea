// The run command's check of the browser against the demo servers, for a machine without a
// display (it runs under Xvfb): the browser's own main window is built from the given settings
// file in the working folder, as the program builds it; the demo shop page must load, its texts
// come back translated when the translate button is pressed, its sheet must show in the form
// panel and fill the page's form, and the panel's tool must look up a word and convert an amount
// through the demo word and currency services. The window is then drawn into the screenshot file.
// Exit code 0 only when all held.
//
//   ZuBrowserCheck <settings.ini> <screenshot.png>
#include "ZuBaseFunction.h"
#include "ZuDemoCheck.h"

#include "TransUsername.h"
#include "ZuBSettings.h"
#include "ZuBrowser.h"

#include "ClientTranslater.h"
#include "ZuQuickRendering.h"

#include <QApplication>
#include <QPixmap>
#include <QTextStream>

#include <memory>

int main(int argc, char *argv[])
{
    zubasefunction::EnsureRuntimeDirectory();
    QApplication app(argc, argv);
    ZuQuickRendering::Setup();
    QTextStream err(stderr);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        err << "usage: ZuBrowserCheck <settings.ini> <screenshot.png>\n";
        return 2;
    }
    const ZuBSettings settings(arguments.at(1), ZuBSettings::defaultUserFile());
    ClientTranslater::instance().init(settings.serviceHost().toStdString(), settings.translateTcpPort(),
                                      settings.translateUdpPort(), settings.translateSslPort(),
                                      settings.translateTimeoutMs());
    QString failure;
    {
        auto window = std::make_unique<ZuBrowser>(settings);
        window->show();
        failure = ZuDemoCheck::run(*window, 60000);
        // The screens' animations (300 ms) end and the page repaints before the window is drawn.
        ZuDemoCheck::runEventLoop(1000);
        if (!window->grab().save(arguments.at(2)) && failure.isEmpty())
            failure = QStringLiteral("cannot write ") + arguments.at(2);
        window->close();
    }
    ClientTranslater::instance().end();
    TransUsername::destroyInstance();
    if (!failure.isEmpty()) {
        err << "check failed: " << failure << "\n";
        return 1;
    }
    QTextStream(stdout) << "check passed: the demo page was translated, its sheet shown and filled in, a word "
                           "looked up and an amount converted; screenshot "
                        << arguments.at(2) << "\n";
    return 0;
}
