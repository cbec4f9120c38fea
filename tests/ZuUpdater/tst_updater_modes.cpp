// The update modes end to end, over the transport named by ZU_UPDATER_TEST_TRANSPORT ("http",
// "https", "ice" or "disk"): the built updater runs in a fresh install folder against a publication on
// loopback, and everything is judged from outside (files, logs, the served program's seen.txt).
#include "UpdaterFixture.h"
#include "ZuLocalXmlConfig.h"

#include <QtTest>

using namespace updatertest;
using zudeployer::UpdateKind;

namespace {

// The content follows from the name, as in "picture news/1.png", and order sets the place of the
// page among those shown.
ReleaseFile Highlight(const QString &name, long order)
{
    ReleaseFile file = File(name, "picture " + name.toUtf8(), 1);
    file.kind = zudeployer::FileAdvantage;
    file.order = order;
    return file;
}

Release Installed()
{
    Release release;
    release.version = 1;
    release.showAdvantage = false;
    // keep.txt has the same content and version here and in Published(), so it stands for a file
    // that an update leaves as it is.
    release.files = {File("app", ServedProgram("1"), 1), File("a.txt", "old a", 1), File("keep.txt", "keep", 1)};
    return release;
}

Release Published(UpdateKind mode)
{
    Release release;
    release.version = 2;
    release.mode = mode;
    ReleaseFile pack;
    pack.name = "pack.zip";
    pack.kind = zudeployer::FileZip;
    // The children are the files expected in the install folder after unpacking; pack.zip itself
    // must not remain there.
    pack.children = {File("pack/c.txt", "new c", 1), File("pack/d.txt", "new d", 1)};
    // news/2.png is listed before news/1.png on purpose: pages shown in list order instead of by
    // their order value would fail the check. data/b.txt is a new file in a folder that
    // Installed() lacks.
    release.files = {File("app", ServedProgram("2"), 2), File("a.txt", "new a", 2), File("keep.txt", "keep", 1),
                     File("data/b.txt", "new b", 1), pack, Highlight("news/2.png", 2), Highlight("news/1.png", 1)};
    release.before = {{MarkCommand("before-once"), true}};
    release.after = {{MarkCommand("after"), false}};
    return release;
}

// Builds the text looked for in the log, the file URLs joined by '|', so a different order of
// pages doesn't match.
QString PageList(const UpdaterFixture &fixture, const QStringList &names)
{
    QStringList urls;
    for (const QString &name : names)
        urls.append(QUrl::fromLocalFile(fixture.InstallPath(name)).toString());
    return urls.join('|');
}

} // namespace

class TestUpdaterModes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void modes_data();
    void modes();
    void nothingToUpdate_data();
    void nothingToUpdate();

private:
    // Set once in initTestCase and read by both tests for their fixtures and for the checks that
    // hold for one transport.
    Transport m_transport = Transport::Http;
};

void TestUpdaterModes::initTestCase()
{
    QString error;
    QVERIFY2(UpdaterFixture::PrepareProcess(&error), qPrintable(error));
    // With the variable unset the tests run over plain HTTP.
    m_transport = TransportFromText(qEnvironmentVariable("ZU_UPDATER_TEST_TRANSPORT", "http"));
}

void TestUpdaterModes::modes_data()
{
    // answer picks the button of the question, seen is the version the started program reports,
    // and updated tells whether the new files must be installed.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<bool>("updated");

    // Waiting starts the program after the update; the other modes start it first.
    QTest::newRow("wait") << int(zudeployer::UpdateWait) << "first" << "2" << true;
    // The program starts before the update, so version 1 is seen although version 2 ends up
    // installed.
    QTest::newRow("force") << int(zudeployer::UpdateForce) << "first" << "1" << true;
    QTest::newRow("ask, 确定") << int(zudeployer::UpdateCould) << "first" << "1" << true;
    QTest::newRow("ask, 忽略") << int(zudeployer::UpdateCould) << "second" << "1" << false;
}

void TestUpdaterModes::modes()
{
    QFETCH(int, mode);
    QFETCH(QString, answer);
    QFETCH(QString, seen);
    QFETCH(bool, updated);

    UpdaterFixture fixture(m_transport);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    fixture.Install(Installed());
    const Release published = Published(UpdateKind(mode));
    fixture.Publish(published);
    // Raw bytes, not the canonical form: a declined update must leave config.xml untouched to the
    // byte.
    const QByteArray configBefore = fixture.Installed("config.xml");

    QProcessEnvironment environment;
    environment.insert("ZU_UPDATER_AUTO_ANSWER", answer);
    QCOMPARE(fixture.Run(environment), 3);
    // The program may write its entry after the updater has exited, so this polls instead of
    // checking once.
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.Seen().isEmpty(), 20000);
    const QString log = fixture.Log();
    // Printed before the comparison, because a failed QCOMPARE leaves the test at once.
    if (fixture.Seen() != QStringList{seen})
        qWarning().noquote() << log;
    QCOMPARE(fixture.Seen(), QStringList{seen});

    if (mode == zudeployer::UpdateCould)
        QVERIFY2(log.contains("p有新版本，是否关闭并立即更新？"), qPrintable(log));
    // Declining leaves files, configuration and commands alone and keeps no records, so the checks
    // of a finished update below don't apply.
    if (!updated) {
        QVERIFY(log.contains("用户选择不更新！"));
        QCOMPARE(fixture.Installed("config.xml"), configBefore);
        QCOMPARE(fixture.Installed("a.txt"), QByteArray("old a"));
        QCOMPARE(fixture.Installed("app"), ServedProgram("1"));
        QVERIFY(fixture.Marks().isEmpty());
        QVERIFY(fixture.RecordsGone());
        return;
    }

    if (fixture.Installed("app") != ServedProgram("2"))
        qWarning().noquote() << log;
    QCOMPARE(fixture.Installed("app"), ServedProgram("2"));
    QVERIFY(QFileInfo(fixture.InstallPath("app")).isExecutable());
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("new a"));
    QCOMPARE(fixture.Installed("keep.txt"), QByteArray("keep"));
    QCOMPARE(fixture.Installed("data/b.txt"), QByteArray("new b"));
    QCOMPARE(fixture.Installed("pack/c.txt"), QByteArray("new c"));
    QCOMPARE(fixture.Installed("pack/d.txt"), QByteArray("new d"));
    QVERIFY(!QFileInfo::exists(fixture.InstallPath("pack.zip")));
    // An exact list: each command ran once, and the one before the replacement came first.
    QCOMPARE(fixture.Marks(), QStringList({"before-once", "after"}));
    QVERIFY(fixture.RecordsGone());
    QCOMPARE(UpdaterFixture::Canonical(fixture.InstallPath("config.xml")),
             UpdaterFixture::Canonical(fixture.PublishedPath("web_config.xml")));
    QVERIFY2(log.contains("更新完成！"), qPrintable(log));
    // Only plain HTTP goes unauthenticated.
    QCOMPARE(log.contains("unauthenticated"), m_transport == Transport::Http);
    // The highlight pages of the new version, by their order, shown once.
    QCOMPARE(log.count("automatic close of the page shower"), 1);
    QVERIFY2(log.contains(PageList(fixture, {"news/1.png", "news/2.png"})), qPrintable(log));
    zudeployer::ZuLocalXmlConfig stored;
    QVERIFY(stored.LoadFromFile(fixture.InstallPath("config.xml")));
    // The stored flag is cleared once the pages were shown, which keeps the next run from showing
    // them again.
    QVERIFY(!stored.IsShowAdvantage());
}

void TestUpdaterModes::nothingToUpdate_data()
{
    QTest::addColumn<bool>("paused");

    QTest::newRow("up to date") << false;
    QTest::newRow("paused") << true;
}

// Nothing is fetched but the published configuration; the program starts once per run; the
// installed version's highlights are shown once, in their order.
void TestUpdaterModes::nothingToUpdate()
{
    QFETCH(bool, paused);

    UpdaterFixture fixture(m_transport);
    QVERIFY2(fixture.IsReady(), qPrintable(fixture.Error()));
    Release installed = Installed();
    // Published() has version 2. When paused, the installed 1 is older, so the pause alone holds
    // the update back; otherwise 2 equals 2 and there is nothing to do.
    installed.version = paused ? 1 : 2;
    installed.showAdvantage = true;
    // Given as 3, 1, 2 and expected in the log as 1, 2, 3, so the pages must be sorted by order.
    installed.files += {Highlight("news/3.png", 3), Highlight("news/1.png", 1), Highlight("news/2.png", 2)};
    fixture.Install(installed);
    Release published = Published(zudeployer::UpdateWait);
    published.pause = paused;
    fixture.Publish(published);

    QCOMPARE(fixture.Run(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.Seen().size(), 1, 20000);
    QString log = fixture.Log();
    // The logged reason tells the two cases apart, since both leave the install as it was.
    QVERIFY2(log.contains(paused ? "发布端暂停了更新，等待新版本，取消此次更新" : "配置版本一致，无需更新"),
             qPrintable(log));
    QCOMPARE(log.count("automatic close of the page shower"), 1);
    QVERIFY2(log.contains(PageList(fixture, {"news/1.png", "news/2.png", "news/3.png"})), qPrintable(log));
    zudeployer::ZuLocalXmlConfig stored;
    QVERIFY(stored.LoadFromFile(fixture.InstallPath("config.xml")));
    QVERIFY(!stored.IsShowAdvantage());
    // Stays 1 when paused: storing the cleared flag must not take over the published version.
    QCOMPARE(stored.GetConfigVersion(), installed.version);

    // The second run starts the program again, making two entries in all, but shows no pages, so
    // the count in the log stays at 1.
    QCOMPARE(fixture.Run(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.Seen().size(), 2, 20000);
    log = fixture.Log();
    QCOMPARE(log.count("automatic close of the page shower"), 1);
    // The installed files keep their old content even in the row with version 2, so an unwanted
    // download would show here.
    QCOMPARE(fixture.Installed("a.txt"), QByteArray("old a"));
    QVERIFY(fixture.RecordsGone());
    if (m_transport == Transport::Http) {
        // The second field of a log line is the path, so "GET /p/web_config.xml.xml" followed by
        // more fields passes and a request for /p/a.txt.xml fails.
        for (const QString &request : fixture.Nginx().AccessLog())
            QVERIFY2(request.section(' ', 1, 1) == "/p/web_config.xml.xml", qPrintable(request));
    }
}

QTEST_GUILESS_MAIN(TestUpdaterModes)
#include "tst_updater_modes.moc"
