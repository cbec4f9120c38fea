/*
 * Checks the list of web configurations, first as an object and then behind the combo box that
 * shows it. Entries are added with a flag that says whether to signal at once; a caller adding
 * several leaves it off and calls notify_configListChanged() at the end. In the other direction, a
 * choice made in QML comes back as an index through configHasChanged() and goes out as
 * configChanged.
 */
#include "ZuQmlTestHost.h"
#include "ZuQuickTestMain.h"
#include "ZuSC_WebConfig.h"
#include "ZuSC_WebConfigList.h"

using zutest::ZuQmlTestHost;

class TestZuSCWebConfigList : public QObject
{
    Q_OBJECT

private slots:
    void entries();
    void chooseInQml();
};

void TestZuSCWebConfigList::entries()
{
    ZuSC_WebConfigList list(11);
    QSignalSpy listChanged(&list, &ZuSC_WebConfigList::configListChanged);
    QSignalSpy chosen(&list, &ZuSC_WebConfigList::configChanged);
    // With false as last argument the entry is stored silently; one notification then covers both.
    list.addConfig("樱花百货", "sakura.xml", false);
    list.addConfig("小町市场", "komachi.xml", false);
    QCOMPARE(listChanged.count(), 0);
    list.notify_configListChanged();
    QCOMPARE(listChanged.count(), 1);
    list.addConfig("青叶拍卖", "aoba.xml", true);
    QCOMPARE(listChanged.count(), 2);
    QCOMPARE(list.getConfig(1)->getConfigName(), QString("komachi.xml"));
    QCOMPARE(list.getConfig(1)->qml_getTitleName(), QString("小町市场"));
    QCOMPARE(list.getConfig(3), nullptr);

    // An index from QML outside the list is never passed on.
    for (int index : {-1, 3, 1})
        list.configHasChanged(index);
    // Of -1, 3 and 1, only 1 lies within the three entries.
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toInt(), 1);

    list.clear();
    QVERIFY(list.isEmpty());
    // Clearing does not signal, so the count stays at 2 and the caller has to notify.
    QCOMPARE(listChanged.count(), 2);
    list.configHasChanged(0);
    QCOMPARE(chosen.count(), 1);
}

void TestZuSCWebConfigList::chooseInQml()
{
    ZuQmlTestHost test(QSize(300, 100));
    QVERIFY(test.load(R"(
        import QtQuick 2.2
        Item { ZuSC_WebConfigList { controlName: "configList"; width: 280; height: 60 } }
        )"));
    auto *list = test.control<ZuSC_WebConfigList>("configList");
    QSignalSpy chosen(list, &ZuSC_WebConfigList::configChanged);
    for (const char *title : {"樱花百货", "小町市场", "青叶拍卖"})
        list->addConfig(title, QString(title) + ".xml", false);
    list->notify_configListChanged();
    test.frame();

    QQuickItem *combo = test.find("configComboBox");
    QCOMPARE(combo->property("count").toInt(), 3);
    QCOMPARE(combo->property("currentText").toString(), QString("樱花百货"));
    // Drops whatever was passed on while the list was being filled, so only the choice made here
    // is counted.
    chosen.clear();
    combo->setProperty("currentIndex", 2);
    // Setting the same index again is no change and must not report the choice twice.
    combo->setProperty("currentIndex", 2);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toInt(), 2);
    QCOMPARE(list->getConfig(chosen.at(0).at(0).toInt())->getConfigName(), QString("青叶拍卖.xml"));

    // Emptying the list while it is shown passes no index on.
    chosen.clear();
    list->clear();
    list->notify_configListChanged();
    test.frame();
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(test.warnings(), QStringList());
}

// Supplies the program's entry point for this test class.
ZU_QUICK_TEST_MAIN(TestZuSCWebConfigList)
#include "tst_zusc_webconfiglist.moc"
