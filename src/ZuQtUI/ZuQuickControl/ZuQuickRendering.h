#pragma once

#include "zuqtui_global.h"

#include <QObject>
#include <QQuickWindow>
#include <QString>

// How the suite's programs draw Qt Quick. Qt Quick draws with OpenGL unless told otherwise, and
// ends the program (a fatal message, SIGABRT) when no OpenGL context can be made: on the
// offscreen platform, on a machine without a GPU or an X server without GLX. Each program calls
// Setup once, right after its application object is made and before any Qt Quick window or
// widget exists:
// - when no OpenGL context can be made, Qt Quick's software renderer is chosen; a backend chosen
//   before (QT_QUICK_BACKEND, QMLSCENE_DEVICE, or QQuickWindow::setSceneGraphBackend) is kept;
// - every Qt Quick window and widget that is shown or resized afterwards has its scene graph
//   error heard: it is logged as a warning and the window stays empty, where Qt would end the
//   program.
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

    static Choice Setup();

    // True when this machine gives an OpenGL context that can be made current.
    static bool CanMakeOpenGLContext();

    // What a program does with a scene graph error: the warning, nothing more.
    static void HearSceneGraphError(QQuickWindow::SceneGraphError error, const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ZuQuickRendering(QObject *parent);
};
