#pragma once

#include "ZuTestWarningCapture.h"
#include "ZuSC_ObjectCore.h"
#include "ZuSC_QuickWidget.h"

#include <QPointF>
#include <QQuickItem>
#include <QSize>

#include <memory>

class ZuASC_Object;

namespace zutest {

// A shown ZuSC_QuickWidget for one test, with the QML warnings of its lifetime recorded, and
// the mouse and keyboard driven on its QML items.
class ZuQmlTestHost
{
public:
    explicit ZuQmlTestHost(const QSize &size = QSize(400, 300));
    ~ZuQmlTestHost();
    ZuQmlTestHost(const ZuQmlTestHost &) = delete;
    ZuQmlTestHost &operator=(const ZuQmlTestHost &) = delete;

    // Loads a document written as if it lay beside the control files, so it can use
    // ZuSC_Button and its sisters by name. False when it does not load.
    bool load(const QByteArray &qml);
    bool loadUrl(const QUrl &url);

    ZuSC_QuickWidget &host() { return *m_host; }
    ZuSC_ObjectCore &core() { return *m_host->getCoreObejct(); }
    QQuickItem *root() const;
    // The first item named objectName in the visual tree under `under` (the root by default),
    // depth first; null when none.
    QQuickItem *find(const QString &objectName, QQuickItem *under = nullptr) const;
    template <class T>
    T *control(const QString &name)
    {
        return qobject_cast<T *>(core().findControlByName(name));
    }
    // Calls a protected invokable of the registry, as QML does.
    int createControlKey(const QString &kind, const QString &name = QString());
    QObject *getControlByKey(int key);

    // Mouse on an item; pos is in the item's coordinates, its centre by default.
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton, QPointF pos = QPointF(-1, -1));
    void doubleClick(QQuickItem *item, QPointF pos = QPointF(-1, -1));
    void press(QQuickItem *item, QPointF pos = QPointF(-1, -1));
    void moveTo(QQuickItem *item, QPointF pos = QPointF(-1, -1));
    void keyClicks(const QString &text);
    void key(Qt::Key key);

    // Runs deferred deletions and pending events.
    static void settle();
    // Settles, then renders one frame, as the screen does before the user acts: views lay out
    // their delegates while a frame is made. The mouse helpers do this first.
    void frame();

    QStringList warnings() const { return m_guard.warnings(); }
    void clearWarnings() { m_guard.clear(); }
    // The host goes now (its QML first, then its controls).
    void destroyHost();

private:
    QPoint scenePoint(QQuickItem *item, QPointF pos);

    ZuTestWarningCapture m_guard;
    std::unique_ptr<ZuSC_QuickWidget> m_host;
};

} // namespace zutest
