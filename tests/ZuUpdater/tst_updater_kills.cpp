// The updater killed (SIGKILL) at every stage of an update over HTTP, then run again. At each kill
// every installed file is whole in its old or its new version, and so is config.xml; the rerun
// finishes the update, runs each run-once command once in all, and resumes a half-downloaded file
// where it stopped. Exact points are reached by stopping the updater right after a named file
// appears (zuupdater_stopshim) and killing it there; the others are watched from outside.
#include "TransferTestSupport.h"
#include "UpdaterFixture.h"

#include <QRegularExpression>
#include <QtTest>

using namespace updatertest;

namespace {

// Carried as int through the data table. killAndRerun switches on it twice: before the kill to
// reach the point, and after it for checks that hold at that point alone.
enum Point {
    InWebConfigDownload,
    AfterFirstRecord,
    InsideBigFile,
    AfterRunOnceCommand,
    InClosePhase,
    AfterFileCopied,
    AfterConfigStored
};

// Both versions are 2097152 bytes long, so their size can't tell them apart and the checks compare
// content.
const QByteArray OldBig = fttest::RandomBytes(2 * 1024 * 1024, 1);
const QByteArray NewBig = fttest::RandomBytes(2 * 1024 * 1024, 2);

// VerifyOldOrNew pairs this list with Published() by index, so both must name the same files in
// the same order.
Release Installed()
{
    Release release;
    release.version = 1;
    release.showAdvantage = false;
    release.files = {File("a.txt", "old a", 1), File("big.bin", OldBig, 1), File("b.txt", "old b", 1),
                     File("c.txt", "old c", 1), File("app", ServedProgram("1"), 1)};
    return release;
}

Release Published(zudeployer::UpdateKind mode)
{
    Release release;
    release.version = 2;
    release.mode = mode;
    release.showAdvantage = false;
    // The order matters to the kill points: a.txt is expected in the first download record, and
    // b.txt must be replaced before c.txt.
    release.files = {File("a.txt", "new a", 2), File("big.bin", NewBig, 2), File("b.txt", "new b", 2),
                     File("c.txt", "new c", 2), File("app", ServedProgram("2"), 2)};
    // The flag marks a run-once command. One of each kind stands before and after the replacement,
    // so the marks show which commands a rerun repeated.
    release.before = {{MarkCommand("before-once"), true}, {MarkCommand("before"), false}};
    release.after = {{MarkCommand("after-once"), true}, {MarkCommand("after"), false}};
    return release;
}

// QFileInfo gives 0 for a missing file, so a poll for "greater than 0" also waits for the file to
// appear.
qint64 FileSize(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

class TestUpdaterKills : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killAndRerun_data();
    void killAndRerun();

private:
    // Every installed file, and config.xml, whole in its old or its new version.
    void VerifyOldOrNew(const UpdaterFixture &fixture, const QByteArray &oldConfig, const QByteArray &newConfig);
};

void TestUpdaterKills::initTestCase()
{
    QString error;
    QVERIFY2(UpdaterFixture::PrepareProcess(&error), qPrintable(error));
}

void TestUpdaterKills::VerifyOldOrNew(const UpdaterFixture &fixture, const QByteArray &oldConfig,
                                      const QByteArray &newConfig)
{
    const Release before = Installed();
    // The mode is of no account here, as Published() lists the same files for each.
    const Release after = Published(zudeployer::UpdateWait);
    for (int i = 0; i < before.files.size(); ++i) {
        const QByteArray installed = fixture.Installed(before.files.at(i).name);
        QVERIFY2(installed == before.files.at(i).content || installed == after.files.at(i).content,
                 qPrintable(before.files.at(i).name));
    }
    const QByteArray config = UpdaterFixture::Canonical(fixture.InstallPath("config.xml"));
    QVERIFY(config == oldConfig || config == newConfig);
}

void TestUpdaterKills::killAndRerun_data()
{
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("mode");

    QTest::newRow("webconfig") << int(InWebConfigDownload) << int(zudeployer::UpdateWait);
    QTest::newRow("firstrecord") << int(AfterFirstRecord) << int(zudeployer::UpdateWait);
    QTest::newRow("bigfile") << int(InsideBigFile) << int(zudeployer::UpdateWait);
    QTest::newRow("runonce") << int(AfterRunOnceCommand) << int(zudeployer::UpdateWait);
    QTest::newRow("closephase") << int(InClosePhase) << int(zudeployer::UpdateWait);
    QTest::newRow("filecopied") << int(AfterFileCopied) << int(zudeployer::UpdateWait);
    QTest::newRow("configstored") << int(AfterConfigStored) << int(zudeployer::UpdateWait);
    // The same kill point in a second mode, to show that recovery from a half-replaced install
    // doesn't depend on waiting mode.
    QTest::newRow("force_filecopied") << int(AfterFileCopied) << int(zudeployer::UpdateForce);
}

void TestUpdaterKills::killAndRerun()
{
    QFETCH(int, point);
    QFETCH(int, mode);

    UpdaterFixture fixture(Transport::Http);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(Installed());
    const Release published = Published(zudeployer::UpdateKind(mode));
    fixture.Publish(published);
    // Both forms are taken before the updater starts, because a run may replace config.xml. The
    // webconfig row lengthens the publication later and still compares with newConfig, so
    // lengthening must not alter the canonical form.
    const QByteArray oldConfig = UpdaterFixture::Canonical(fixture.InstallPath("config.xml"));
    const QByteArray newConfig = UpdaterFixture::Canonical(fixture.PublishedPath("web_config.xml"));
    const QString partialBig = fixture.InstallPath("update_download_files/big.bin.xml.zuupload");

    std::unique_ptr<QProcess> run;
    qint64 closedProgram = 0;
    switch (point) {
    case InWebConfigDownload: {
        // Made long enough to be caught on its way.
        fixture.LengthenPublication(600 * 1024);
        // Slowed before the start, so that polling can catch the partial file while it grows. It
        // stays slow until the rerun.
        fixture.SetSlow(true);
        run = fixture.Start();
        QTRY_VERIFY_WITH_TIMEOUT(FileSize(fixture.InstallPath("web_config.xml.xml.zuupload")) > 0, 30000);
        break;
    }
    case AfterFirstRecord:
        run = fixture.StartStoppingAt(fixture.InstallPath("download_config.xml"));
        // The updater must be stopped before its files are read, or it could move on between the
        // check and the kill.
        QVERIFY(UpdaterFixture::WaitStopped(*run));
        QVERIFY(fixture.Installed("download_config.xml").contains("filename=\"a.txt\""));
        break;
    case InsideBigFile:
        fixture.SetSlow(true);
        run = fixture.Start();
        // 300 * 1024 is 307200 of 2097152 bytes, about 15 percent: enough to resume from, with
        // most of the file still to come when the kill lands.
        QTRY_VERIFY_WITH_TIMEOUT(FileSize(partialBig) > 300 * 1024, 60000);
        break;
    case AfterRunOnceCommand:
        run = fixture.StartStoppingAt(fixture.InstallPath("replace_config.xml"));
        QVERIFY(UpdaterFixture::WaitStopped(*run));
        // The run-once command has left its mark and the repeatable "before" has not, which places
        // the stop between the two.
        QCOMPARE(fixture.Marks(), QStringList{"before-once"});
        break;
    case InClosePhase: {
        // The old program runs and ignores SIGTERM, so closing it takes the closer's grace period.
        QProcess program;
        program.setProgram(fixture.InstallPath("app"));
        program.setWorkingDirectory(fixture.InstallFolder());
        QProcessEnvironment environment = fixture.Environment();
        environment.insert("ZU_SERVED_IGNORE_TERM", "1");
        program.setProcessEnvironment(environment);
        // Started detached, so the program outlives the local QProcess at the end of this block.
        // Its process id is kept to check after the kill that it still runs.
        QVERIFY(program.startDetached(&closedProgram));
        QTRY_COMPARE_WITH_TIMEOUT(fixture.Seen().size(), 1, 20000);
        run = fixture.Start();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Log().contains("开始执行自动命令"), 60000);
        break;
    }
    case AfterFileCopied:
        run = fixture.StartStoppingAt(fixture.InstallPath("b.txt"));
        QVERIFY(UpdaterFixture::WaitStopped(*run));
        // New b.txt beside old c.txt proves that the stop fell in the middle of the replacement.
        QCOMPARE(fixture.Installed("b.txt"), QByteArray("new b"));
        QCOMPARE(fixture.Installed("c.txt"), QByteArray("old c"));
        break;
    case AfterConfigStored:
        run = fixture.StartStoppingAt(fixture.InstallPath("config.xml"));
        QVERIFY(UpdaterFixture::WaitStopped(*run));
        // The new config.xml is in place but the update's records remain, so the rerun still has
        // work to finish.
        QVERIFY(!fixture.RecordsGone());
        break;
    }
    UpdaterFixture::Kill(*run);
    // Checked after the kill, when the updater can no longer change the files.
    VerifyOldOrNew(fixture, oldConfig, newConfig);
    switch (point) {
    case InWebConfigDownload:
        QCOMPARE(UpdaterFixture::Canonical(fixture.InstallPath("config.xml")), oldConfig);
        QCOMPARE(fixture.Installed("a.txt"), QByteArray("old a"));
        break;
    case InsideBigFile:
        QCOMPARE(fixture.Installed("big.bin"), OldBig);
        break;
    case InClosePhase:
        // This point was reached by watching the log from outside, so the kill may come late. No
        // replacement logged and the old program still alive show that it came in time.
        QVERIFY(!fixture.Log().contains("开始替换文件"));
        QVERIFY2(UpdaterFixture::IsAlive(closedProgram), "the kill came after the close phase");
        break;
    case AfterConfigStored:
        QCOMPARE(UpdaterFixture::Canonical(fixture.InstallPath("config.xml")), newConfig);
        break;
    default:
        break;
    }
    // The program that ignores SIGTERM would otherwise still be running when the rerun starts.
    fixture.KillServedPrograms();

    fixture.SetSlow(false);
    // Cleared so that the requests examined at the end come from the rerun and not from the killed
    // run.
    fixture.Nginx().ClearAccessLog();
    QCOMPARE(fixture.Run(), 3);
    for (const ReleaseFile &file : published.files)
        QCOMPARE(fixture.Installed(file.name), file.content);
    QVERIFY(QFileInfo(fixture.InstallPath("app")).isExecutable());
    QCOMPARE(UpdaterFixture::Canonical(fixture.InstallPath("config.xml")), newConfig);
    QVERIFY(fixture.RecordsGone());
    const QStringList marks = fixture.Marks();
    // Counted over both runs. The repeatable commands may run again after a kill, so "after" is
    // only required to be present.
    QCOMPARE(marks.count("before-once"), 1);
    QCOMPARE(marks.count("after-once"), 1);
    QVERIFY(marks.contains("after"));

    if (point == InsideBigFile) {
        // The big file goes on where it stopped.
        const QStringList gets = fixture.Nginx().Requests("GET").filter(" /p/big.bin.xml ");
        QVERIFY(!gets.isEmpty());
        // Captures both ends of the requested range. A request for "bytes=0-1023" would match but
        // fail the next check, since its start of 0 means the file began anew; "bytes=307200-"
        // followed by an end passes.
        const QRegularExpressionMatch range =
            QRegularExpression("\"bytes=(\\d+)-(\\d+)\"").match(gets.first());
        QVERIFY2(range.hasMatch(), qPrintable(gets.first()));
        QVERIFY2(range.captured(1).toLongLong() > 0, qPrintable(gets.first()));
    }
}

QTEST_GUILESS_MAIN(TestUpdaterKills)
#include "tst_updater_kills.moc"
