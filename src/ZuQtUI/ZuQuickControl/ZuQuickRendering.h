#pragma once

#include "zuqtui_global.h"

#include <QObject>
#include <QQuickWindow>
#include <QString>

class QWidget;

// How the suite draws Qt Quick. Qt Quick draws with OpenGL unless told otherwise, and ends the
// program (a fatal message, SIGABRT) when no OpenGL context can be made: on the offscreen
// platform, on a machine without a GPU or an X server without GLX. Setup decides, before the
// first Qt Quick window or widget exists:
// - when no OpenGL context can be made, Qt Quick's software renderer is chosen; a backend chosen
//   before (QT_QUICK_BACKEND, QMLSCENE_DEVICE, or QQuickWindow::setSceneGraphBackend) is kept;
// - every Qt Quick window and widget that is shown or resized afterwards has its scene graph
//   error heard: it is logged as a warning and the window stays empty, where Qt would end the
//   program.
// Every Qt Quick host of this library runs it before its widget makes its scene (through
// PreparedParent), so a program that embeds one needs to do nothing; the suite's programs also
// call it right after their application object is made, which covers their own Qt Quick windows.
// The object lives as a child of the application object.
class ZUQTUI_EXPORT ZuQuickRendering : public QObject
{
    Q_OBJECT

public:
    enum class Choice {
        // A backend was chosen before Setup: left as it is.
        Kept,
        OpenGL,
        Software
    };

    // Decides once per process (later calls answer the first decision) and needs the application
    // object (without one it does nothing and answers Kept). Runs on the GUI thread.
    static Choice Setup();

    // Setup, then the parent unchanged: a Qt Quick widget passes its parent through it to its
    // QQuickWidget base, whose constructor already makes the scene graph's context.
    static QWidget *PreparedParent(QWidget *parent);

    // True when this machine gives an OpenGL context that can be made current.
    static bool CanMakeOpenGLContext();

    // What a program does with a scene graph error: the warning, nothing more.
    static void HearSceneGraphError(QQuickWindow::SceneGraphError error, const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ZuQuickRendering(QObject *parent);
};
