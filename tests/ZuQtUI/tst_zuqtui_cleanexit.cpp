// A program that used the keyed timer and the QML helper ends with its own exit code, with no
// thread left running and the icon cache removed.
#include "support/ZuQuickTestMain.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

class TestZuQtUICleanExit : public QObject
{
    Q_OBJECT

private slots:
    void endsCleanly_data();
    void endsCleanly();
};

void TestZuQtUICleanExit::endsCleanly_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("after the event loop") << "loop";
    QTest::newRow("without an event loop") << "noloop";
}

void TestZuQtUICleanExit::endsCleanly()
{
    QFETCH(QString, mode);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    QProcess probe;
    probe.setWorkingDirectory(work.path());
    probe.start(QCoreApplication::applicationDirPath() + "/zuqtui_exitprobe", {mode});
    QVERIFY2(probe.waitForFinished(20000), qPrintable(probe.errorString()));
    const QString errors = QString::fromLocal8Bit(probe.readAllStandardError());
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 7);
    QVERIFY2(!errors.contains("Destroyed while thread", Qt::CaseInsensitive), qPrintable(errors));
    QVERIFY(QDir(work.path()).exists("ZuSystem"));
    QVERIFY(!QDir(work.path()).exists("ZuSystem/QMLTemp"));
}

ZU_QUICK_TEST_MAIN(TestZuQtUICleanExit)
#include "tst_zuqtui_cleanexit.moc"
