#pragma once

#include "zuqtui_global.h"

#include <QQuickWidget>

// The view under the library's file views and pages (the page shower, the native-window host,
// the file browser): a Qt Quick widget whose QML reaches
// - the types of module "com.zutv" 1.0: TreeItemFile, TreeCmdItemFile, ZuQuickCmd and
//   ItemMouseWheel;
// - the context properties "ZuQMLDebuger", "ZuQMLTimer" and "ZuQMLHelper" (the process-wide
//   support objects);
// - its own size as ZU_Width / ZU_Height (of the object a page is given as "ZU_QuickWidget").
// Mouse-wheel turns with Ctrl change the helper's icon size, other turns go to the active
// ItemMouseWheel. Drag and drop events are left to the widget that holds the view.
// Where no OpenGL context can be made it draws with Qt Quick's software renderer, whoever holds it
// (ZuQuickRendering, before the view makes its scene).
class ZUQTUI_EXPORT ZuDeclarativeView : public QQuickWidget
{
    Q_OBJECT
    Q_PROPERTY(int ZU_Width READ GetWidth NOTIFY SizeChanged)
    Q_PROPERTY(int ZU_Height READ GetHeight NOTIFY SizeChanged)

public:
    explicit ZuDeclarativeView(QWidget *parent = nullptr);

    // 100 x 100 until the first resize, then the size of the last resize event.
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    Q_INVOKABLE void testClicked() {}

    // The "com.zutv" 1.0 types of the file views; once per process (every view calls it).
    static void registerTypes();

signals:
    void SizeChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int m_width = 100;
    int m_height = 100;
};
