/*
 * Loads the QtQuick 2 documents of the library's resources in a test host and fails on any QML
 * warning. Small stub objects take the place of the browser window, the page shower and the file
 * browser, and are set in the root context before a document is loaded. After loading, the
 * controls that the document has registered with the host's core are filled with sample data, so
 * that list delegates are created and checked as well. Further tests compare picture names,
 * control names and classes, the title bar's calls and the sheet's heights with what the C++ side
 * expects.
 */
#include "ZuASC_Object.h"
#include "ZuQmlTestHost.h"
#include "PageInfo.h"
#include "ZuDeclarativeView.h"
#include "ZuQMLHelper.h"
#include "ZuQuickCmd.h"
#include "ZuQuickTreeFileCmdModel.h"
#include "ZuQuickTestMain.h"
#include "ZuSC_AttributeItem.h"
#include "ZuSC_AttributeTable.h"
#include "ZuSC_Button.h"
#include "ZuSC_Edit.h"
#include "ZuSC_TabBar.h"
#include "ZuSC_WebBigStepList.h"
#include "ZuSC_WebConfigList.h"
#include "ZuSC_WebDrawerItem.h"
#include "ZuSC_WebDrawerList.h"
#include "ZuSC_WebDrawerSubItem.h"
#include "ZuSC_WebStepItem.h"
#include "ZuSC_WebStepList.h"
#include "ZuSC_WebTransTool.h"

#include <QDirIterator>
#include <QQmlContext>
#include <QRegularExpression>

using zutest::ZuQmlTestHost;

namespace {

// A resource path for QFile; with "qrc" in front it becomes the URL form that QML needs.
const QString kImages = QStringLiteral(":/ZuQtUI/QML/zuimages/");

// The browser's main window as its screens see it ("ZuBrowserData").
class BrowserDataStub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString changeText READ changeText NOTIFY textChanged)
    Q_PROPERTY(QString textColor READ textColor NOTIFY textColorChanged)
    Q_PROPERTY(bool hideRightArea READ hideRightArea NOTIFY hideRightAreaChanged)

public:
    QString changeText() const { return QStringLiteral("翻译"); }
    QString textColor() const { return QStringLiteral("white"); }
    // The one property here that changes while a test runs; hideRightClicked() sets it and tells
    // the bindings.
    bool hideRightArea() const { return m_hideRightArea; }

    Q_INVOKABLE void internetClicked() { calls << "internetClicked"; }
    Q_INVOKABLE void proxyClicked() { calls << "proxyClicked"; }
    // The bool is written as a number, so the recorded text reads hideLeftClicked(0) or
    // hideLeftClicked(1).
    Q_INVOKABLE void hideLeftClicked(bool isVisible) { calls << QString("hideLeftClicked(%1)").arg(isVisible); }
    Q_INVOKABLE void hideRightClicked(bool isVisible)
    {
        calls << QString("hideRightClicked(%1)").arg(isVisible);
        // The argument says whether the area is visible, while the property says whether it is
        // hidden, so the value is turned round. hideRightClicked(false) makes the property true,
        // and the signal is sent only when the value really changes.
        if (m_hideRightArea != !isVisible) {
            m_hideRightArea = !isVisible;
            emit hideRightAreaChanged();
        }
    }
    Q_INVOKABLE bool getIsUserClickTrans() { return false; }

    // The calls in the order they came, for comparison as a whole; a test clears the list between
    // two groups of clicks.
    QStringList calls;

signals:
    void textChanged();
    void textColorChanged();
    void hideRightAreaChanged();

private:
    bool m_hideRightArea = false;
};

// What the pages of the older view find in their context: the view's size ("ZU_QuickWidget")
// and the page shower ("PSQML_PageShower") with two pages.
class QuickWidgetStub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int ZU_Width READ width CONSTANT)
    Q_PROPERTY(int ZU_Height READ height CONSTANT)

public:
    int width() const { return 650; }
    int height() const { return 400; }
};

class PageShowerStub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> pages READ pages CONSTANT)
    Q_PROPERTY(int showInterval READ showInterval CONSTANT)

public:
    PageShowerStub()
    {
        for (const char *name : {"logo.png", "webBackground.png"}) {
            // The pages are children of the stub and are deleted with it, so the list holds plain
            // pointers. Their paths name pictures that exist in the resources, because a missing
            // one would show up as a warning.
            auto *page = new zupage_shower::PageInfo(this);
            page->SetPath("qrc" + kImages + name);
            m_pages << page;
        }
    }
    QList<QObject *> pages() const { return m_pages; }
    int showInterval() const { return 10000; }

private:
    QList<QObject *> m_pages;
};

// The file browser widget as the file pages see it ("ZU_FileGlobal").
class FileGlobalStub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canAddFile READ yes CONSTANT)
    Q_PROPERTY(bool canShowDel READ yes CONSTANT)
    Q_PROPERTY(QString statusStr READ text CONSTANT)
    Q_PROPERTY(QString tips READ text CONSTANT)
    Q_PROPERTY(int tipsWidth READ size CONSTANT)
    Q_PROPERTY(int tipsHeight READ size CONSTANT)
    Q_PROPERTY(int treeWidth READ size CONSTANT)
    Q_PROPERTY(bool canShowProcess READ yes CONSTANT)
    Q_PROPERTY(double process READ process CONSTANT)
    Q_PROPERTY(QList<QObject *> btns READ btns CONSTANT)
    Q_PROPERTY(QList<QObject *> groupBtns READ btns CONSTANT)

public:
    FileGlobalStub()
        : m_cmd(1, "上传")
    {
    }
    bool yes() const { return true; }
    QString text() const { return QStringLiteral("3 个文件"); }
    int size() const { return 200; }
    double process() const { return 0.4; }
    // In a const method the member is const too, but QML needs plain QObject pointers, hence the
    // cast. The same command serves as button and as group button, and the list does not own it.
    QList<QObject *> btns() const { return {const_cast<zufile_browser::ZuQuickCmd *>(&m_cmd)}; }

    Q_INVOKABLE void setCurrentFileID(qlonglong) {}
    Q_INVOKABLE void onBtnClicked(QObject *) {}
    Q_INVOKABLE void onGroupBtnClicked(QObject *) {}
    Q_INVOKABLE void onAddFileClicked() {}

private:
    zufile_browser::ZuQuickCmd m_cmd;
};

// A folder tree "文件根目录" > "a" and a folder holding a folder and a file with a button.
void fillFileModels(ZuQuickTreeFileCmdModel &tree, ZuQuickTreeFileCmdModel &folder)
{
    // The tree gets two levels, with the top folder expanded so that the row of its child is shown
    // too. Items are first hung below the root, and UpdateModel() comes last, when the rows are
    // complete.
    auto *top = new ZuQuickFileCmdItem(&tree);
    top->SetFileName("文件根目录");
    top->SetIsDir(true);
    top->setExpand(true);
    tree.getRootItem()->AddChild(top);
    auto *a = new ZuQuickFileCmdItem(&tree);
    a->SetFileName("a");
    a->SetIsDir(true);
    a->SetFileCountNum(2);
    top->AddChild(a);
    tree.getRootItem()->Recount();
    tree.UpdateModel(false);

    // The second model gets one folder and one file, so that both sorts of entry are created.
    auto *sub = new ZuQuickFileCmdItem(&folder);
    sub->SetFileName("b");
    sub->SetIsDir(true);
    folder.getRootItem()->AddChild(sub);
    auto *file = new ZuQuickFileCmdItem(&folder);
    file->SetFileName("c");
    file->SetFileExt("txt");
    // The optional parts of a file entry are all switched on here: deletion, warning, progress and
    // a button. A mistake in a part that is not shown could go unnoticed.
    file->SetCanDel(true);
    file->SetWarning(true);
    file->SetHasProgressBar(true);
    file->SetProgressBar(0.5);
    file->SetCmds({zufile_browser::ZuQuickCmd(2, "打开")});
    folder.getRootItem()->AddChild(file);
    folder.UpdateModel(false);
}

// Every QtQuick 2 document of the library's resources, but the empty check box.
QStringList qmlDocuments()
{
    QStringList documents;
    // Searches the subfolders too, so a document added anywhere below this path is tested without
    // being listed here.
    QDirIterator it(QStringLiteral(":/ZuQtUI"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String("/ZuSC_Checkbox.qml")))
            documents << path;
    }
    // The iterator promises no order; sorting gives the test rows a fixed one.
    documents.sort();
    return documents;
}

// Gives every control of the host something to show, so that the delegates of its lists are
// made too.
void fillControls(ZuSC_ObjectCore &core)
{
    // The controls are the direct children of the core. The list is taken once, before filling
    // starts, so controls created by the filling itself are not visited.
    const auto controls = core.findChildren<ZuASC_Object *>(QString(), Qt::FindDirectChildrenOnly);
    for (ZuASC_Object *control : controls) {
        // A control of a type not named in this chain is left as it is. A new kind of list control
        // needs its own branch, or its delegates stay untested.
        if (auto *bar = qobject_cast<ZuSC_TabBar *>(control)) {
            for (int i = 0; i < 3; ++i)
                bar->insertTab(i, QString("页面 %1").arg(i));
            // The middle one of three tabs is current, so there is a tab that is not current on
            // either side of it.
            bar->setCurrentTab(1);
        } else if (auto *table = qobject_cast<ZuSC_AttributeTable *>(control)) {
            // The three rows are chosen to differ: a plain value, one with a button text and a
            // function behind it, and one with a list of two choices.
            table->setAttributeTitle("表单项目");
            table->setAttributeValueTitle("表单内容");
            table->addAttributeItems(new ZuSC_AttributeItem("姓名", "山田", false, false, 0, false, {}, false,
                                                            {}, {}, {}));
            table->addAttributeItems(new ZuSC_AttributeItem("密码", "secret", false, true, 0, false, {}, true,
                                                            "生成", [] { return QStringLiteral("x"); }, {}));
            table->addAttributeItems(new ZuSC_AttributeItem("城市", "大阪", true, false, 0, true,
                                                            {"东京", "大阪"}, false, {}, {}, {}));
        } else if (auto *drawers = qobject_cast<ZuSC_WebDrawerList *>(control)) {
            for (int i = 0; i < 2; ++i) {
                // The two drawers differ in the flag passed here and in the user-added mark of
                // their entry, so both forms are created.
                ZuSC_WebDrawerItem *drawer = drawers->insertDrawer(i, QString("分组 %1").arg(i), i == 1, {});
                auto *entry = new ZuSC_WebDrawerSubItem;
                entry->setWebTitle("网站");
                entry->setWebDescription("说明");
                entry->setWebUrl("http://shop.example/");
                entry->setUserAdd(i == 1);
                drawer->addSubWebItem(entry);
            }
        } else if (auto *guide = qobject_cast<ZuSC_WebBigStepList *>(control)) {
            // Built from the outside in: a section, a step in it, then a picture for the step. The
            // change is announced after that, when the nested parts are in place.
            ZuSC_WebStepList *section = guide->addStepList("注册", 200, false);
            ZuSC_WebStepItem *step = section->addStep("1", "打开网站", "请点击", "(1)输入(2)确认",
                                                      "http://shop.example/", "这里", 200, false);
            step->addImage(QStringLiteral("qrc:/ZuQtUI/QML/zuimages/logo.png"));
            guide->notify_bigStepChanged();
        } else if (auto *configs = qobject_cast<ZuSC_WebConfigList *>(control)) {
            configs->addConfig("樱花百货", "sakura.xml", false);
            configs->addConfig("小町市场", "komachi.xml", false);
            configs->notify_configListChanged();
        }
    }
}

} // namespace

class TestZuQtUIResources : public QObject
{
    Q_OBJECT

private slots:
    void everyDocumentLoadsClean_data();
    void everyDocumentLoadsClean();
    void picturesExist();
    void screensOfferTheirControls_data();
    void screensOfferTheirControls();
    void titleBarCallsTheWindow();
    void sheetFollowsIsNeedSheet();
};

void TestZuQtUIResources::everyDocumentLoadsClean_data()
{
    QTest::addColumn<QString>("document");
    const QStringList documents = qmlDocuments();
    // Without a lower limit, resources that were not linked in would give no rows and nothing
    // would be tested.
    QVERIFY(documents.size() >= 20);
    for (const QString &document : documents)
        QTest::newRow(qPrintable(document.mid(document.lastIndexOf('/') + 1))) << document;
}

// Loads the document in a host with the context the browser gives, fills its controls and
// opens its folding parts: any QML error or warning (a missing picture or property, a typo)
// fails the test.
void TestZuQtUIResources::everyDocumentLoadsClean()
{
    QFETCH(QString, document);
    // The stubs and models are declared before the host, so they are destroyed after it and no
    // binding reads an object that is already gone.
    BrowserDataStub browser;
    QuickWidgetStub view;
    PageShowerStub pageShower;
    FileGlobalStub fileGlobal;
    ZuQuickTreeFileCmdModel fileTree;
    ZuQuickTreeFileCmdModel fileFolder;
    fillFileModels(fileTree, fileFolder);
    // The types must be known to the QML engine before a document that uses them is loaded.
    ZuDeclarativeView::registerTypes();
    ZuQmlTestHost test(QSize(1000, 600));
    test.host().rootContext()->setContextProperty("ZuBrowserData", &browser);
    test.host().rootContext()->setContextProperty("ZU_QuickWidget", &view);
    test.host().rootContext()->setContextProperty("PSQML_PageShower", &pageShower);
    test.host().rootContext()->setContextProperty("ZU_FileGlobal", &fileGlobal);
    test.host().rootContext()->setContextProperty("ZU_FileTreeModel", &fileTree);
    test.host().rootContext()->setContextProperty("ZU_FileFolderModel", &fileFolder);
    test.host().rootContext()->setContextProperty("ZuQMLHelper", ZuQMLHelper::instance());
    QVERIFY2(test.loadUrl(QUrl("qrc" + document)), qPrintable(test.warnings().join('\n')));
    QVERIFY(test.host().errors().isEmpty());

    // Possible only after loading, since the controls are created by the document itself.
    fillControls(test.core());
    ZuQmlTestHost::settle();
    bool folding = false;
    for (const char *name : {"drawerBarArea", "sectionBarArea", "transBarArea", "currencyBarArea"}) {
        // A document without such an area gives an empty list, and the loop then does nothing, so
        // the same steps serve every document.
        const auto areas = test.root()->findChildren<QQuickItem *>(name);
        for (QQuickItem *area : areas)
            test.click(area);
        folding = folding || !areas.isEmpty();
    }
    // Only documents where something was clicked pay for the wait, which keeps the many other rows
    // fast.
    if (folding)
        QTest::qWait(450); // the folding animations run to their end
    // Checked again at the end because delegates, opened parts and animations come to life only
    // after loadUrl() has returned.
    QCOMPARE(test.warnings(), QStringList());
}

void TestZuQtUIResources::picturesExist()
{
    // Finds quoted texts that end in .png. The documents must therefore write picture names whole:
    // a name joined from "a" and ".png" would be looked up as ".png" and fail.
    static const QRegularExpression picture(QStringLiteral("\"([^\"]*\\.png)\""));
    int references = 0;
    for (const QString &document : qmlDocuments()) {
        QFile file(document);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = picture.globalMatch(text);
        while (matches.hasNext()) {
            // Only the part after the last slash is used, so "../zuimages/logo.png" is looked up
            // as logo.png in the picture folder, whatever path the document writes.
            const QString name = matches.next().captured(1).section('/', -1);
            QVERIFY2(QFile::exists(kImages + name), qPrintable(document + ": " + name));
            ++references;
        }
    }
    // Shows that the pattern still finds names; if it matched nothing, the loop would pass without
    // one check.
    QVERIFY(references >= 30);
}

void TestZuQtUIResources::screensOfferTheirControls_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("classes");

    // Names and classes belong together by position, so both lists of a row must have the same
    // length and order.
    QTest::newRow("title bar") << "ZuBrowserTitleBar.qml"
                               << QStringList{"logoBtn", "backBtn", "toBtn", "refreshBtn", "favoriteBtn",
                                              "feedbackBtn", "transBtn", "addNewWebBtn", "webEdit", "webTabBar"}
                               << QStringList{"ZuSC_Button", "ZuSC_Button", "ZuSC_Button", "ZuSC_Button",
                                              "ZuSC_Button", "ZuSC_Button", "ZuSC_Button", "ZuSC_Button",
                                              "ZuSC_Edit", "ZuSC_TabBar"};
    QTest::newRow("left drawer") << "ZuBrowserLeft.qml"
                                 << QStringList{"saveUserInfo", "userInfoAttribute", "webDrawerControl",
                                                "configList", "bigStepList"}
                                 << QStringList{"ZuSC_Button", "ZuSC_AttributeTable", "ZuSC_WebDrawerList",
                                                "ZuSC_WebConfigList", "ZuSC_WebBigStepList"};
    QTest::newRow("form sheet") << "ZuWebSheet.qml"
                                << QStringList{"webSheetAttribute", "commitBtn", "webTool"}
                                << QStringList{"ZuSC_AttributeTable", "ZuSC_Button", "ZuSC_WebTransTool"};
}

// The screens make each control the browser looks up, once, of the class it casts to.
void TestZuQtUIResources::screensOfferTheirControls()
{
    QFETCH(QString, screen);
    QFETCH(QStringList, names);
    QFETCH(QStringList, classes);

    BrowserDataStub browser;
    ZuQmlTestHost test(QSize(1000, 600));
    test.host().rootContext()->setContextProperty("ZuBrowserData", &browser);
    QVERIFY(test.loadUrl(QUrl("qrc:/ZuQtUI/QML22/ZuSC/" + screen)));

    // Taken apart from findControlByName(), which returns a single control and would hide a second
    // one of the same name.
    const auto controls = test.core().findChildren<ZuASC_Object *>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < names.size(); ++i) {
        ZuASC_Object *control = test.core().findControlByName(names.at(i));
        QVERIFY2(control, qPrintable(names.at(i)));
        // Compares the exact class name as text. An object of a derived class would fail here,
        // although a cast to the expected class would accept it.
        QCOMPARE(control->metaObject()->className(), qPrintable(classes.at(i)));
        const auto sameName = std::count_if(controls.begin(), controls.end(), [&](ZuASC_Object *c) {
            return c->getControlName() == names.at(i);
        });
        QCOMPARE(int(sameName), 1);
    }
}

void TestZuQtUIResources::titleBarCallsTheWindow()
{
    BrowserDataStub browser;
    // Wide enough for both side buttons and two tabs, whose positions are checked at the end.
    ZuQmlTestHost test(QSize(1000, 98));
    test.host().rootContext()->setContextProperty("ZuBrowserData", &browser);
    QVERIFY(test.loadUrl(QUrl("qrc:/ZuQtUI/QML22/ZuSC/ZuBrowserTitleBar.qml")));

    QQuickItem *left = test.find("leftAreaBtn");
    QQuickItem *right = test.find("rightAreaBtn");
    // Gives only the file name of the picture a button shows, so the checks do not depend on the
    // folder it comes from.
    auto picture = [&](QQuickItem *button) {
        return test.find("buttonImage", button)->property("source").toUrl().fileName();
    };
    QCOMPARE(picture(left), QString("sidebar_button_2_normal.png"));
    QCOMPARE(picture(right), QString("sidebar_button_normal.png"));

    // Two clicks on the left button hide the area and show it again, which is recorded as 0 and
    // then 1.
    test.click(test.find("buttonMouseArea", left));
    test.click(test.find("buttonMouseArea", left));
    test.click(test.find("buttonMouseArea", right));
    // After one click the stub's hideRightArea is true, and the button shows a picture of the
    // other set, in its pressed form.
    QCOMPARE(picture(right), QString("sidebar_button_2_press.png"));
    test.click(test.find("buttonMouseArea", right));
    QCOMPARE(browser.calls, (QStringList{"hideLeftClicked(0)", "hideLeftClicked(1)", "hideRightClicked(0)",
                                         "hideRightClicked(1)"}));

    // The logo's menu opens with its own style.
    test.click(test.find("logoMenuButton"));
    // Looked up as a QObject because a menu is not a visual item. The names with two underscores
    // are internals of Qt Quick Controls, so another version of that module may need changes here.
    QObject *logoMenu = test.root()->findChild<QObject *>("logoMenu");
    // The menu opens through the event loop, so its state is polled instead of read once.
    QTRY_VERIFY(logoMenu->property("__popupVisible").toBool());
    QMetaObject::invokeMethod(logoMenu, "__dismissMenu");
    ZuQmlTestHost::settle();

    // Drops the calls of the side buttons, so that the next comparison sees only those of the menu
    // entries.
    browser.calls.clear();
    // The entries are triggered by name without opening the menu, so this checks what they call
    // and not how they are clicked.
    for (const char *entry : {"proxyMenuItem", "internetMenuItem"})
        QMetaObject::invokeMethod(test.root()->findChild<QObject *>(entry), "trigger");
    QCOMPARE(browser.calls, (QStringList{"proxyClicked", "internetClicked"}));

    // The new-tab button follows the end of the tab strip.
    auto *bar = test.control<ZuSC_TabBar>("webTabBar");
    bar->insertTab(0, "a");
    bar->insertTab(1, "b");
    ZuQmlTestHost::settle();
    // Two tabs of 225 put the button at 50 + 450 + 10 = 510. A change of the tab width or of the
    // margins in the document has to be followed here.
    QCOMPARE(test.find("addNewWebBtn")->x(), 50.0 + 2 * 225 + 10);
    QCOMPARE(test.warnings(), QStringList());
}

void TestZuQtUIResources::sheetFollowsIsNeedSheet()
{
    // No ZuBrowserData is set here, yet no warnings are expected at the end, so the sheet has to
    // work without the browser window.
    ZuQmlTestHost test(QSize(300, 600));
    QVERIFY(test.loadUrl(QUrl("qrc:/ZuQtUI/QML22/ZuSC/ZuWebSheet.qml")));
    QQuickItem *root = test.root();
    // Searches the direct children of the root by control name. A control that is not found gives
    // -1, which cannot be mistaken for the height 0 of a folded one.
    auto height = [&](const char *name) {
        for (QQuickItem *item : root->childItems()) {
            if (item->property("controlName").toString() == QLatin1String(name))
                return item->height();
        }
        return -1.0;
    };
    // The table takes 60 percent of the height, 360 of the 600 given to the host.
    QCOMPARE(height("webSheetAttribute"), 600 * 0.6);
    QCOMPARE(height("commitBtn"), 30.0);
    // The heights are read right after the switch without waiting, so they must follow the
    // property directly and not through an animation.
    test.host().setIsNeedSheet(false);
    QCOMPARE(height("webSheetAttribute"), 0.0);
    QCOMPARE(height("commitBtn"), 0.0);
    QCOMPARE(test.warnings(), QStringList());
}

ZU_QUICK_TEST_MAIN(TestZuQtUIResources)
#include "tst_zuqtui_resources.moc"
