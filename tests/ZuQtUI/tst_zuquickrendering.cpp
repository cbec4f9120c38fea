// How the programs draw Qt Quick without OpenGL. The program runs with QT_QUICK_BACKEND unset
// (its CTest entries unset it), so Qt Quick would take OpenGL and end the program where no
// context can be made: on the offscreen platform here, and on an X server without GLX, which the
// case starts and runs a child of this program on. The library's Qt Quick hosts choose by
// themselves, each in a child of this program that calls nothing before it makes the host.
#include "ZuQuickRendering.h"

#include "PageInfo.h"
#include "QWinQuickWidget.h"
#include "ZuDeclarativeView.h"
#include "ZuPageShower.h"
#include "ZuSC_DeclarativeView.h"
#include "ZuSC_QuickWidget.h"
#include "ZuTestChild.h"
#include "ZuTestWarningCapture.h"
#include "ZuTestXServer.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QByteArray RedPage = "import QtQuick 2.2\nRectangle { width: 60; height: 40; color: \"#ff0000\" }\n";

// In a child of the program, the host it is to make alone (a row name of hostsChooseByThemselves).
const char *const HostAloneVariable = "ZU_TEST_QUICK_HOST_ALONE";

// The red page in the Qt Quick widget, which shown shows, drawn; its centre pixel (black when
// nothing was drawn).
QRgb DrawRedPage(QQuickWidget &widget, QWidget &shown)
{
    widget.setResizeMode(QQuickWidget::SizeRootObjectToView);
    shown.resize(60, 40);
    widget.resize(60, 40);
    // From a file: a host may load another page over it later, which a component given to
    // setContent would not outlive.
    QTemporaryDir folder;
    QFile page(folder.filePath(QStringLiteral("red.qml")));
    if (!page.open(QIODevice::WriteOnly) || page.write(RedPage) != RedPage.size())
        return qRgb(0, 0, 0);
    page.close();
    widget.setSource(QUrl::fromLocalFile(page.fileName()));
    shown.show();
    QImage picture;
    if (!QTest::qWaitFor([&] { return !(picture = widget.grabFramebuffer()).isNull(); }, 10000))
        return qRgb(0, 0, 0);
    return picture.pixel(picture.width() / 2, picture.height() / 2);
}

QRgb DrawRedPage()
{
    QQuickWidget widget;
    return DrawRedPage(widget, widget);
}

// A Qt Quick host of the library that a program may embed, by its class name.
std::unique_ptr<QWidget> MakeHost(const QString &kind)
{
    if (kind == QLatin1String("ZuDeclarativeView"))
        return std::make_unique<ZuDeclarativeView>();
    if (kind == QLatin1String("ZuSC_QuickWidget"))
        return std::make_unique<ZuSC_QuickWidget>();
    if (kind == QLatin1String("ZuSC_DeclarativeView"))
        return std::make_unique<ZuSC_DeclarativeView>();
    if (kind == QLatin1String("QWinQuickWidget"))
        return std::make_unique<QWinQuickWidget>();
    if (kind == QLatin1String("ZuPageShower"))
        return std::make_unique<zupage_shower::ZuPageShower>(QList<zupage_shower::PageInfo *>());
    return nullptr;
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
    void hostsChooseByThemselves_data();
    void hostsChooseByThemselves();

private:
    ZuQuickRendering::Choice m_choice = ZuQuickRendering::Choice::Kept;
};

void TestZuQuickRendering::initTestCase()
{
    // A child that makes a host alone calls nothing first.
    if (qEnvironmentVariableIsEmpty(HostAloneVariable))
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

void TestZuQuickRendering::hostsChooseByThemselves_data()
{
    QTest::addColumn<QString>("host");
    for (const char *host : {"ZuDeclarativeView", "ZuSC_QuickWidget", "ZuSC_DeclarativeView", "QWinQuickWidget", "ZuPageShower"})
        QTest::newRow(host) << QString::fromLatin1(host);
}

// A program that embeds a host of the library and neither calls Setup nor chooses a backend:
// the host chooses the software renderer itself where no OpenGL context can be made, and draws.
void TestZuQuickRendering::hostsChooseByThemselves()
{
    QFETCH(QString, host);
    if (qEnvironmentVariable(HostAloneVariable) == host) {
        // The child: nothing has chosen a backend yet.
        QVERIFY(QQuickWindow::sceneGraphBackend().isEmpty());
        const std::unique_ptr<QWidget> made = MakeHost(host);
        QVERIFY(made);
        auto *view = qobject_cast<QQuickWidget *>(made.get());
        if (!view)
            view = made->findChild<QQuickWidget *>();
        QVERIFY(view);
        QCOMPARE(QColor(DrawRedPage(*view, *made)), QColor(Qt::red));
        if (!ZuQuickRendering::CanMakeOpenGLContext())
            QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
        return;
    }
    // Each host in a child of its own: the backend, once chosen, is the process's.
    const zutest::ZuTestChildOutcome outcome = zutest::RunTestFunctionInChild(
        QStringLiteral("hostsChooseByThemselves:") + host,
        {{QString::fromLatin1(HostAloneVariable), host},
         {QStringLiteral("QT_QUICK_BACKEND"), QString()},
         {QStringLiteral("QMLSCENE_DEVICE"), QString()}});
    QVERIFY2(outcome.ran && outcome.passed, qPrintable(outcome.output));
}

QTEST_MAIN(TestZuQuickRendering)
#include "tst_zuquickrendering.moc"
