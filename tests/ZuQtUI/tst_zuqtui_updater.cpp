// The updater's build of the UI library: the same sources without the guide, configuration and
// translation controls.
#include "ZuSC_AttributeItem.h"
#include "ZuSC_ObjectCore.h"
#include "ZuSC_QuickWidget.h"
#include "support/ZuQuickTestMain.h"

// Asks a live host for control keys and looks into the meta objects of a host and an attribute
// row, to pin down which kinds and members this build has. Each table row gets a fresh host, and
// its kinds are requested in order, so the expected keys depend on that order. Members looked up
// by name must give -1, while the C++ getters still answer.
class TestZuQtUIUpdater : public QObject
{
    Q_OBJECT

private slots:
    void kindTable_data();
    void kindTable();
    void membersLeftOut();
};

void TestZuQtUIUpdater::kindTable_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QList<int>>("keys");

    QTest::newRow("first key 8") << QStringList{"zusc_button", "zusc_tabbar"} << QList<int>{8, 9};
    // A refused kind gets -1 and uses up no key: after three refusals the text control still gets
    // 8.
    QTest::newRow("no web controls")
        << QStringList{"zusc_webTransTool", "zusc_webBigStepList", "zusc_webConfigList", "zusc_text"}
        << QList<int>{-1, -1, -1, 8};
}

void TestZuQtUIUpdater::kindTable()
{
    QFETCH(QStringList, kinds);
    QFETCH(QList<int>, keys);

    ZuSC_QuickWidget host;
    QList<int> made;
    for (const QString &kind : kinds) {
        // Neither a key nor the -1 of a refusal, so a call that did not run shows up in the
        // comparison.
        int key = -2;
        QMetaObject::invokeMethod(host.getCoreObejct(), "createControlKey", Q_RETURN_ARG(int, key),
                                  Q_ARG(QString, kind), Q_ARG(QString, QString()));
        made << key;
    }
    QCOMPARE(made, keys);
}

void TestZuQtUIUpdater::membersLeftOut()
{
    ZuSC_QuickWidget host;
    QCOMPARE(host.metaObject()->indexOfProperty("isNeedSheet"), -1);
    QCOMPARE(host.getStarEmitRate(), 5);

    ZuSC_AttributeItem row("标题", "值", false, false, 0, true, {"a"});
    QCOMPARE(row.metaObject()->indexOfMethod("qml_IsNeedBtn()"), -1);
    QCOMPARE(row.metaObject()->indexOfProperty("comboxItems"), -1);
    QCOMPARE(row.qml_ComboxItems(), QStringList{"a"});
}

ZU_QUICK_TEST_MAIN(TestZuQtUIUpdater)
#include "tst_zuqtui_updater.moc"
