/*
 * Shows a ZuSC_QuickWidget, loads QML into it from text or a URL, and feeds it synthetic mouse and
 * keyboard input. Loading and input both end in settle(), so a test can check the outcome right
 * after the call. Pointer input first passes through scenePoint(), which renders a frame before it
 * maps item coordinates to the widget. Registry methods are invoked by name through the
 * meta-object system, which does not check C++ access.
 */
#include "ZuQmlTestHost.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

namespace zutest {

// Activation and focus are needed because a QML item has active focus only while its window is
// active. A host that is not exposed only causes a warning.
ZuQmlTestHost::ZuQmlTestHost(const QSize &size)
    : m_host(std::make_unique<ZuSC_QuickWidget>())
{
    m_host->resize(size);
    m_host->show();
    QApplication::setActiveWindow(m_host.get());
    m_host->setFocus();
    if (!QTest::qWaitForWindowExposed(m_host.get()))
        qWarning("the test host was not exposed");
}

// Members go in reverse order: the host first, then m_guard, so warnings raised during teardown
// are still recorded.
ZuQmlTestHost::~ZuQmlTestHost() = default;

bool ZuQmlTestHost::load(const QByteArray &qml)
{
    // Nothing is read from this URL; its folder is where the type names in the text are looked up.
    const QUrl url(QStringLiteral("qrc:/ZuQtUI/QML22/ZuSC/ZuTestDocument.qml"));
    auto component = std::make_unique<QQmlComponent>(m_host->engine());
    component->setData(qml, url);
    if (!component->isReady()) {
        qWarning("%s", qPrintable(component->errorString()));
        return false;
    }
    QObject *object = component->create(m_host->rootContext());
    if (!object) {
        qWarning("%s", qPrintable(component->errorString()));
        return false;
    }
    m_host->setContent(url, component.release(), object);
    settle();
    // False also for a document that loads but whose root is not a QQuickItem.
    return root() != nullptr;
}

bool ZuQmlTestHost::loadUrl(const QUrl &url)
{
    m_host->setSource(url);
    settle();
    return m_host->status() == QQuickWidget::Ready && root();
}

QQuickItem *ZuQmlTestHost::root() const
{
    return m_host ? m_host->rootObject() : nullptr;
}

QQuickItem *ZuQmlTestHost::find(const QString &objectName, QQuickItem *under) const
{
    // Delegates of views are children of the visual tree only, so walk that one, in order.
    QQuickItem *from = under ? under : root();
    if (!from)
        return nullptr;
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = find(objectName, child))
            return found;
    }
    return nullptr;
}

int ZuQmlTestHost::createControlKey(const QString &kind, const QString &name)
{
    // Stays -2 when the method cannot be invoked.
    int key = -2;
    QMetaObject::invokeMethod(&core(), "createControlKey", Q_RETURN_ARG(int, key),
                              Q_ARG(QString, kind), Q_ARG(QString, name));
    return key;
}

QObject *ZuQmlTestHost::getControlByKey(int key)
{
    QObject *control = nullptr;
    QMetaObject::invokeMethod(&core(), "getControlByKey", Q_RETURN_ARG(QObject *, control), Q_ARG(int, key));
    return control;
}

void ZuQmlTestHost::frame()
{
    settle();
    m_host->grabFramebuffer();
}

QPoint ZuQmlTestHost::scenePoint(QQuickItem *item, QPointF pos)
{
    frame();
    // One negative coordinate is enough to select the centre: (20, 10) for an item of 40 by 20.
    if (pos.x() < 0 || pos.y() < 0)
        pos = QPointF(item->width() / 2, item->height() / 2);
    return item->mapToScene(pos).toPoint();
}

void ZuQmlTestHost::click(QQuickItem *item, Qt::MouseButton button, QPointF pos)
{
    QTest::mouseClick(m_host.get(), button, Qt::NoModifier, scenePoint(item, pos));
    settle();
}

void ZuQmlTestHost::doubleClick(QQuickItem *item, QPointF pos)
{
    // What a widget receives from a real double click: press, release, double click, release.
    const QPoint point = scenePoint(item, pos);
    QTest::mouseClick(m_host.get(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(m_host.get(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(m_host.get(), Qt::LeftButton, Qt::NoModifier, point);
    settle();
}

void ZuQmlTestHost::press(QQuickItem *item, QPointF pos)
{
    QTest::mousePress(m_host.get(), Qt::LeftButton, Qt::NoModifier, scenePoint(item, pos));
    settle();
}

void ZuQmlTestHost::moveTo(QQuickItem *item, QPointF pos)
{
    QTest::mouseMove(m_host.get(), scenePoint(item, pos));
    settle();
}

void ZuQmlTestHost::keyClicks(const QString &text)
{
    QTest::keyClicks(m_host.get(), text);
    settle();
}

void ZuQmlTestHost::key(Qt::Key key)
{
    QTest::keyClick(m_host.get(), key);
    settle();
}

void ZuQmlTestHost::settle()
{
    // Outside a running event loop processEvents() alone may leave deleteLater() objects alive, so
    // their deletion is sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void ZuQmlTestHost::destroyHost()
{
    // From here on root() and find() return null, while host() and core() must not be called.
    m_host.reset();
    settle();
}

} // namespace zutest
