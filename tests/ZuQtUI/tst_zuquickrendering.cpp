// How the programs draw Qt Quick without OpenGL. The program runs with QT_QUICK_BACKEND unset
// (its CTest entries unset it), so Qt Quick would take OpenGL and end the program where no
// context can be made: on the offscreen platform here, and on an X server without GLX, which the
// case starts and runs a child of this program on.
#include "ZuQuickRendering.h"

#include "ZuTestChild.h"
#include "ZuTestWarningCapture.h"
#include "ZuTestXServer.h"

#include <QApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QtTest>

namespace {

const QByteArray RedPage = "import QtQuick 2.2\nRectangle { width: 60; height: 40; color: \"#ff0000\" }\n";

// The red page in a Qt Quick widget, drawn; its centre pixel (black when nothing was drawn).
QRgb DrawRedPage()
{
    QQuickWidget widget;
    widget.setResizeMode(QQuickWidget::SizeRootObjectToView);
    widget.resize(60, 40);
    QQmlComponent component(widget.engine());
    component.setData(RedPage, QUrl());
    widget.setContent(QUrl(), &component, component.create());
    widget.show();
    QImage picture;
    if (!QTest::qWaitFor([&] { return !(picture = widget.grabFramebuffer()).isNull(); }, 10000))
        return qRgb(0, 0, 0);
    return picture.pixel(picture.width() / 2, picture.height() / 2);
}

} // namespace

class TestZuQuickRendering : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawsWithoutOpenGL();
    void drawsOnAnXServerWithoutGlx();
    void chosenBackendIsKept();
    void sceneGraphErrorsAreHeard();

private:
    ZuQuickRendering::Choice m_choice = ZuQuickRendering::Choice::Kept;
};

void TestZuQuickRendering::initTestCase()
{
    m_choice = ZuQuickRendering::Setup();
}

// Without a context the software renderer is chosen, and the page is drawn.
void TestZuQuickRendering::drawsWithoutOpenGL()
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QSKIP("QT_QUICK_BACKEND is set: this case needs it unset");
    if (ZuQuickRendering::CanMakeOpenGLContext()) {
        QCOMPARE(m_choice, ZuQuickRendering::Choice::OpenGL);
    } else {
        QCOMPARE(m_choice, ZuQuickRendering::Choice::Software);
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    }
    QCOMPARE(QColor(DrawRedPage()), QColor(Qt::red));
}

void TestZuQuickRendering::drawsOnAnXServerWithoutGlx()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The child on the X server.
        drawsWithoutOpenGL();
        return;
    }
    zutest::ZuTestXServer server;
    QString error;
    if (!server.Start(&error, 30000, {QStringLiteral("-extension"), QStringLiteral("GLX")}))
        QSKIP(qPrintable(error));
    const zutest::ZuTestChildOutcome outcome = zutest::RunTestFunctionInChild(
        QStringLiteral("drawsOnAnXServerWithoutGlx"),
        {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}, {QStringLiteral("DISPLAY"), server.Display()}});
    QVERIFY2(outcome.ran && outcome.passed, qPrintable(outcome.output));
}

void TestZuQuickRendering::chosenBackendIsKept()
{
    if (qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software")) {
        // The child.
        QCOMPARE(m_choice, ZuQuickRendering::Choice::Kept);
        QCOMPARE(QColor(DrawRedPage()), QColor(Qt::red));
        return;
    }
    const zutest::ZuTestChildOutcome outcome = zutest::RunTestFunctionInChild(
        QStringLiteral("chosenBackendIsKept"), {{QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")}});
    QVERIFY2(outcome.ran && outcome.passed, qPrintable(outcome.output));
}

// An error of the scene graph that nobody hears ends the program in Qt; a widget or window shown
// after Setup has it heard and logged.
void TestZuQuickRendering::sceneGraphErrorsAreHeard()
{
    zutest::ZuTestWarningCapture warnings;
    QQuickWidget widget;
    widget.resize(20, 20);
    widget.show();
    emit widget.sceneGraphError(QQuickWindow::ContextNotAvailable, QStringLiteral("widget without context"));
    QQuickView view;
    view.resize(20, 20);
    view.show();
    emit view.sceneGraphError(QQuickWindow::ContextNotAvailable, QStringLiteral("window without context"));
    QVERIFY2(warnings.contains(QStringLiteral("widget without context")), qPrintable(warnings.warnings().join('\n')));
    QVERIFY2(warnings.contains(QStringLiteral("window without context")), qPrintable(warnings.warnings().join('\n')));
    QCOMPARE(warnings.matching(QStringLiteral("Qt Quick cannot draw")).size(), 2);
}

QTEST_MAIN(TestZuQuickRendering)
#include "tst_zuquickrendering.moc"
