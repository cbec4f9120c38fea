/*
 * Drives a QML scene inside a QQuickWidget as a user would, and reads back what it shows. Items
 * are found by objectName in the visual tree, their positions are turned into widget points, and
 * QTest sends the mouse and key events to the view. Frame brings the scene up to date around these
 * steps, since positions and delegates are reliable only after pending events and layout have run.
 * Returned item pointers belong to the scene and may dangle after a later Frame.
 */
#include "QuickDriver.h"

#include <QCoreApplication>
#include <QQuickWidget>
#include <QtTest>

#include <algorithm>

QuickDriver::QuickDriver(QQuickWidget *view)
    : m_view(view)
{
}

void QuickDriver::Frame() const
{
    // Objects given to deleteLater are removed explicitly, as processEvents alone can leave them
    // alive when no event loop is running, and old delegates would still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Grabbing forces a render, which also runs the pending layout; the image itself is dropped.
    m_view->grabFramebuffer();
}

QList<QQuickItem *> QuickDriver::Items(const QString &objectName, QQuickItem *under) const
{
    QList<QQuickItem *> found;
    QQuickItem *from = under ? under : m_view->rootObject();
    // There is no root object when the QML failed to load; the search then finds nothing.
    if (!from)
        return found;
    const QList<QQuickItem *> children = from->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == objectName)
            found.append(child);
        // Depth first, with a match listed before matches inside it. The starting item itself is
        // not tested.
        found += Items(objectName, child);
    }
    return found;
}

QQuickItem *QuickDriver::Find(const QString &objectName, QQuickItem *under) const
{
    const QList<QQuickItem *> found = Items(objectName, under);
    return found.isEmpty() ? nullptr : found.first();
}

QList<QQuickItem *> QuickDriver::Delegates(const QString &objectName) const
{
    Frame();
    QList<QQuickItem *> found = Items(objectName);
    // Child order need not follow the screen, so sort by scene position into reading order: items
    // at (50,0), (0,20) and (0,0) come out as (0,0), (50,0), (0,20).
    std::sort(found.begin(), found.end(), [](const QQuickItem *l, const QQuickItem *r) {
        const QPointF a = l->mapToScene(QPointF());
        const QPointF b = r->mapToScene(QPointF());
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    return found;
}

QString QuickDriver::Text(QQuickItem *under, const QString &objectName) const
{
    const QQuickItem *item = Find(objectName, under);
    // A missing label and an empty one both read as an empty string, so Labelled with empty text
    // also matches a delegate that has no such label.
    return item ? item->property("text").toString() : QString();
}

QQuickItem *QuickDriver::Labelled(const QString &delegateName, const QString &labelName, const QString &text) const
{
    for (QQuickItem *item : Delegates(delegateName)) {
        if (Text(item, labelName) == text)
            return item;
    }
    return nullptr;
}

QStringList QuickDriver::Labels(const QString &delegateName, const QString &labelName) const
{
    QStringList labels;
    for (QQuickItem *item : Delegates(delegateName))
        labels.append(Text(item, labelName));
    return labels;
}

QPoint QuickDriver::WidgetPoint(QQuickItem *item, QPointF pos) const
{
    // A negative coordinate asks for the centre: an item of 100 by 20 gives (50,10) in its own
    // coordinates.
    if (pos.x() < 0 || pos.y() < 0)
        pos = QPointF(item->width() / 2, item->height() / 2);
    return item->mapToScene(pos).toPoint();
}

void QuickDriver::Click(QQuickItem *item, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF pos) const
{
    // Settles the layout before the point is computed; the second Frame lets the effects of the
    // click take place before the caller looks.
    Frame();
    QTest::mouseClick(m_view, button, modifiers, WidgetPoint(item, pos));
    Frame();
}

void QuickDriver::DoubleClick(QQuickItem *item) const
{
    Frame();
    // Computed once up front, because the first click may move or even destroy the item, and the
    // whole sequence must land on one spot.
    const QPoint point = WidgetPoint(item);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(m_view, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, point);
    Frame();
}

void QuickDriver::MoveTo(QQuickItem *item, QPointF pos) const
{
    Frame();
    // The pointer may already rest there (left by an earlier window): a move to where it is
    // would not reach the scene.
    const QPoint point = WidgetPoint(item, pos);
    QTest::mouseMove(m_view, point - QPoint(1, 1));
    QTest::mouseMove(m_view, point);
    Frame();
}

void QuickDriver::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) const
{
    // The key is sent to the view and reaches the scene item that has focus, so give the target
    // focus first.
    QTest::keyClick(m_view, key, modifiers);
    Frame();
}
