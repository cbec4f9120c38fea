#include "DeployerTestSupport.h"
#include "File.h"
#include "Package.h"
#include "ProjectnameCastDiskFileDevice.h"
#include "ZuAdvantageFile.h"
#include "ZuCommandClose.h"
#include "ZuCommandOpen.h"
#include "ZuCommandRegister.h"
#include "ZuCommandRemove.h"
#include "ZuCommandUnRegister.h"
#include "ZuDiskFileTransfer.h"
#include "ZuHttpFileTransfer.h"
#include "ZuNormalFile.h"
#include "ZuTestLogCapture.h"
#include "ZuTestSupport.h"
#include "ZuZipFile.h"
#include "ZuZipTool.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

// Every name a configuration gives stays inside the folder it is meant for. One table of names
// that try to leave it, over every command on a file, every file kind (and a zip's child), the
// local copy in both directions and the device of the Ice and HTTP transfers: each is refused
// with a log line naming it, and nothing outside the install folder changes.
//
// Layout: <tmp>/install is the install folder (the working directory) and download folder;
// <tmp>/x, <tmp>/x.xml and <tmp>/outside/x are the sentinels; install/out links to <tmp>/outside.
using namespace zudeployer;
using deployertest::CallerListener;
using deployertest::CurrentFolder;
using deployertest::FakeUserExecute;
using deployertest::FolderInfoHelper;
using deployertest::FolderTransferHelper;
using deployertest::ReadFile;
using deployertest::WriteFile;

namespace {

QString Md5Of(const QString &path)
{
    return QString::fromLatin1(QCryptographicHash::hash(ReadFile(path), QCryptographicHash::Md5).toHex());
}

} // namespace

class TestDeployerEscape : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void namesLeavingTheFolderAreRefused_data();
    void namesLeavingTheFolderAreRefused();
    void namesInsideAreTaken();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The log lines that refused name, taken out of the capture.
    int refusals(const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CurrentFolder> m_current;
    std::unique_ptr<zutest::ZuTestLogCapture> m_log;
};

void TestDeployerEscape::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(WriteFile(path("x"), "sentinel"));
    QVERIFY(WriteFile(path("x.xml"), "sentinel"));
    QVERIFY(WriteFile(path("outside/x"), "sentinel"));
    QVERIFY(WriteFile(path("remote/inside.txt"), "in"));
    QVERIFY(WriteFile(path("install/inside.txt"), "in"));
    QVERIFY(QFile::link(path("outside"), path("install/out")));
    // A valid archive for the zip whose child carries the name.
    QVERIFY(ZuZipTool::s_ZipFiles(QStringList{path("install/inside.txt")}, path("install/pack.zip")));
    m_current = std::make_unique<CurrentFolder>(path("install"));
    m_log = std::make_unique<zutest::ZuTestLogCapture>();
}

void TestDeployerEscape::cleanup()
{
    m_log.reset();
    m_current.reset();
}

int TestDeployerEscape::refusals(const QString &name)
{
    int count = 0;
    for (const auto &entry : m_log->entries()) {
        if (entry.kind == zulog::KindError && entry.message.contains("\"" + name + "\" is refused"))
            ++count;
    }
    m_log->clear();
    return count;
}

void TestDeployerEscape::namesLeavingTheFolderAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("climbs out") << "../x";
    QTest::newRow("absolute") << "<tmp>/x";
    QTest::newRow("climbs out from a folder") << "a/../../x";
    QTest::newRow("drive") << "C:/x";
    QTest::newRow("backslashes") << "a\\..\\..\\x";
    QTest::newRow("folder linking out") << "out/x";
    QTest::newRow("climbs out of the project") << "p/../x.xml";
}

void TestDeployerEscape::namesLeavingTheFolderAreRefused()
{
    QFETCH(QString, name);
    name.replace("<tmp>", m_dir->path());
    const auto before = zutest::FolderSnapshot(m_dir->path());

    // Commands on a file: each refused attempt is a failure of the command.
    std::vector<std::unique_ptr<ZuICommand>> commands;
    commands.emplace_back(new ZuCommandClose(name));
    commands.emplace_back(new ZuCommandOpen(name));
    commands.emplace_back(new ZuCommandRemove(name));
    commands.emplace_back(new ZuCommandRegister(name));
    commands.emplace_back(new ZuCommandUnRegister(name));
    const QStringList words = {"关闭失败！", "打开失败！", "删除失败！", "注册失败！", "卸载失败！"};
    for (size_t i = 0; i < commands.size(); ++i) {
        const FakeUserExecute user;
        QVERIFY2(!commands[i]->Execute(user), qPrintable(words.at(int(i))));
        QCOMPARE(user.failures, QStringList{name + words.at(int(i))});
        QCOMPARE(refusals(name), 1);
    }

    // Files, and a child of a zip whose own name is fine.
    const FolderInfoHelper info(path("install"));
    QVERIFY(!ZuNormalFile(name, QString()).OnDownloaded(info));
    QCOMPARE(refusals(name), 1);
    QVERIFY(!ZuAdvantageFile(name, QString(), 1).OnDownloaded(info));
    QCOMPARE(refusals(name), 1);
    QVERIFY(!ZuZipFile(name).OnDownloaded(info));
    QCOMPARE(refusals(name), 1);
    ZuZipFile zip("pack.zip");
    zip.SetFileMD5Str(Md5Of(path("install/pack.zip")));
    zip.AddChildFile(new ZuNormalFile(name, QString()));
    QVERIFY(!zip.OnDownloaded(info));
    QCOMPARE(refusals(name), 1);

    // The local copy, both ways, with a name of its own and as a project name.
    CallerListener listener;
    ZuDiskFileTransfer disk;
    const FolderTransferHelper helper(path("install"), "", zuft::FileServerAddress(path("remote"), 0, 0, 0));
    disk.Initialize(helper, &listener, &listener);
    QVERIFY(!disk.DownloadFile(name, helper));
    QCOMPARE(refusals(name), 1);
    QVERIFY(!disk.UploadFile(name, helper));
    QCOMPARE(refusals(name), 1);
    QVERIFY(listener.Reports().isEmpty());

    // The queued transfers refuse the name before queueing, and a project name that is no
    // relative name (a project name names a folder of the server, so local links are no matter).
    const auto http = std::make_unique<ZuHttpFileTransfer>();
    http->Initialize(FolderTransferHelper(path("install"), "", zuft::FileServerAddress("http://127.0.0.1:1", 0, 0, 0)),
                     nullptr, nullptr);
    QVERIFY(!http->DownloadFile(name, helper));
    QCOMPARE(refusals(name), 1);
    if (name != "out/x") {
        QVERIFY(!http->DownloadFile("inside.txt", FolderTransferHelper(path("install"), name)));
        QCOMPARE(refusals(name), 1);
    }
    http->EndTransfer();

    // The device of those transfers, given the server's name for it (project "p").
    ProjectnameCastDiskFileDevice device("p", path("install"));
    const auto file = std::make_shared<zuft::File>("", ("p/" + name + ".xml").toStdString(), 4, "");
    QVERIFY(!device.BeginWrite(file));
    QCOMPARE(device.Write(std::make_shared<zuft::Package>(*file, 0, std::vector<std::uint8_t>{'e', 'v', 'i', 'l'})),
             zuft::ResultFail);
    QVERIFY(device.Read(0, -1, file)->result != zuft::ResultOk);

    QCOMPARE(zutest::FolderSnapshot(m_dir->path()), before);
}

// The same operations on names inside the folder do their work.
void TestDeployerEscape::namesInsideAreTaken()
{
    const FakeUserExecute user;
    QVERIFY(ZuCommandRegister("inside.txt").Execute(user));
    QVERIFY(ZuCommandRemove("./inside.txt").Execute(user));
    QVERIFY(!QFileInfo::exists(path("install/inside.txt")));
    QVERIFY(QFile::link(path("remote"), path("install/linked"))); // a link that stays inside is fine
    QVERIFY(QFile::link("remote", path("install/remote")));
    const FolderTransferHelper helper(path("install"), "", zuft::FileServerAddress(path("remote"), 0, 0, 0));
    ZuDiskFileTransfer disk;
    disk.Initialize(helper, nullptr, nullptr);
    QVERIFY(disk.DownloadFile("inside.txt", helper));
    QVERIFY(ZuNormalFile("inside.txt", Md5Of(path("install/inside.txt"))).OnDownloaded(FolderInfoHelper(path("install"))));
    QVERIFY(user.failures.isEmpty());
    QCOMPARE(refusals("inside.txt"), 0);
}

QTEST_GUILESS_MAIN(TestDeployerEscape)
#include "tst_deployer_escape.moc"
