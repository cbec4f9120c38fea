// Renders the browser's title bar with its tab strip, a form sheet's attribute table and the
// word and currency tool, filled with sample data, into a PNG file:
//     zuqtui_showcase <file.png>
// docs/zuqtui-controls.png is made with it under Xvfb (see docs/architecture.md).

#include "ZuBaseFunction.h"
#include "ZuQuickRendering.h"
#include "ZuSC_AttributeItem.h"
#include "ZuSC_AttributeTable.h"
#include "ZuSC_CloseTab.h"
#include "ZuSC_Edit.h"
#include "ZuSC_ObjectCore.h"
#include "ZuSC_QuickWidget.h"
#include "ZuSC_TabBar.h"
#include "ZuSC_WebTransTool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QTextStream>

namespace {

// The main window as the title bar sees it.
class BrowserData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString changeText READ changeText CONSTANT)
    Q_PROPERTY(QString textColor READ textColor CONSTANT)
    Q_PROPERTY(bool hideRightArea READ hideRightArea CONSTANT)

public:
    QString changeText() const { return QStringLiteral("恢复"); }
    QString textColor() const { return QStringLiteral("red"); }
    bool hideRightArea() const { return false; }
    // The slots are empty because nothing is clicked while the picture is made. Q_INVOKABLE keeps
    // them callable by name from QML, so a handler that refers to them still resolves.
    Q_INVOKABLE void internetClicked() {}
    Q_INVOKABLE void proxyClicked() {}
    Q_INVOKABLE void hideLeftClicked(bool) {}
    Q_INVOKABLE void hideRightClicked(bool) {}
};

// The sheet has no import for the control types; their names resolve against the folder of the URL
// that main passes to setData. The numbers fit the 1000 by 450 window: the tool ends at x 590 +
// 400 = 990 and at y 110 + 330 = 440.
const char kScreen[] = R"(
import QtQuick 2.2
Rectangle {
    color: "#303030"
    ZuBrowserTitleBar { width: parent.width; height: 98 }
    ZuSC_AttributeTable {
        controlName: "webSheetAttribute"
        x: 10; y: 110; width: 560; height: 182
    }
    ZuSC_WebTool {
        objectName: "webTool"
        controlName: "webTool"
        x: 590; y: 110; width: 400; height: 330
    }
}
)";

// Keeps the event loop turning for at least ms milliseconds. A plain sleep would stop the timers
// and frames that the animations depend on.
void wait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Puts sample data into the controls, found by name in the registry, so the QML document must have
// been created before. webTabBar and webEdit are not named in kScreen itself; they have to come
// from the components it instantiates.
void fill(ZuSC_ObjectCore *core)
{
    auto *bar = qobject_cast<ZuSC_TabBar *>(core->findControlByName("webTabBar"));
    const QStringList pages = {"樱花百货 - 通贩", "小町市场", "青叶拍卖", "新标签页"};
    for (int i = 0; i < pages.size(); ++i)
        bar->insertTab(i, pages.at(i));
    // Tabs are inserted from index 0, so 1 selects the second page, the one whose address goes
    // into the edit field next.
    bar->setCurrentTab(1);
    qobject_cast<ZuSC_Edit *>(core->findControlByName("webEdit"))->setText("https://komachi-ichiba.example/", false);

    auto *table = qobject_cast<ZuSC_AttributeTable *>(core->findControlByName("webSheetAttribute"));
    table->setAttributeTitle("表单项目");
    table->setAttributeValueTitle("表单内容");
    // The first row leaves all the flags off. Each of the other four turns on a different one,
    // together with the list or callback it goes with, so the picture shows five kinds of row.
    table->addAttributeItems(new ZuSC_AttributeItem("姓名", "山田 太郎", false, false, 0, false, {}, false, {}, {}, {}));
    table->addAttributeItems(new ZuSC_AttributeItem("姓名（片假名）", "ヤマダ タロウ", false, false, 0, false, {}, true,
                                                    "转换", [] { return QStringLiteral("ヤマダ タロウ"); }, {}));
    table->addAttributeItems(new ZuSC_AttributeItem("密码", "secret", false, true, 0, false, {}, false, {}, {}, {}));
    table->addAttributeItems(new ZuSC_AttributeItem("都道府县", "大阪府", false, false, 0, true,
                                                    {"东京都", "大阪府", "京都府"}, false, {}, {}, {}));
    table->addAttributeItems(new ZuSC_AttributeItem("会员编号", "A-1024", true, false, 0, false, {}, false, {}, {}, {}));

    auto *tool = qobject_cast<ZuSC_WebTransTool *>(core->findControlByName("webTool"));
    // These are the result sides of the two panels; main writes the source word and amount into
    // the QML fields later.
    tool->setNewWord("你好，欢迎光临");
    tool->setDestAmount("57.30");
}

} // namespace

// Exits with 2 on wrong usage, 1 when the screen cannot be created or the picture cannot be
// written, and 0 on success.
int main(int argc, char *argv[])
{
    zubasefunction::EnsureRuntimeDirectory();
    QApplication app(argc, argv);
    ZuQuickRendering::Setup();
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: zuqtui_showcase <file.png>\n";
        return 2;
    }

    // Declared before the host so that it is destroyed after it: the QML context holds only a
    // pointer to this object.
    BrowserData browser;
    ZuSC_QuickWidget host;
    // Has to be set before create(), because bindings to ZuBrowserData are first evaluated while
    // the objects are being made.
    host.rootContext()->setContextProperty("ZuBrowserData", &browser);
    host.resize(1000, 450);
    host.show();

    const QUrl url("qrc:/ZuQtUI/QML22/ZuSC/ZuQtUIShowcase.qml");
    auto *component = new QQmlComponent(host.engine(), &host);
    component->setData(kScreen, url);
    QObject *screen = component->create(host.rootContext());
    // A syntax error or an unknown type in the text also ends here: create() then returns null and
    // errorString() holds the reason.
    if (!screen) {
        err << component->errorString() << "\n";
        return 1;
    }
    host.setContent(url, component, screen);
    fill(host.getCoreObejct());

    QQuickItem *tool = host.rootObject()->findChild<QQuickItem *>("webTool");
    tool->setProperty("transOpened", true);
    tool->setProperty("currencyOpened", true);
    tool->findChild<QQuickItem *>("srcWord")->setProperty("text", "いらっしゃいませ");
    tool->findChild<QQuickItem *>("srcAmount")->setProperty("text", "1000");
    // The panels fold out with an animation that advances frame by frame.
    QQuickItem *bodies[] = {tool->findChild<QQuickItem *>("transBody"), tool->findChild<QQuickItem *>("currencyBody")};
    // Polls until both bodies are at least 130 high, but for no more than 300 rounds of 10 ms,
    // about 3 seconds, so a stuck animation cannot hang the program.
    for (int i = 0; i < 300 && (bodies[0]->height() < 130 || bodies[1]->height() < 130); ++i)
        wait(10);
    // Gives the animations time to run on past the 130 mark before the picture is taken.
    wait(100);

    const QImage image = host.grabFramebuffer();
    // QImage picks the file format from the suffix of the given name.
    if (!image.save(QString::fromLocal8Bit(argv[1]))) {
        err << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}

#include "ZuQtUIShowcase.moc"
