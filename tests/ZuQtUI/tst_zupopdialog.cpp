/*
 * Checks how ZuPopDialog sizes itself, keeps to the screen and ends its life. The sizing tests
 * compare its geometry with tables of expected values and wait where the change is animated. The
 * lifetime tests watch the pop-up through a QPointer, which turns null on deletion, and count
 * dialogClosed with a signal spy. Losing activation closes it with one signal, a direct close()
 * deletes it with none, and a pop-up that was never active is left open. Pop-ups that a test
 * closes are made with new, because closing deletes them.
 */
#include "ZuPopDialog.h"
#include "ZuQuickTestMain.h"

#include <QLabel>
#include <QPointer>
#include <QScreen>

class TestZuPopDialog : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void resizeWithAnimation_data();
    void resizeWithAnimation();
    void options();
    void closesOnceWhenNoLongerActive();
    void neverActiveStaysOpen();
    void closeTellsNothing();
};

void TestZuPopDialog::sizes_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");

    // Both heights fit 25 px plus 28 px a row: 25 + 5 * 28 = 165, and 25 alone without rows.
    QTest::newRow("five rows") << 5 << 165;
    QTest::newRow("no row") << 0 << 25;
}

void TestZuPopDialog::sizes()
{
    QFETCH(int, rows);
    QFETCH(int, height);

    ZuPopDialog pop(new QLabel("content"), 240, 80, nullptr);
    QCOMPARE(pop.size(), QSize(240, 80));
    pop.reSize(rows);
    QCOMPARE(pop.size(), QSize(240, height));
}

void TestZuPopDialog::resizeWithAnimation_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("top");

    const int available = QGuiApplication::primaryScreen()->availableGeometry().height();
    QTest::newRow("fits") << 50 << 200 << 50;
    // From available - 100, a height of 300 would end 200 px too low, so the top moves up by 200
    // to available - 300.
    QTest::newRow("moved up to stay on the screen") << available - 100 << 300 << available - 300;
    // Moving up alone would put the top at available - (available + 600) = -600; it stops at 0
    // instead.
    QTest::newRow("higher than the screen") << 100 << available + 600 << 0;
}

void TestZuPopDialog::resizeWithAnimation()
{
    QFETCH(int, y);
    QFETCH(int, height);
    QFETCH(int, top);

    QPointer<ZuPopDialog> pop = new ZuPopDialog(new QLabel("picture"), 1, 1, nullptr);
    pop->setOptionset(false, false);
    pop->move(30, y);
    pop->resizeWithAnimation(320, height);
    QTRY_COMPARE(pop->geometry(), QRect(30, top, 320, height));
    pop->close();
    QTRY_VERIFY(pop.isNull());
}

void TestZuPopDialog::options()
{
    ZuPopDialog pop(nullptr);
    QCOMPARE(pop.minimumSize(), QSize(100, 100));
    pop.setOptionset(true, true);
    QVERIFY(!(pop.windowFlags() & Qt::FramelessWindowHint));
    pop.setOptionset(false, true);
    // Qt::Dialog is 3 and Qt::FramelessWindowHint 2048; the exact comparison also fails on any
    // additional flag.
    QCOMPARE(int(pop.windowFlags()), 2051); // a frameless dialog window

    pop.setAnimation(QRect(5, 5, 220, 0), QRect(5, 5, 220, 100));
    QCOMPARE(pop.geometry(), QRect(5, 5, 220, 100));
}

void TestZuPopDialog::closesOnceWhenNoLongerActive()
{
    QPointer<QLabel> content = new QLabel("content");
    QPointer<ZuPopDialog> pop = new ZuPopDialog(content, 200, 100, nullptr);
    QSignalSpy closed(pop.data(), &ZuPopDialog::dialogClosed);
    pop->showAsActivityWindow();
    // The pop-up must have been active once, or losing activation to the other window below would
    // not close it.
    QTRY_VERIFY(pop->isActiveWindow());
    QTest::qWait(30); // several checks while it is active
    QVERIFY(!pop.isNull());

    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QTRY_VERIFY(pop.isNull());
    QCOMPARE(closed.count(), 1);
    QVERIFY(content.isNull());
}

// Without a window manager a window may never be activated; the activity check leaves such a
// pop-up open.
void TestZuPopDialog::neverActiveStaysOpen()
{
    QPointer<ZuPopDialog> pop = new ZuPopDialog(new QLabel("content"), 200, 100, nullptr);
    QSignalSpy closed(pop.data(), &ZuPopDialog::dialogClosed);
    QVERIFY(!pop->isActiveWindow());
    // Invoked by name on the same thread, the checks run inside the loop; the wait after it gives
    // a deferred deletion time to happen.
    for (int tick = 0; tick < 3; ++tick)
        QMetaObject::invokeMethod(pop, "checkActivity");
    QTest::qWait(20);
    QVERIFY(!pop.isNull());
    QCOMPARE(closed.count(), 0);
    delete pop;
}

void TestZuPopDialog::closeTellsNothing()
{
    QPointer<ZuPopDialog> pop = new ZuPopDialog(new QLabel("content"), 200, 100, nullptr);
    QSignalSpy closed(pop.data(), &ZuPopDialog::dialogClosed);
    pop->showAsActivityWindow();
    QTRY_VERIFY(pop->isActiveWindow());
    pop->close();
    QTRY_VERIFY(pop.isNull());
    QCOMPARE(closed.count(), 0);
}

ZU_QUICK_TEST_MAIN(TestZuPopDialog)
#include "tst_zupopdialog.moc"
