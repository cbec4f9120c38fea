// The updater when things go wrong, and around itself: a copy that fails and the rerun after it,
// hostile publications, a missing publication or update file, a second instance, an updater that
// replaces its own program, and what the program links.
#include "DeployerTestSupport.h"
#include "UpdaterFixture.h"
#include "ZuLocalXmlConfig.h"
#include "ZuTestSupport.h"
#include "ZuTestXServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

using namespace updatertest;

namespace {

quint64 Inode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

unsigned Mode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0;
}

QMap<QString, QByteArray> InstallSnapshot(const UpdaterFixture &fixture)
{
    QMap<QString, QByteArray> snapshot = zutest::FolderSnapshot(fixture.InstallFolder());
    for (const QString &path : snapshot.keys()) {
        if (path.startsWith(fixture.InstallPath("log")))
            snapshot.remove(path);
    }
    return snapshot;
}

} // namespace

class TestUpdaterFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void copyFailureThenRerun();
    void abandonedDownloadsAreNotInstalled_data();
    void abandonedDownloadsAreNotInstalled();
    void damagedDownloadIsFetchedAgain();
    void configStoreFailureKeepsTheRecords();
    void unreadableConfigIsNotRewritten();
    void replacedFilesAndTheirModes();
    void hostilePublications_data();
    void hostilePublications();
    void unusablePublications_data();
    void unusablePublications();
    void missingPublication();
    void missingUpdateFile();
    void failingCommandEndsUnattendedRuns_data();
    void failingCommandEndsUnattendedRuns();
    void highlightsWithoutOpenGL_data();
    void highlightsWithoutOpenGL();
    void startsWithoutDisplay_data();
    void startsWithoutDisplay();
    void readsItsSettingsAsWritten_data();
    void readsItsSettingsAsWritten();
    void secondInstance();
    void reportsItsRun_data();
    void reportsItsRun();
    void twoFoldersSideBySide();
    void replacesItsOwnProgram();
    void linksTheUpdaterSetOnly();
};

void TestUpdaterFaults::initTestCase()
{
    QString error;
    QVERIFY2(UpdaterFixture::PrepareProcess(&error), qPrintable(error));
}

// A non-empty folder stands where the second file goes: the copy fails there, the first file is
// new, the third old and whole, no after-command ran. Without the obstacle the rerun keeps the
// first file as it is and finishes.
void TestUpdaterFaults::copyFailureThenRerun()
{
    UpdaterFixture fixture(Transport::Disk);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease({File("f1.txt", "old 1", 1), File("f2.txt", "old 2", 1), File("f3.txt", "old 3", 1)}));
    Release published =
        PublishedRelease({File("f1.txt", "new 1", 2), File("f2.txt", "new 2", 2), File("f3.txt", "new 3", 2)});
    published.before = {{MarkCommand("before-once"), true}, {MarkCommand("before"), false}};
    published.after = {{MarkCommand("after"), false}};
    fixture.Publish(published);
    QVERIFY(QFile::remove(fixture.InstallPath("f2.txt")));
    QVERIFY(QDir().mkpath(fixture.InstallPath("f2.txt/inside")));

    QCOMPARE(fixture.Run(), 3);
    QString log = fixture.Log();
    QVERIFY2(log.contains("更新文件替换失败！"), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("拷贝到%1失败").arg(fixture.InstallPath("f2.txt"))));
    QCOMPARE(fixture.Installed("f1.txt"), QByteArray("new 1"));
    QCOMPARE(fixture.Installed("f3.txt"), QByteArray("old 3"));
    QVERIFY(!QFileInfo::exists(fixture.InstallPath("f2.txt.zuupdating")));
    QCOMPARE(fixture.Marks(), QStringList({"before-once", "before"}));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.Seen().size(), 1, 20000);
    QVERIFY(!fixture.RecordsGone());
    const quint64 first = Inode(fixture.InstallPath("f1.txt"));

    QVERIFY(QDir(fixture.InstallPath("f2.txt")).removeRecursively());
    QCOMPARE(fixture.Run(), 3);
    QCOMPARE(Inode(fixture.InstallPath("f1.txt")), first);
    QCOMPARE(fixture.Installed("f1.txt"), QByteArray("new 1"));
    QCOMPARE(fixture.Installed("f2.txt"), QByteArray("new 2"));
    QCOMPARE(fixture.Installed("f3.txt"), QByteArray("new 3"));
    QCOMPARE(fixture.Marks(), QStringList({"before-once", "before", "before", "after"}));
    QVERIFY(fixture.RecordsGone());
    QCOMPARE(UpdaterFixture::Canonical(fixture.InstallPath("config.xml")),
             UpdaterFixture::Canonical(fixture.PublishedPath("web_config.xml")));
}

void TestUpdaterFaults::abandonedDownloadsAreNotInstalled_data()
{
    QTest::addColumn<QList<ReleaseFile>>("third");
    // x.txt is copied under the second publication, a.txt fails, w.txt is downloaded only.
    QTest::newRow("w.txt withdrawn") << QList<ReleaseFile>{File("x.txt", "x2", 2), File("a.txt", "a3", 3)};
    QTest::newRow("the same versions republished")
        << QList<ReleaseFile>{File("x.txt", "x3", 2), File("a.txt", "a3", 2), File("w.txt", "w3", 1)};
}

// Installed 1; the copy of 2 fails after its downloads (a folder stands where a.txt goes); 3 is
// published before the next run. Only what 3 lists, with its versions and MD5s, is installed:
// a download or a copy made for 2 that 3 does not list so is dropped.
void TestUpdaterFaults::abandonedDownloadsAreNotInstalled()
{
    QFETCH(QList<ReleaseFile>, third);

    UpdaterFixture fixture(Transport::Disk);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    fixture.Publish(PublishedRelease({File("x.txt", "x2", 2), File("a.txt", "a2", 2), File("w.txt", "w2", 1)}));
    QVERIFY(QFile::remove(fixture.InstallPath("a.txt")));
    QVERIFY(QDir().mkpath(fixture.InstallPath("a.txt/inside")));
    QCOMPARE(fixture.Run(), 3);
    QVERIFY2(fixture.Log().contains("更新文件替换失败！"), qPrintable(fixture.Log()));
    QCOMPARE(fixture.Installed("x.txt"), QByteArray("x2"));
    QVERIFY(fixture.Installed("download_config.xml").contains("w.txt"));
    QVERIFY(!QFileInfo::exists(fixture.InstallPath("w.txt")));

    QVERIFY(QDir(fixture.InstallPath("a.txt")).removeRecursively());
    Release published = PublishedRelease(third);
    published.version = 3;
    fixture.Publish(published);
    QCOMPARE(fixture.Run(), 3);
    const QString log = fixture.Log();
    QVERIFY2(log.contains("更新完成！"), qPrintable(log));
    for (const ReleaseFile &file : published.files)
        QCOMPARE(Md5Of(fixture.Installed(file.name)), Md5Of(file.content));
    const bool withdrawn = std::none_of(third.cbegin(), third.cend(), [](const ReleaseFile &f) { return f.name == "w.txt"; });
    QCOMPARE(QFileInfo::exists(fixture.InstallPath("w.txt")), !withdrawn);
    QVERIFY(fixture.RecordsGone());
    QCOMPARE(UpdaterFixture::Canonical(fixture.InstallPath("config.xml")),
             UpdaterFixture::Canonical(fixture.PublishedPath("web_config.xml")));
}

// A downloaded file that went bad before it was installed is never installed: the check before the
// first command strikes it from the record, and the next run fetches it again.
void TestUpdaterFaults::damagedDownloadIsFetchedAgain()
{
    UpdaterFixture fixture(Transport::Disk);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease({File("f1.txt", "old 1", 1), File("f2.txt", "old 2", 1)}));
    Release published = PublishedRelease({File("f1.txt", "new 1", 2), File("f2.txt", "new 2", 2)});
    published.before = {{MarkCommand("before-once"), true}};
    fixture.Publish(published);
    QVERIFY(QFile::remove(fixture.InstallPath("f2.txt")));
    QVERIFY(QDir().mkpath(fixture.InstallPath("f2.txt/inside")));
    QCOMPARE(fixture.Run(), 3);
    QCOMPARE(fixture.Installed("f1.txt"), QByteArray("new 1"));
    QVERIFY(QDir(fixture.InstallPath("f2.txt")).removeRecursively());

    QFile damaged(fixture.InstallPath("update_download_files/f2.txt"));
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("damaged");
    damaged.close();
    QCOMPARE(fixture.Run(), 3);
    QVERIFY(fixture.Log().contains("更新文件替换失败！"));
    QVERIFY(!QFileInfo::exists(fixture.InstallPath("f2.txt")));
    QVERIFY(!fixture.Installed("download_config.xml").contains("f2.txt"));
    QCOMPARE(fixture.Marks(), QStringList{"before-once"});

    QCOMPARE(fixture.Run(), 3);
    QCOMPARE(fixture.Installed("f2.txt"), QByteArray("new 2"));
    QCOMPARE(fixture.Marks(), QStringList{"before-once"});
    QVERIFY(fixture.RecordsGone());
}

// config.xml cannot be written at the end of an update (a folder stands in its way): the failure
// is logged, the records and downloads stay and the update is not reported done; the next run
// finishes it.
void TestUpdaterFaults::configStoreFailureKeepsTheRecords()
{
    UpdaterFixture fixture(Transport::Disk);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    fixture.Publish(PublishedRelease({File("a.txt", "new a", 2)}));
    const QByteArray oldConfig = fixture.Installed("config.xml");

    // Stopped once the file is copied and recorded, the last step before config.xml is stored.
    const std::unique_ptr<QProcess> run = fixture.StartStoppingAt(fixture.InstallPath("replace_config.xml"));
    QVERIFY(UpdaterFixture::WaitStopped(*run));
    QVERIFY(QFile::remove(fixture.InstallPath("config.xml")));
    QVERIFY(QDir().mkpath(fixture.InstallPath("config.xml/inside")));
    zutest::SignalProcess(run->processId(), SIGCONT);
    QVERIFY(run->waitForFinished(60000));
    QCOMPARE(run->exitCode(), 3);
    const QString log = fixture.Log();
    QVERIFY2(log.contains("config.xml cannot be written; the update records are kept"), qPrintable(log));
    QVERIFY(!log.contains("更新完成！"));
    QVERIFY(QFileInfo::exists(fixture.InstallPath("download_config.xml")));
    QVERIFY(QFileInfo::exists(fixture.InstallPath("replace_config.xml")));
    QVERIFY(QFileInfo::exists(fixture.InstallPath("update_download_files/a.txt")));

    QVERIFY(QDir(fixture.InstallPath("config.xml")).removeRecursively());
    QFile config(fixture.InstallPath("config.xml"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(oldConfig);
    config.close();
    QCOMPARE(fixture.Run(), 3);
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("new a"));
    QCOMPARE(UpdaterFixture::Canonical(fixture.InstallPath("config.xml")),
             UpdaterFixture::Canonical(fixture.PublishedPath("web_config.xml")));
    QVERIFY(fixture.RecordsGone());
}

// The highlight pages read config.xml again after the update; a config.xml that cannot be read
// then is left as it is, never replaced by an empty configuration.
void TestUpdaterFaults::unreadableConfigIsNotRewritten()
{
    UpdaterFixture fixture(Transport::Disk);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    fixture.Publish(PublishedRelease({File("a.txt", "new a", 2)}));

    const std::unique_ptr<QProcess> run = fixture.StartStoppingAt(fixture.InstallPath("config.xml"));
    QVERIFY(UpdaterFixture::WaitStopped(*run));
    QFile config(fixture.InstallPath("config.xml"));
    QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write("not a configuration");
    config.close();
    zutest::SignalProcess(run->processId(), SIGCONT);
    QVERIFY(run->waitForFinished(60000));
    QCOMPARE(run->exitCode(), 3);
    QVERIFY(fixture.Log().contains("config.xml cannot be read; it is left as it is"));
    QCOMPARE(fixture.Installed("config.xml"), QByteArray("not a configuration"));
}

// A file keeps the mode of the one it replaces; a new program gets execute bits, other new files
// none. A temporary file that a killed run left is replaced, never written through (here it is a
// link to a file outside the install folder).
void TestUpdaterFaults::replacedFilesAndTheirModes()
{
    UpdaterFixture fixture(Transport::Disk);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease({File("private.txt", "old", 1)}));
    QVERIFY(QFile::setPermissions(fixture.InstallPath("private.txt"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString outside = fixture.Root() + "/outside.txt";
    QVERIFY(QFile(outside).open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(outside, fixture.InstallPath("a.txt.zuupdating")));
    fixture.Publish(PublishedRelease({File("a.txt", "new a", 2), File("private.txt", "new", 2),
                               File("tool.sh", "#!/bin/sh\nexit 0\n", 1), File("data.txt", "data", 1)}));

    QCOMPARE(fixture.Run(), 3);
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("new a"));
    QCOMPARE(QFileInfo(outside).size(), 0);
    QVERIFY(!QFileInfo(fixture.InstallPath("a.txt.zuupdating")).exists());
    QVERIFY(!QFileInfo(fixture.InstallPath("a.txt.zuupdating")).isSymLink());
    QCOMPARE(Mode(fixture.InstallPath("private.txt")), 0600u);
    QCOMPARE(Mode(fixture.InstallPath("tool.sh")), 0755u);
    QCOMPARE(Mode(fixture.InstallPath("data.txt")), 0644u);
    QVERIFY(fixture.RecordsGone());
}

void TestUpdaterFaults::hostilePublications_data()
{
    QTest::addColumn<QList<ReleaseFile>>("files");
    QTest::addColumn<QString>("failure");

    const QString refused = "web配置下载失败！";
    QTest::newRow("parent folder") << QList<ReleaseFile>{File("../sentinel/x.txt", "bad", 1)} << refused;
    QTest::newRow("inside, then out") << QList<ReleaseFile>{File("a/../../sentinel/x.txt", "bad", 1)} << refused;
    QTest::newRow("absolute") << QList<ReleaseFile>{File("@ROOT@/sentinel/x.txt", "bad", 1)} << refused;
    QTest::newRow("a link out") << QList<ReleaseFile>{File("out/x.txt", "bad", 1)} << refused;
    QTest::newRow("a zip child out") << QList<ReleaseFile>{[] {
        ReleaseFile zip = File("z.zip", QByteArray(), 1);
        zip.kind = zudeployer::FileZip;
        zip.children = {File("../sentinel/x.txt", "bad", 1)};
        return zip;
    }()} << refused;
    QTest::newRow("case twins") << QList<ReleaseFile>{File("Twin.txt", "one", 1), File("twin.TXT", "two", 1)}
                                << refused;
    ReleaseFile noMd5 = File("a.txt", "new a", 2);
    noMd5.withMd5 = false;
    QTest::newRow("no md5") << QList<ReleaseFile>{noMd5} << refused;
    ReleaseFile zipChildWithoutMd5 = File("z.zip", QByteArray(), 1);
    zipChildWithoutMd5.kind = zudeployer::FileZip;
    zipChildWithoutMd5.children = {File("z/a.txt", "za", 1)};
    zipChildWithoutMd5.children.first().withMd5 = false;
    QTest::newRow("zip child without md5") << QList<ReleaseFile>{zipChildWithoutMd5} << refused;
    ReleaseFile wrongMd5 = File("a.txt", "new a", 2);
    wrongMd5.md5Override = "0123456789abcdef0123456789abcdef";
    QTest::newRow("wrong md5") << QList<ReleaseFile>{wrongMd5} << "更新文件下载失败！";

    // The updater's own files, beside a file the publication may well bring: refused whole.
    const ReleaseFile newA = File("a.txt", "new a", 2);
    QTest::newRow("the settings") << QList<ReleaseFile>{newA, File("ZuUpdater.ini", "[Security]\nallowPlainHttp=true\n", 1)}
                                  << refused;
    QTest::newRow("config.xml") << QList<ReleaseFile>{newA, File("config.xml", "<ConfigInfo/>", 1)} << refused;
    QTest::newRow("a record") << QList<ReleaseFile>{newA, File("replace_config.xml", "<ConfigInfo/>", 1)} << refused;
    QTest::newRow("the authority") << QList<ReleaseFile>{newA, File("certs/cacert.pem", "another authority", 1)}
                                   << refused;
    QTest::newRow("the authority, spelt otherwise")
        << QList<ReleaseFile>{newA, File("./CERTS//cacert.pem", "another authority", 1)} << refused;
    ReleaseFile zipOfCerts = File("z.zip", QByteArray(), 1);
    zipOfCerts.kind = zudeployer::FileZip;
    zipOfCerts.children = {File("certs/publisher_cacert.pem", "another authority", 1)};
    QTest::newRow("the https authority in a zip") << QList<ReleaseFile>{newA, zipOfCerts} << refused;
}

// Nothing outside the install folder changes, the installed files stay, the program starts; with
// the md5 put right the next run completes.
void TestUpdaterFaults::hostilePublications()
{
    QFETCH(QList<ReleaseFile>, files);
    QFETCH(QString, failure);

    UpdaterFixture fixture(Transport::Http);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    const QString sentinel = fixture.Root() + "/sentinel";
    QVERIFY(QDir().mkpath(sentinel));
    QVERIFY(QFile(sentinel + "/keep.txt").open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(sentinel, fixture.InstallPath("out")));
    for (ReleaseFile &file : files)
        file.name.replace("@ROOT@", fixture.Root());
    fixture.Publish(PublishedRelease(files));
    const QMap<QString, QByteArray> before = zutest::FolderSnapshot(sentinel);
    const QByteArray config = fixture.Installed("config.xml");
    const QByteArray settings = fixture.Installed("ZuUpdater.ini");
    const QMap<QString, QByteArray> certs = zutest::FolderSnapshot(fixture.InstallPath("certs"));

    QCOMPARE(fixture.Run(), 3);
    const QString log = fixture.Log();
    QVERIFY2(log.contains(failure), qPrintable(log));
    QCOMPARE(zutest::FolderSnapshot(sentinel), before);
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("old a"));
    QCOMPARE(fixture.Installed("config.xml"), config);
    QCOMPARE(fixture.Installed("ZuUpdater.ini"), settings);
    QCOMPARE(zutest::FolderSnapshot(fixture.InstallPath("certs")), certs);
    QVERIFY(!QFileInfo::exists(fixture.InstallPath("CERTS")));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.Seen(), QStringList{"1"}, 20000);
    QVERIFY(!fixture.Installed("download_config.xml").contains("a.txt"));
    QVERIFY(!QFileInfo::exists(fixture.InstallPath("update_download_files/a.txt")));

    if (QTest::currentDataTag() != QLatin1String("wrong md5"))
        return;
    files.first().md5Override.clear();
    fixture.Publish(PublishedRelease(files));
    QCOMPARE(fixture.Run(), 3);
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("new a"));
    QVERIFY(fixture.RecordsGone());
}

void TestUpdaterFaults::unusablePublications_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    QTest::newRow("no update mode") << "web_config.xml" << "<UpdateMode updateKind=\"0\"/>" << "";
    QTest::newRow("config.xml names a local kind") << "config.xml" << "webConfigKind=\"1\"" << "webConfigKind=\"0\"";
    QTest::newRow("an unknown kind") << "web_config.xml" << "FileKind=\"0\"" << "FileKind=\"7\"";
}

// A publication the road cannot act on is handled as one that cannot be read: nothing changes and
// the program starts.
void TestUpdaterFaults::unusablePublications()
{
    QFETCH(QString, file);
    QFETCH(QString, from);
    QFETCH(QString, to);

    UpdaterFixture fixture(Transport::Disk);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    fixture.Publish(PublishedRelease({File("a.txt", "new a", 2)}));
    const QString path = file == "config.xml" ? fixture.InstallPath(file) : fixture.PublishedPath(file);
    QFile edited(path);
    QVERIFY(edited.open(QIODevice::ReadOnly));
    QByteArray text = edited.readAll();
    edited.close();
    QVERIFY2(text.contains(from.toUtf8()), text.constData());
    text.replace(from.toUtf8(), to.toUtf8());
    QVERIFY(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
    edited.write(text);
    edited.close();
    const QByteArray config = fixture.Installed("config.xml");

    QCOMPARE(fixture.Run(), 3);
    QVERIFY2(fixture.Log().contains("web配置下载失败！"), qPrintable(fixture.Log()));
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("old a"));
    QCOMPARE(fixture.Installed("config.xml"), config);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.Seen(), QStringList{"1"}, 20000);
}

// No published configuration (404): the updater ends at once with 3, nothing changed and no
// program started.
void TestUpdaterFaults::missingPublication()
{
    UpdaterFixture fixture(Transport::Http);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    const QMap<QString, QByteArray> before = InstallSnapshot(fixture);

    QCOMPARE(fixture.Run(), 3);
    QVERIFY2(fixture.Log().contains("web配置文件下载失败，结束更新"), qPrintable(fixture.Log()));
    QCOMPARE(InstallSnapshot(fixture), before);
    QTest::qWait(300);
    QVERIFY(fixture.Seen().isEmpty());
}

// An update file that is never there: the 101st failure ends the run with 3; what finished stays
// recorded and nothing is installed.
void TestUpdaterFaults::missingUpdateFile()
{
    UpdaterFixture fixture(Transport::Http);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    fixture.Publish(PublishedRelease({File("a.txt", "new a", 2), File("missing.txt", "never", 1)}));
    QVERIFY(QFile::remove(fixture.PublishedPath("missing.txt")));

    QCOMPARE(fixture.Run(QProcessEnvironment(), 240000), 3);
    const QString log = fixture.Log();
    QCOMPARE(log.count("文件p/missing.txt.xml下载失败，正在重试"), 101);
    QVERIFY(log.contains("文件p/missing.txt.xml下载失败，结束更新"));
    QVERIFY(fixture.Installed("download_config.xml").contains("filename=\"a.txt\""));
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("old a"));
    QVERIFY(fixture.Seen().isEmpty());
}

void TestUpdaterFaults::failingCommandEndsUnattendedRuns_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("failure");
    for (const char *answer : {"first", "second"}) {
        QTest::addRow("%s: no such program", answer)
            << answer << int(zudeployer::CommandText) << "zu-no-such-program" << "zu-no-such-program执行失败！";
        QTest::addRow("%s: a remove-command name that is refused", answer)
            << answer << int(zudeployer::CommandRemove) << "../outside.txt" << "../outside.txt删除失败！";
    }
}

// Whatever the automatic answer, the retry box of a failing command is answered by "取消" once:
// the command fails, the replacement stops, the program starts and the run ends (an unattended
// "重试" would run it again for ever).
void TestUpdaterFaults::failingCommandEndsUnattendedRuns()
{
    QFETCH(QString, answer);
    QFETCH(int, kind);
    QFETCH(QString, command);
    QFETCH(QString, failure);

    UpdaterFixture fixture(Transport::Disk);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    Release published = PublishedRelease({File("a.txt", "new a", 2)});
    published.before = {{command, true, zudeployer::CommandKind(kind)}};
    fixture.Publish(published);

    QProcessEnvironment environment;
    environment.insert("ZU_UPDATER_AUTO_ANSWER", answer);
    QElapsedTimer clock;
    clock.start();
    // A bound for a run that would never end, not a measure of speed.
    QCOMPARE(fixture.Run(environment, 60000), 3);
    qInfo("the run ended after %lld ms", clock.elapsed());
    const QString log = fixture.Log();
    QVERIFY2(log.contains("更新文件替换失败！"), qPrintable(log));
    QCOMPARE(log.count("automatic answer to the box"), 1);
    QVERIFY2(log.contains(QStringLiteral("\"%1\" [重试|取消] -> 取消").arg(failure)), qPrintable(log));
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("old a"));
    QVERIFY(QFileInfo::exists(fixture.InstallPath("download_config.xml")));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.Seen(), QStringList{"1"}, 20000);
}

void TestUpdaterFaults::highlightsWithoutOpenGL_data()
{
    QTest::addColumn<bool>("xServer");
    QTest::newRow("offscreen") << false;
    QTest::newRow("an X server without GLX") << true;
}

// With QT_QUICK_BACKEND unset, where no OpenGL context can be made: the highlight pages are
// shown after the update and the run ends as always.
void TestUpdaterFaults::highlightsWithoutOpenGL()
{
    QFETCH(bool, xServer);

    UpdaterFixture fixture(Transport::Disk);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.SetUnsetInRuns({"QT_QUICK_BACKEND", "QMLSCENE_DEVICE"});
    QProcessEnvironment environment;
    zutest::ZuTestXServer server;
    if (xServer) {
        QString error;
        if (!server.Start(&error, 30000, {"-extension", "GLX"}))
            QSKIP(qPrintable(error));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", server.Display());
    }
    fixture.Install(InstalledRelease());
    Release published = PublishedRelease({File("a.txt", "new a", 2)});
    published.showAdvantage = true;
    for (int order : {2, 1}) {
        ReleaseFile page = File(QStringLiteral("news/%1.png").arg(order), "picture", 1);
        page.kind = zudeployer::FileAdvantage;
        page.order = order;
        published.files.append(page);
    }
    fixture.Publish(published);

    QCOMPARE(fixture.Run(environment), 3);
    const QString log = fixture.Log();
    QVERIFY2(log.contains("更新完成！") && log.contains("共发现2个亮点文件"), qPrintable(log));
    QCOMPARE(log.count("automatic close of the page shower"), 1);
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("new a"));
}

void TestUpdaterFaults::startsWithoutDisplay_data()
{
    QTest::addColumn<bool>("published");
    // DISPLAY: "none" (unset), "unreachable" (a display no server answers), "answering" (an X server)
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("logged");
    for (const char *display : {"none", "unreachable", "answering"}) {
        QTest::addRow("%s, nothing to do", display) << true << display << "配置版本一致，无需更新";
        QTest::addRow("%s, missing publication", display) << false << display << "web配置下载失败！";
    }
}

// Started with no display and no platform asked for (a service, ssh), or with a display whose
// server is gone (an ended ssh -X), the updater runs offscreen and ends as it does with one,
// instead of Qt's abort. A display that answers is used.
void TestUpdaterFaults::startsWithoutDisplay()
{
    QFETCH(bool, published);
    QFETCH(QString, display);
    QFETCH(QString, logged);
    UpdaterFixture fixture(Transport::Disk);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    if (published)
        fixture.Publish(InstalledRelease());
    QStringList unset{"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "ZU_UPDATER_AUTO_ANSWER"};
    QProcessEnvironment environment;
    zutest::ZuTestXServer server;
    QString offscreen = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set): running offscreen, boxes "
                        "answered by ZU_UPDATER_AUTO_ANSWER=first";
    if (display == "unreachable") {
        // X display n listens on TCP port 6000 + n: a free port has no server behind it.
        const QString name = QStringLiteral("127.0.0.1:%1.0").arg(int(zutest::FreePort()) - 6000);
        environment.insert("DISPLAY", name);
        offscreen = QStringLiteral("display %1 cannot be reached: running offscreen, boxes answered by "
                                   "ZU_UPDATER_AUTO_ANSWER=first")
                        .arg(name);
    } else if (display == "answering") {
        QString error;
        if (!server.Start(&error, 30000))
            QSKIP(qPrintable(error));
        environment.insert("DISPLAY", server.Display());
        offscreen.clear();
    } else {
        unset << "DISPLAY";
    }
    fixture.SetUnsetInRuns(unset);

    // A bound for a run that would never end, not a measure of speed.
    QCOMPARE(fixture.Run(environment, 60000), 3);
    const QString log = fixture.Log();
    if (offscreen.isEmpty())
        QVERIFY2(!log.contains("running offscreen"), qPrintable(log));
    else
        QVERIFY2(log.contains(offscreen), qPrintable(log));
    QVERIFY2(log.contains(logged), qPrintable(log));
    // What Qt says of the display it could not use is the log line's: not printed again.
    const QString output = fixture.LastOutput();
    if (display != "answering")
        QVERIFY2(!output.contains("qt.qpa."), qPrintable(output));
    if (published)
        QTRY_COMPARE_WITH_TIMEOUT(fixture.Seen(), QStringList{"1"}, 20000);
}

void TestUpdaterFaults::readsItsSettingsAsWritten_data()
{
    QTest::addColumn<QString>("folder");   // the published folder, in the fixture's folder
    QTest::addColumn<QByteArray>("value"); // what the ini says after "host="; {root}: the fixture's folder
    QTest::addColumn<QString>("read");     // the host as read, when not the published folder; {root}
    QTest::addColumn<QString>("note");     // what the log says of the host; empty: nothing

    QTest::newRow("ASCII") << "pub" << QByteArray("{root}/pub") << QString() << QString();
    QTest::newRow("CJK as UTF-8") << "发布" << QByteArray("{root}/发布") << QString() << QString();
    QTest::newRow("CJK as Qt's escapes") << "发布" << QByteArray("{root}/\\x53d1\\x5e03") << QString() << QString();
    QTest::newRow("a comma") << "pub,x" << QByteArray("{root}/pub,x") << QString() << QString();
    QTest::newRow("a comma between spaces") << "pub , x" << QByteArray("{root}/pub , x") << QString() << QString();
    QTest::newRow("a comma before hex digits") << "pub,abc" << QByteArray("{root}/pub,abc") << QString() << QString();
    QTest::newRow("commas and CJK, quoted") << "发布,v2,x" << QByteArray("\"{root}/发布,v2,x\"") << QString() << QString();
    QTest::newRow("commas and CJK") << "发布,v2 ,x" << QByteArray("{root}/发布,v2 ,x") << QString() << QString();
    QTest::newRow("a backslash written \\\\") << "pub\\发布" << QByteArray("{root}/pub\\\\发布") << QString() << QString();
    QTest::newRow("a semicolon, quoted") << "pub;b" << QByteArray("\"{root}/pub;b\"") << QString() << QString();
    QTest::newRow("a semicolon") << "pub;b" << QByteArray("{root}/pub;b") << "{root}/pub"
                                 << "FileServer/host is read as \"{root}/pub\", not as written ({root}/pub;b): a ; "
                                    "outside double quotes begins a comment: put the value in double quotes";
    QTest::newRow("a lone backslash") << "pub\\q" << QByteArray("{root}/pub\\q") << "{root}/pub"
                                      << "FileServer/host is read as \"{root}/pub\", not as written ({root}/pub\\q): a "
                                         "\\ begins an escape: write \\\\ for each \\";
}

// The file-server host of ZuUpdater.ini is read as the user wrote it (UTF-8, commas and all,
// "\\" for a backslash, ";" in double quotes), and the log names the settings file and the host
// the run went by. A lone "\" or a bare ";" changes the value: the log says so, and how to write it.
void TestUpdaterFaults::readsItsSettingsAsWritten()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, value);
    QFETCH(QString, read);
    QFETCH(QString, note);

    UpdaterFixture fixture(Transport::Disk);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    fixture.Publish(PublishedRelease({File("a.txt", "new a", 2)}));
    const QString published = fixture.Root() + '/' + folder;
    QVERIFY(QDir().rename(fixture.Root() + "/published", published));
    const QString ini = fixture.InstallPath("ZuUpdater.ini");
    QFile settings(ini);
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("[FileServer]\nhost=" + value.replace("{root}", fixture.Root().toUtf8()) + "\n");
    settings.close();
    read.replace("{root}", fixture.Root());
    note.replace("{root}", fixture.Root());

    QCOMPARE(fixture.Run(), 3);
    const QString log = fixture.Log();
    const QString named =
        QStringLiteral("settings read from %1: file-server host %2").arg(ini, read.isEmpty() ? published : read);
    QVERIFY2(log.contains(named), qPrintable(log));
    QCOMPARE(log.count("settings read from"), 1);
    QCOMPARE(log.count("is read as"), note.isEmpty() ? 0 : 1);
    if (!note.isEmpty())
        QVERIFY2(log.contains(ini + ": " + note), qPrintable(log));
    if (!read.isEmpty()) {
        QVERIFY2(!log.contains("更新完成！"), qPrintable(log));
        return;
    }
    QVERIFY2(log.contains("更新完成！"), qPrintable(log));
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("new a"));
}

// While one updater works in a folder, a second one started for that folder leaves at once with 3.
void TestUpdaterFaults::secondInstance()
{
    UpdaterFixture fixture(Transport::Http);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    fixture.Publish(PublishedRelease({File("a.txt", "new a", 2)}));
    fixture.LengthenPublication(400 * 1024);
    fixture.SetSlow(true);

    const std::unique_ptr<QProcess> first = fixture.Start();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.Log().contains("开始下载web配置文件"), 20000);
    // The first one stands still meanwhile: the second must not wait for it.
    zutest::SignalProcess(first->processId(), SIGSTOP);
    QElapsedTimer timer;
    timer.start();
    // Started from another folder, which it leaves as it was: everything it writes (its log line)
    // goes below its own folder.
    QTemporaryDir caller;
    QVERIFY(caller.isValid());
    QVERIFY(QDir(caller.path()).mkdir("report"));
    QProcessEnvironment reported;
    reported.insert("ZU_UPDATER_REPORT", caller.filePath("report"));
    const std::unique_ptr<QProcess> second = fixture.Start(reported, QString(), caller.path());
    QVERIFY(second->waitForFinished(20000));
    const qint64 elapsed = timer.elapsed();
    zutest::SignalProcess(first->processId(), SIGCONT);
    QCOMPARE(second->exitCode(), 3);
    qInfo("the second instance ended after %lld ms", elapsed);
    QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
    QVERIFY(fixture.Log().contains("只运行一个实例，该进程退出"));
    QCOMPARE(deployertest::ReadFile(caller.filePath("report/outcome")), QByteArray("busy\n"));
    QVERIFY(deployertest::ReadFile(caller.filePath("report/lines")).contains("只运行一个实例，该进程退出"));
    QCOMPARE(QDir(caller.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"report"});
    QCOMPARE(first->state(), QProcess::Running);

    fixture.SetSlow(false);
    QVERIFY(first->waitForFinished(60000));
    QCOMPARE(first->exitCode(), 3);
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("new a"));
    QCOMPARE(fixture.Log().count("只运行一个实例，该进程退出"), 1);
}

void TestUpdaterFaults::reportsItsRun_data()
{
    QTest::addColumn<QString>("road");    // "current", "updated", "paused" or "missing" (no publication)
    QTest::addColumn<QByteArray>("outcome"); // empty: no outcome file

    QTest::newRow("nothing newer") << "current" << QByteArray("current\n");
    QTest::newRow("updated") << "updated" << QByteArray("updated\n");
    QTest::newRow("paused by the publisher") << "paused" << QByteArray("paused\n");
    QTest::newRow("no publication") << "missing" << QByteArray();
}

// Asked for a report (ZU_UPDATER_REPORT, as scripts/run-updater.sh asks), the updater copies
// there every line it logs, as its log files get them, in the order it logs them, and writes the
// outcome of a road that ends well. The report goes to the folder named from where it was started.
void TestUpdaterFaults::reportsItsRun()
{
    QFETCH(QString, road);
    QFETCH(QByteArray, outcome);
    UpdaterFixture fixture(Transport::Disk);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(InstalledRelease());
    if (road == "current") {
        fixture.Publish(InstalledRelease());
    } else if (road != "missing") {
        Release published = PublishedRelease({File("a.txt", "new a", 2)});
        published.pause = road == "paused";
        fixture.Publish(published);
    }
    QTemporaryDir caller;
    QVERIFY(caller.isValid());
    QVERIFY(QDir(caller.path()).mkdir("report"));
    QProcessEnvironment environment;
    environment.insert("ZU_UPDATER_REPORT", "report");

    const std::unique_ptr<QProcess> run = fixture.Start(environment, QString(), caller.path());
    QVERIFY(run->waitForFinished(90000));
    QCOMPARE(run->exitCode(), 3);
    const QString report = caller.filePath("report");
    QCOMPARE(deployertest::ReadFile(report + "/outcome"), outcome);
    QCOMPARE(QFileInfo::exists(report + "/outcome"), !outcome.isEmpty());
    // The lines, each as a log file has it, all of them and in the order they were logged: the
    // time stamps never go back, and the log files together hold the same lines.
    const QStringList lines = QString::fromUtf8(deployertest::ReadFile(report + "/lines")).split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 5);
    QStringList logged = fixture.Log().split('\n', Qt::SkipEmptyParts);
    QStringList sorted = lines;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.left(23) < b.left(23); });
    QCOMPARE(lines, sorted);
    std::sort(logged.begin(), logged.end());
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, logged);
}

void TestUpdaterFaults::twoFoldersSideBySide()
{
    UpdaterFixture one(Transport::Http);
    UpdaterFixture two(Transport::Http);
    QVERIFY2(one.IsReady() && two.IsReady(), qPrintable(one.Error() + two.Error()));
    std::vector<std::unique_ptr<QProcess>> runs;
    for (UpdaterFixture *fixture : {&one, &two}) {
        fixture->Install(InstalledRelease());
        fixture->Publish(PublishedRelease({File("a.txt", "new a", 2)}));
        fixture->LengthenPublication(400 * 1024);
        fixture->SetSlow(true);
    }
    // Both share one runtime folder, as two installs of one user do.
    QProcessEnvironment shared;
    shared.insert("XDG_RUNTIME_DIR", one.Environment().value("XDG_RUNTIME_DIR"));
    runs.push_back(one.Start(shared));
    runs.push_back(two.Start(shared));
    QTRY_VERIFY_WITH_TIMEOUT(one.Log().contains("开始下载web配置文件") && two.Log().contains("开始下载web配置文件"),
                             20000);
    QCOMPARE(runs.at(0)->state(), QProcess::Running);
    QCOMPARE(runs.at(1)->state(), QProcess::Running);
    one.SetSlow(false);
    two.SetSlow(false);
    for (const auto &run : runs) {
        QVERIFY(run->waitForFinished(60000));
        QCOMPARE(run->exitCode(), 3);
    }
    QCOMPARE(one.Installed("a.txt"), QByteArray("new a"));
    QCOMPARE(two.Installed("a.txt"), QByteArray("new a"));
    QVERIFY(!one.Log().contains("只运行一个实例") && !two.Log().contains("只运行一个实例"));
}

// The publication carries a new updater: it is put in place while the old one runs, the old one
// finishes, and the new one runs next time.
void TestUpdaterFaults::replacesItsOwnProgram()
{
    UpdaterFixture fixture(Transport::Disk);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    const QByteArray program = fixture.Installed("ZuUpdater");
    const QByteArray newProgram = program + "\nZU-NEW-UPDATER\n";
    fixture.Install(InstalledRelease({File("ZuUpdater", program, 1)}));
    fixture.Publish(PublishedRelease({File("ZuUpdater", newProgram, 2), File("a.txt", "new a", 2)}));

    QCOMPARE(fixture.Run(), 3);
    QVERIFY2(fixture.Log().contains("更新完成！"), qPrintable(fixture.Log()));
    QCOMPARE(fixture.Installed("ZuUpdater"), newProgram);
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("new a"));
    QVERIFY(QFileInfo(fixture.InstallPath("ZuUpdater")).isExecutable());

    QCOMPARE(fixture.Run(), 3);
    QCOMPARE(fixture.Log().count("配置版本一致，无需更新"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.Seen().size(), 2, 20000);
}

void TestUpdaterFaults::linksTheUpdaterSetOnly()
{
    QProcess readelf;
    readelf.start("readelf", {"-d", QStringLiteral(ZU_UPDATER_PROGRAM)});
    QVERIFY(readelf.waitForFinished(30000));
    const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
    QStringList needed;
    for (const QString &line : dynamic.split('\n')) {
        if (line.contains("(NEEDED)"))
            needed.append(line.section('[', 1).section(']', 0, 0));
    }
    QVERIFY(needed.contains("libZuUpdate_Deployer.so"));
    for (const QString &library : needed) {
        if (library.startsWith("libZu"))
            QVERIFY2(library.startsWith("libZuUpdate_"), qPrintable(library));
    }
    // What the updater set loads in turn is of the set too.
    QProcess ldd;
    ldd.start("ldd", {QStringLiteral(ZU_UPDATER_PROGRAM)});
    QVERIFY(ldd.waitForFinished(30000));
    for (const QString &line : QString::fromUtf8(ldd.readAllStandardOutput()).split('\n')) {
        const QString library = line.trimmed().section(' ', 0, 0);
        if (library.startsWith("libZu"))
            QVERIFY2(library.startsWith("libZuUpdate_"), qPrintable(library));
    }
}

QTEST_GUILESS_MAIN(TestUpdaterFaults)
#include "tst_updater_faults.moc"
