#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QString>
#include <QStringList>

class QQuickWidget;

// Drives the scene of a shown Qt Quick widget as a user would: items are found by objectName in
// the visual tree (delegates of views included), the mouse and the keys act through real events
// on the widget. Every action first lays the scene out as a shown frame does.
class QuickDriver
{
public:
    explicit QuickDriver(QQuickWidget *view);

    // Runs deferred deletions and pending events, then renders one frame.
    void Frame() const;
    QList<QQuickItem *> Items(const QString &objectName, QQuickItem *under = nullptr) const;
    QQuickItem *Find(const QString &objectName, QQuickItem *under = nullptr) const;
    // The items of that name in reading order (top to bottom, left to right).
    QList<QQuickItem *> Delegates(const QString &objectName) const;
    // The text of the first item of that name under `under`.
    QString Text(QQuickItem *under, const QString &objectName) const;
    // The delegate named delegateName whose item labelName shows text; null when none.
    QQuickItem *Labelled(const QString &delegateName, const QString &labelName, const QString &text) const;
    QStringList Labels(const QString &delegateName, const QString &labelName) const;

    // pos is in the item's coordinates, its centre by default.
    void Click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPointF pos = QPointF(-1, -1)) const;
    // What a widget receives from a real double click: press, release, double click, release.
    void DoubleClick(QQuickItem *item) const;
    void MoveTo(QQuickItem *item, QPointF pos = QPointF(-1, -1)) const;
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    // The widget point of a position in an item (the scene covers the widget).
    QPoint WidgetPoint(QQuickItem *item, QPointF pos = QPointF(-1, -1)) const;

private:
    QQuickWidget *m_view;
};
