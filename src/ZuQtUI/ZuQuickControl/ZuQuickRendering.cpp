/*
 * Settles how Qt Quick draws and catches its scene graph errors. Setup puts one event filter on
 * the application object, then decides the backend by a trial OpenGL context, unless one is
 * already named. The filter connects each Qt Quick window or widget to HearSceneGraphError at the
 * first event it sees that can precede drawing.
 */
#include "ZuQuickRendering.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQuickWidget>
#include <QSGRendererInterface>

namespace {

// The choice of the software renderer is told at info level, off unless the category is
// switched on (QT_LOGGING_RULES="zu.qtui.rendering.info=true"); scene graph errors are warnings.
Q_LOGGING_CATEGORY(lcRendering, "zu.qtui.rendering", QtWarningMsg)

const char *const HeardProperty = "_zu_sceneGraphErrorHeard";

bool BackendChosenBefore()
{
    // A variable that is set but empty counts as no choice, so the OpenGL trial still runs.
    return !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE")
           || !QQuickWindow::sceneGraphBackend().isEmpty();
}

} // namespace

ZuQuickRendering::ZuQuickRendering(QObject *parent)
    : QObject(parent)
{
}

ZuQuickRendering::Choice ZuQuickRendering::Setup()
{
    // The backend is the process's: chosen once, and Qt reads it when the first scene is made.
    static bool decided = false;
    static Choice choice = Choice::Kept;

    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Returns before the decision is marked as made, so a call that comes too early does not use
    // it up.
    if (!application)
        return Choice::Kept;
    // Looked up on each call, apart from the decision: a second application object in the same
    // process gets its own filter, while the backend stays as decided.
    if (!application->findChild<ZuQuickRendering *>(QString(), Qt::FindDirectChildrenOnly))
        application->installEventFilter(new ZuQuickRendering(application));
    if (decided)
        return choice;
    decided = true;
    if (BackendChosenBefore()) {
        choice = Choice::Kept;
    } else if (CanMakeOpenGLContext()) {
        choice = Choice::OpenGL;
    } else {
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        qCInfo(lcRendering, "no OpenGL context can be made here: Qt Quick draws with its software renderer");
        choice = Choice::Software;
    }
    return choice;
}

QWidget *ZuQuickRendering::PreparedParent(QWidget *parent)
{
    Setup();
    return parent;
}

bool ZuQuickRendering::CanMakeOpenGLContext()
{
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    // The surface takes the format the context really got, since makeCurrent needs the two to be
    // compatible.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    // Released while both still exist; on return the surface is destroyed first, then the context.
    context.doneCurrent();
    return true;
}

void ZuQuickRendering::HearSceneGraphError(QQuickWindow::SceneGraphError error, const QString &message)
{
    qCWarning(lcRendering, "Qt Quick cannot draw (scene graph error %d): %s; the window stays empty", int(error),
              qUtf8Printable(message));
}

bool ZuQuickRendering::eventFilter(QObject *watched, QEvent *event)
{
    // The events that come before a window first draws.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Expose:
    case QEvent::PlatformSurface:
    case QEvent::UpdateRequest:
        break;
    default:
        return false;
    }
    auto *widget = qobject_cast<QQuickWidget *>(watched);
    auto *window = widget ? nullptr : qobject_cast<QQuickWindow *>(watched);
    if ((!widget && !window) || watched->property(HeardProperty).toBool())
        return false;
    // The mark sits on the object itself and goes with it, so repeated shows and resizes do not
    // connect twice and a new window starts unmarked.
    watched->setProperty(HeardProperty, true);
    if (widget)
        connect(widget, &QQuickWidget::sceneGraphError, this, &ZuQuickRendering::HearSceneGraphError);
    else
        connect(window, &QQuickWindow::sceneGraphError, this, &ZuQuickRendering::HearSceneGraphError);
    // The event is only observed; false lets it go on to its receiver.
    return false;
}
