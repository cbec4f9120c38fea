/*
 * Checks the registry that creates the screen controls, numbers them, finds them by key or name
 * and owns them. Most tests make a ZuSC_QuickWidget, ask its core for controls through two small
 * helpers, and compare the keys and objects that come back; two others load QML through
 * ZuQmlTestHost, so that the items make the controls themselves. Each test, and each data row,
 * uses a host of its own, so the key counter starts afresh. The later tests cover lifetime:
 * removal, destruction with the host, and QML that still asks the registry while it is being torn
 * down.
 */
#include "ZuASC_Object.h"
#include "ZuQmlTestHost.h"
#include "ZuQuickTestMain.h"
#include "ZuSC_Button.h"
#include "ZuSC_DeclarativeView.h"
#include "ZuSC_ObjectCore.h"
#include "ZuSC_QuickWidget.h"

#include <QPointer>
#include <QQmlEngine>

#include <algorithm>
#include <QQmlContext>

using zutest::ZuQmlTestHost;

namespace {

// Calls the core by method name, so the method has to be known to the meta-object system. The key
// starts at -2 so that a call that never arrives differs from the -1 the registry gives for an
// unknown kind.
int createKey(ZuSC_ObjectCore *core, const QString &kind, const QString &name = QString())
{
    int key = -2;
    QMetaObject::invokeMethod(core, "createControlKey", Q_RETURN_ARG(int, key), Q_ARG(QString, kind),
                              Q_ARG(QString, name));
    return key;
}

// Gives null both when the registry has no such control and when the call does not arrive. A test
// that expects null therefore leans on the tests that find a control through this same helper.
QObject *controlByKey(ZuSC_ObjectCore *core, int key)
{
    QObject *control = nullptr;
    QMetaObject::invokeMethod(core, "getControlByKey", Q_RETURN_ARG(QObject *, control), Q_ARG(int, key));
    return control;
}

// Tells whether the registry still answered while the screen was being torn down.
class TeardownProbe : public QObject
{
    Q_OBJECT
public:
    // Compared along with the answers, so that handlers which never ran cannot pass as success.
    int calls = 0;
    int answered = 0;
public slots:
    void seen(bool controlFound)
    {
        ++calls;
        answered += controlFound ? 1 : 0;
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls keys() once for each
// row of keys_data().
class TestZuSCRegistry : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void everyKindMakesItsClass();
    void prototypesAreNotControls();
    void qmlItemsFindTheirControlsByName();
    void removeAndDestroy();
    void deleteLaterLeavesControlAlive();
    void hostProperties();
    void qmlTornDownBeforeRegistry();
};

void TestZuSCRegistry::keys_data()
{
    QTest::addColumn<bool>("declarative");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QList<int>>("keys");

    QTest::newRow("first keys follow the 11 prototypes")
        << false << QStringList{"zusc_button", "zusc_button"} << QList<int>{11, 12};
    QTest::newRow("kind in capitals") << false << QStringList{"ZUSC_BUTTON"} << QList<int>{11};
    // An unknown kind gives -1 and uses up no number: after three refusals zusc_text still gets
    // 11, the first free key.
    QTest::newRow("unknown kinds leave the counter")
        << false << QStringList{"", "zusc_combobox", "zusc_nothing", "zusc_text"} << QList<int>{-1, -1, -1, 11};
    QTest::newRow("web kinds") << false
                               << QStringList{"zusc_webBigStepList", "zusc_webconfiglist", "zusc_webTransTool"}
                               << QList<int>{11, 12, 13};
    // The declarative host starts counting at 8 and refuses the three web kinds, while zusc_tabbar
    // after them still gets that first key.
    QTest::newRow("older host: first key 8") << true << QStringList{"zusc_button"} << QList<int>{8};
    QTest::newRow("older host knows no web kind")
        << true << QStringList{"zusc_webTransTool", "zusc_webBigStepList", "zusc_webConfigList", "zusc_tabbar"}
        << QList<int>{-1, -1, -1, 8};
}

void TestZuSCRegistry::keys()
{
    QFETCH(bool, declarative);
    QFETCH(QStringList, kinds);
    QFETCH(QList<int>, keys);

    // Holds either host through their common base. The core pointer is taken before the move, and
    // stays valid because moving the unique_ptr hands over ownership without moving the widget.
    std::unique_ptr<QQuickWidget> host;
    ZuSC_ObjectCore *core = nullptr;
    if (declarative) {
        auto view = std::make_unique<ZuSC_DeclarativeView>();
        core = view->getCoreObejct();
        host = std::move(view);
    } else {
        auto widget = std::make_unique<ZuSC_QuickWidget>();
        core = widget->getCoreObejct();
        host = std::move(widget);
    }
    QList<int> made;
    for (const QString &kind : kinds)
        made << createKey(core, kind, kind);
    QCOMPARE(made, keys);
}

// Each kind makes its own class, found by its key and by its name in any case.
void TestZuSCRegistry::everyKindMakesItsClass()
{
    // The kinds are spelled exactly as getControlKind() must return them, since that comparison
    // minds capitals although creation does not.
    const QList<QPair<QString, QByteArray>> table = {
        {"zusc_container", "ZuSC_Container"},       {"zusc_attributetable", "ZuSC_AttributeTable"},
        {"zusc_button", "ZuSC_Button"},             {"zusc_webdrawerlist", "ZuSC_WebDrawerList"},
        {"zusc_edit", "ZuSC_Edit"},                 {"zusc_image", "ZuSC_Image"},
        {"zusc_tabbar", "ZuSC_TabBar"},             {"zusc_text", "ZuSC_Text"},
        {"zusc_webBigStepList", "ZuSC_WebBigStepList"}, {"zusc_webConfigList", "ZuSC_WebConfigList"},
        {"zusc_webTransTool", "ZuSC_WebTransTool"},
    };
    // One host serves all the rows, so the controls of earlier rows are still registered when
    // later ones are looked up. The class name doubles as control name, which keeps the names
    // distinct.
    ZuSC_QuickWidget host;
    for (const auto &row : table) {
        const int key = createKey(host.getCoreObejct(), row.first, row.second);
        auto *control = qobject_cast<ZuASC_Object *>(controlByKey(host.getCoreObejct(), key));
        QVERIFY2(control, qPrintable(row.first));
        QCOMPARE(control->metaObject()->className(), row.second.constData());
        QCOMPARE(control->getControlKind(), row.first);
        QCOMPARE(control->getKey(), key);
        QCOMPARE(control->getControlName(), QString(row.second));
        QCOMPARE(control->parent(), host.getCoreObejct());
        // The control was named in mixed case, so finding it in capitals shows that the lookup
        // ignores case.
        QCOMPARE(host.getCoreObejct()->findControlByName(QString(row.second).toUpper()), control);
        // The QML type of the class is its name without underscores.
        const QByteArray typeName = QByteArray(row.second).replace('_', "");
        // qmlTypeId() returns -1 for a type that is not registered. For example, ZuSC_WebTransTool
        // must be known to QML as ZuSCWebTransTool in com.zusc 1.0.
        QVERIFY2(qmlTypeId("com.zusc", 1, 0, typeName.constData()) >= 0, typeName.constData());
    }
}

void TestZuSCRegistry::prototypesAreNotControls()
{
    ZuSC_QuickWidget host;
    // The prototypes hold keys 0 to 10, which is why the first control gets 11. Asking for one of
    // those keys must give null, not the prototype.
    for (int key = 0; key <= 10; ++key)
        QCOMPARE(controlByKey(host.getCoreObejct(), key), nullptr);
    QCOMPARE(host.getCoreObejct()->findControlByName(QString()), nullptr);
}

void TestZuSCRegistry::qmlItemsFindTheirControlsByName()
{
    ZuQmlTestHost test;
    QVERIFY(test.load(R"(
        import QtQuick 2.2
        Item {
            ZuSC_Button { objectName: "first"; controlName: "b1"; width: 40; height: 20 }
            ZuSC_Button { objectName: "second"; controlName: "B1"; x: 50; width: 40; height: 20 }
        })"));
    // One control per item, whatever order QML makes them in.
    QQuickItem *items[] = {test.find("first"), test.find("second")};
    // Sorted, because either item may have been completed first. The pair 11 and 12, with nothing
    // at 13, shows that each item made exactly one control.
    QList<int> keys = {items[0]->property("controlKey").toInt(), items[1]->property("controlKey").toInt()};
    std::sort(keys.begin(), keys.end());
    QCOMPARE(keys, (QList<int>{11, 12}));
    QCOMPARE(test.getControlByKey(13), nullptr);

    // The name lookup ignores case and answers with the control made first.
    QQuickItem *firstMade = items[0]->property("controlKey").toInt() == 11 ? items[0] : items[1];
    // Both spellings match both controls, so each lookup has two candidates and must settle on key
    // 11.
    for (const QString &name : {QStringLiteral("b1"), QStringLiteral("B1")}) {
        auto *found = test.core().findControlByName(name);
        QVERIFY(found);
        QCOMPARE(found->getKey(), 11);
    }
    QCOMPARE(firstMade->property("zuscControl").value<QObject *>(), test.getControlByKey(11));

    // Each item drives its own control.
    for (QQuickItem *item : items) {
        // The control is taken from the item itself and its spy is set before the click, so a
        // click that reached the other item's control would leave the count at 0. The second item
        // sits at x 50, clear of the first, which ends at 40.
        auto *button = qobject_cast<ZuSC_Button *>(item->property("zuscControl").value<QObject *>());
        QSignalSpy clicked(button, &ZuSC_Button::clicked);
        test.click(test.find("buttonMouseArea", item));
        QCOMPARE(clicked.count(), 1);
    }
    QCOMPARE(test.warnings(), QStringList());
}

void TestZuSCRegistry::removeAndDestroy()
{
    auto host = std::make_unique<ZuSC_QuickWidget>();
    ZuSC_ObjectCore *core = host->getCoreObejct();
    const int a = createKey(core, "zusc_button", "a");
    const int b = createKey(core, "zusc_text", "b");
    const int c = createKey(core, "zusc_edit", "c");
    // QPointer turns null when its object is deleted. It is checked straight after the call, with
    // no event processing in between, so removal must delete the control at once.
    QPointer<QObject> removed = controlByKey(core, b);
    QMetaObject::invokeMethod(core, "removeControlByKey", Q_ARG(int, b));
    QVERIFY(removed.isNull());
    QCOMPARE(controlByKey(core, b), nullptr);
    QCOMPARE(core->findControlByName("b"), nullptr);
    // Key 99 was never given out. Removing it must do no harm and must not move the counter, which
    // the next creation shows.
    QMetaObject::invokeMethod(core, "removeControlByKey", Q_ARG(int, 99));
    QCOMPARE(createKey(core, "zusc_text", "b"), c + 1); // keys are never reused

    int destroyed = 0;
    // The lambda writes to a local counter, so the host has to be destroyed while that counter is
    // still in scope; hence the explicit reset below.
    for (int key : {a, c, c + 1})
        connect(controlByKey(core, key), &QObject::destroyed, [&destroyed] { ++destroyed; });
    host.reset();
    QCOMPARE(destroyed, 3);
}

void TestZuSCRegistry::deleteLaterLeavesControlAlive()
{
    ZuSC_QuickWidget host;
    const int key = createKey(host.getCoreObejct(), "zusc_button", "kept");
    QPointer<QObject> control = controlByKey(host.getCoreObejct(), key);
    // deleteLater() is not virtual and is called through a QObject pointer, so the control must
    // withstand the real deferred deletion and not merely hide the method.
    control->deleteLater();
    // Deferred deletions get their chance to run here. The tab bar's removeTab test relies on the
    // same call to see a removed tab disappear.
    ZuQmlTestHost::settle();
    QVERIFY(!control.isNull());
    QCOMPARE(host.getCoreObejct()->findControlByName("kept"), control.data());
}

void TestZuSCRegistry::hostProperties()
{
    ZuSC_QuickWidget host;
    QCOMPARE(host.getWidget(), &host);
    QCOMPARE(host.getStarEmitRate(), 5);
    QCOMPARE(host.getStarLifeSpan(), 4800);
    QVERIFY(host.getIsNeedSheet());

    QSignalSpy star(&host, &ZuSC_QuickWidget::starChanged);
    QSignalSpy need(&host, &ZuSC_QuickWidget::isNeedChanged);
    QSignalSpy size(&host, &ZuSC_QuickWidget::sizeChanged);
    // Setting the values already held must stay silent; only the change from 5 to 7 below counts.
    host.setStarEmitRate(5);
    host.setStarLifeSpan(4800);
    QCOMPARE(star.count(), 0);
    host.setStarEmitRate(7);
    QCOMPARE(star.count(), 1);
    // The value was already true, yet one signal is expected: unlike the star setters, this one
    // tells even when nothing changes.
    host.setIsNeedSheet(true);
    QCOMPARE(need.count(), 1);

    QCOMPARE(host.getWidth(), 0);
    host.resize(320, 98);
    host.show();
    // Waits, because the new size may reach the host only once events are processed. The number of
    // size signals is left open for the same reason, with at least one required.
    QTRY_COMPARE(host.getWidth(), 320);
    QCOMPARE(host.getHeight(), 98);
    QVERIFY(size.count() >= 1);
    // QML documents use these names directly, as the teardown test does with ZuSCControlCore, so
    // renaming one breaks the documents.
    QCOMPARE(host.rootContext()->contextProperty("ZuSC").value<QObject *>(), &host);
    QCOMPARE(host.rootContext()->contextProperty("ZuSCControlCore").value<QObject *>(), host.getCoreObejct());
    QVERIFY(host.rootContext()->contextProperty("ZuQMLDebuger").value<QObject *>());
}

void TestZuSCRegistry::qmlTornDownBeforeRegistry()
{
    TeardownProbe probe;
    ZuQmlTestHost test;
    // Set before loading so that the name resolves in the delegates. The probe is declared before
    // the host and so outlives the items that call it.
    test.host().rootContext()->setContextProperty("probe", &probe);
    QVERIFY(test.load(R"(
        import QtQuick 2.2
        Item {
            Repeater {
                model: 5
                ZuSC_Button {
                    controlName: "b" + index
                    Component.onDestruction: probe.seen(ZuSCControlCore.getControlByKey(controlKey) !== null)
                }
            }
        })"));
    // Destroys the screen while the test object lives on, so its collected warnings can still be
    // read. Each of the five items must find its own control during destruction, so the registry
    // has to go after the QML.
    test.destroyHost();
    QCOMPARE(probe.calls, 5);
    QCOMPARE(probe.answered, 5);
    QCOMPARE(test.warnings(), QStringList());
}

// The macro supplies the program's entry point. The moc include after it has to follow the class
// definitions, because both Q_OBJECT classes are declared in this source file.
ZU_QUICK_TEST_MAIN(TestZuSCRegistry)
#include "tst_zusc_registry.moc"
