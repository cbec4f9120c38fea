#pragma once

#include "zuqtui_global.h"

#include <QWidget>

class QWindow;
class ZuDeclarativeView;

// A widget that shows a QML page inside a native window of a program not built on Qt widgets.
// The native parent window is given by its window id; the widget's own native window is made a
// child of it. With the id 0 (or on a platform that cannot embed into foreign windows) the widget
// is a top-level window of its own. It holds one ZuDeclarativeView that always covers it.
// Derived widgets may take keys and drops like any widget.
class ZUQTUI_EXPORT QWinQuickWidget : public QWidget
{
    Q_OBJECT

public:
    // parentObject, when given, owns the widget: the widget dies with it. The widget itself has no
    // parent widget.
    explicit QWinQuickWidget(WId parentWindow = 0, QObject *parentObject = nullptr, Qt::WindowFlags flags = {});
    ~QWinQuickWidget() override;

    ZuDeclarativeView *GetDeclarativeView() const { return m_view; }

    // Publishes the view as "ZU_QuickWidget", loads the QML file at the local path (a relative
    // path from the current folder) and sets the style "background-color:#FF00FF".
    void LoadFile(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void __QuickInit();
    void EmbedInto(WId parentWindow);

    ZuDeclarativeView *m_view = nullptr;
    QWindow *m_nativeParent = nullptr;
};
