// A small program that uses the keyed timer and the QML helper and then ends, for
// tst_zuqtui_cleanexit: it must end with the code it returns, with the timer's thread ended and
// the timer gone once the application object has gone.
//     zuqtui_exitprobe [loop|noloop]
// "loop" returns once a timer wait has run out in the event loop; "noloop" returns at once.
#include "ZuQMLHelper.h"
#include "ZuTimer.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace {

int useTimerAndHelper(QApplication &app, QPointer<ZuTimer> &timer)
{
    timer = ZuTimer::instance();
    ZuQMLHelper::instance()->beginTipsWait();
    timer->waitTime(QStringLiteral("probe"), 20);
    if (app.arguments().value(1) == QLatin1String("noloop"))
        return 7;

    QObject::connect(timer, &ZuTimer::waitOut, &app, [](const QString &key) {
        if (key == QLatin1String("probe"))
            QCoreApplication::exit(0);
    });
    QTimer::singleShot(5000, &app, [] { QCoreApplication::exit(1); });
    return app.exec() == 0 ? 7 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QPointer<ZuTimer> timer;
    int code = 0;
    {
        QApplication app(argc, argv);
        code = useTimerAndHelper(app, timer);
    }
    if (timer) {
        std::fputs("the timer outlived the application object\n", stderr);
        return 2;
    }
    return code;
}
