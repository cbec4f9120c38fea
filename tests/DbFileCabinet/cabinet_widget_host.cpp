// A program that embeds the cabinet widget as an outside host does: it makes its application
// object and the widget, and chooses nothing about how Qt Quick draws (no QT_QUICK_BACKEND, no
// call into the UI library before the widget). It shows the writing side over the test's servers
// until its scene has drawn a frame, then ends the workers and the widget and ends with 0, having
// written "scene shown" to its standard output. Where no OpenGL context can be made the widget
// must fall back to the software renderer by itself, or Qt ends the program.

#include "CabinetTestServers.h"
#include "CabinetWorkFolder.h"
#include "DbFileCabinetWidget.h"
#include "ZuDeclarativeView.h"

#include <QApplication>
#include <QImage>
#include <QQuickItem>
#include <QTest>
#include <QTextStream>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    CabinetTestServers servers;
    if (!servers.IsValid()) {
        err << "the test servers did not start: " << servers.Error() << "\n";
        return 1;
    }
    CabinetWorkFolder work(servers, {QStringLiteral("Docs")});
    if (!work.IsValid()) {
        err << work.Error() << "\n";
        return 1;
    }

    auto widget = std::make_unique<file_browser::DbFileCabinetWidget>(work.Param(false, 1000));
    widget->resize(800, 500);
    widget->show();
    ZuDeclarativeView *view = widget->GetDeclarativeView();
    QImage frame;
    const bool drawn = QTest::qWaitFor(
        [&] {
            if (view->status() != QQuickWidget::Ready || !view->rootObject())
                return false;
            frame = view->grabFramebuffer();
            return !frame.isNull();
        },
        60000);
    const int status = view->status();
    widget->CloseThreads();
    widget.reset();
    if (!drawn) {
        err << "the scene drew no frame (status " << status << ")\n";
        return 1;
    }
    out << "scene shown, " << frame.width() << "x" << frame.height() << "\n";
    return 0;
}
