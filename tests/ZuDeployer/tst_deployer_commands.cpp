#include "DeployerTestSupport.h"
#include "ZuCommandClose.h"
#include "ZuCommandOpen.h"
#include "ZuCommandRegister.h"
#include "ZuCommandRemove.h"
#include "ZuCommandTextCommand.h"
#include "ZuCommandUnRegister.h"
#include "ZuTestLogCapture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

// Running the commands: what each kind does on this system, what it reports when it fails, and
// how often it tries.
using namespace zudeployer;
using deployertest::CurrentFolder;
using deployertest::FakeUserExecute;
using deployertest::ReadFile;
using deployertest::WriteFile;

namespace {

const QString TestProgram = QStringLiteral(ZU_DEPLOYER_TEST_PROGRAM);

bool LogHas(const zutest::ZuTestLogCapture &log, const QString &text)
{
    for (const auto &entry : log.entries()) {
        if (entry.message.contains(text))
            return true;
    }
    return false;
}

bool MakeExecutable(const QString &path, const QByteArray &content)
{
    return WriteFile(path, content)
           && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup);
}

// A copy of the test program at target, its folder made first.
bool CopyProgram(const QString &target)
{
    return QDir().mkpath(QFileInfo(target).absolutePath()) && QFile::copy(TestProgram, target);
}

} // namespace

class TestDeployerCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void removeOfAMissingFileSucceedsAtOnce();
    void removeDeletesTheFile();
    void removeOfAFolderIsTriedUntilGivenUp();

    void textCommands_data();
    void textCommands();
    void textCommandUsesNoShell();
    void textCommandIsTriedUntilGivenUp();

    void closeEndsOnlyTheInstalledCopy();
    void closeEndsACopyWhoseFileWasReplaced();
    void closeKillsAProgramThatIgnoresTheRequest();
    void closeFindsAScriptByItsPath();
    void closeOfAProgramNobodyRunsSucceeds();

    void openStartsAProgram();
    void openHandsOtherFilesToTheDesktop();
    void openOfAMissingFileFails();

    void registerAndUnregisterDoNothingHere();

private:
    QString install(const QString &name = QString()) const
    {
        return name.isEmpty() ? m_dir->filePath("install") : m_dir->filePath("install/" + name);
    }
    // Starts program and waits until it said "ready".
    QProcess *start(const QString &program, const QStringList &arguments = {});
    static bool stillRuns(QProcess *process) { return !process->waitForFinished(300); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CurrentFolder> m_current;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QTemporaryDir m_tools;
};

void TestDeployerCommands::initTestCase()
{
    // The desktop's default handler is reached through xdg-open: ours writes down what it was
    // asked to open.
    QVERIFY(MakeExecutable(m_tools.filePath("bin/xdg-open"),
                           "#!/bin/sh\necho \"$@\" > '" + m_tools.filePath("opened.txt").toUtf8() + "'\n"));
    qputenv("PATH", m_tools.filePath("bin").toUtf8() + ":" + qgetenv("PATH"));
}

void TestDeployerCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_current = std::make_unique<CurrentFolder>(install());
}

void TestDeployerCommands::cleanup()
{
    for (auto &process : m_processes) {
        process->kill();
        process->waitForFinished(5000);
    }
    m_processes.clear();
    m_current.reset();
}

QProcess *TestDeployerCommands::start(const QString &program, const QStringList &arguments)
{
    m_processes.push_back(std::make_unique<QProcess>());
    QProcess *process = m_processes.back().get();
    process->start(program, arguments);
    if (!process->waitForStarted(10000))
        return nullptr;
    QByteArray said;
    while (!said.contains("ready") && process->waitForReadyRead(10000))
        said += process->readAllStandardOutput();
    return said.contains("ready") ? process : nullptr;
}

void TestDeployerCommands::removeOfAMissingFileSucceedsAtOnce()
{
    const FakeUserExecute user;
    QVERIFY(ZuCommandRemove("data/none.db").Execute(user));
    QVERIFY(user.failures.isEmpty());
}

void TestDeployerCommands::removeDeletesTheFile()
{
    QVERIFY(WriteFile(install("data/x.db"), "x"));
    QVERIFY(QFile::link("gone", install("dangling")));
    const FakeUserExecute user;
    QVERIFY(ZuCommandRemove("data/x.db").Execute(user));
    QVERIFY(ZuCommandRemove("dangling").Execute(user));
    QVERIFY(!QFileInfo::exists(install("data/x.db")));
    QVERIFY(!QFileInfo(install("dangling")).isSymLink());
    QVERIFY(QFileInfo(install("data")).isDir());
    QVERIFY(user.failures.isEmpty());
}

// Permissions would not stop root, a folder in the way does.
void TestDeployerCommands::removeOfAFolderIsTriedUntilGivenUp()
{
    QVERIFY(WriteFile(install("x/inner.txt"), "keep"));
    const FakeUserExecute user(3);
    QVERIFY(!ZuCommandRemove("x").Execute(user));
    QCOMPARE(user.failures, QStringList({"x删除失败！", "x删除失败！", "x删除失败！"}));
    QCOMPARE(ReadFile(install("x/inner.txt")), QByteArray("keep"));
}

void TestDeployerCommands::textCommands_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("logged");
    QTest::newRow("exit code 1 counts as done") << "sh -c \"exit 1\"" << true << "sh ended with exit code 1";
    QTest::newRow("exit code 0") << "sh -c \"pwd > where.txt\"" << true << "sh ended with exit code 0";
    QTest::newRow("unknown program") << "no-such-program-of-the-deployer --now" << false
                                     << "no-such-program-of-the-deployer could not be started";
    QTest::newRow("crash") << "sh -c \"kill -SEGV $$\"" << false << "sh ended abnormally";
    QTest::newRow("nothing to run") << "  " << false << "names no program";
}

void TestDeployerCommands::textCommands()
{
    QFETCH(QString, line);
    QFETCH(bool, succeeds);
    QFETCH(QString, logged);
    zutest::ZuTestLogCapture log;
    const FakeUserExecute user;
    QCOMPARE(ZuCommandTextCommand(line, false).Execute(user), succeeds);
    QCOMPARE(user.failures, succeeds ? QStringList() : QStringList{line + "执行失败！"});
    QVERIFY2(LogHas(log, logged), qPrintable(logged));
    if (line.contains("where.txt")) // it ran in the working directory
        QCOMPARE(ReadFile(install("where.txt")).trimmed(), QDir::current().canonicalPath().toUtf8());
}

// The words of the line reach the program as they are: no shell reads them.
void TestDeployerCommands::textCommandUsesNoShell()
{
    const QString line = "\"" + TestProgram + "\" args out.txt a;b \"$(touch made)\" 'x y' `touch made2` > c";
    const FakeUserExecute user;
    QVERIFY(ZuCommandTextCommand(line, true).Execute(user));
    QCOMPARE(ReadFile(install("out.txt")), QByteArray("a;b\n$(touch made)\n'x\ny'\n`touch\nmade2`\n>\nc\n"));
    QCOMPARE(QDir(install()).entryList(QDir::Files), QStringList{"out.txt"});
}

void TestDeployerCommands::textCommandIsTriedUntilGivenUp()
{
    const FakeUserExecute user(4);
    QVERIFY(!ZuCommandTextCommand("no-such-program-of-the-deployer", false).Execute(user));
    QCOMPARE(user.failures.size(), 4);
}

// The same program run from another folder is another program.
void TestDeployerCommands::closeEndsOnlyTheInstalledCopy()
{
    QVERIFY(CopyProgram(install("bin/app")));
    QVERIFY(CopyProgram(m_dir->filePath("other/app")));
    QProcess *installed = start(install("bin/app"));
    QProcess *second = start(install("bin/app"));
    QProcess *elsewhere = start(m_dir->filePath("other/app"));
    QVERIFY(installed && second && elsewhere);
    const FakeUserExecute user;
    QVERIFY(ZuCommandClose("bin/app").Execute(user));
    QVERIFY(user.failures.isEmpty());
    QVERIFY(installed->waitForFinished(5000));
    QVERIFY(second->waitForFinished(5000));
    QVERIFY(stillRuns(elsewhere));
}

// A running copy whose file has been replaced by the new version is still closed.
void TestDeployerCommands::closeEndsACopyWhoseFileWasReplaced()
{
    QVERIFY(CopyProgram(install("app")));
    QProcess *old = start(install("app"));
    QVERIFY(old);
    QVERIFY(CopyProgram(install("app.new")));
    const QByteArray from = QFile::encodeName(install("app.new"));
    QCOMPARE(std::rename(from.constData(), QFile::encodeName(install("app")).constData()), 0);
    QVERIFY(ZuCommandClose("app").Execute(FakeUserExecute()));
    QVERIFY(old->waitForFinished(5000));
}

void TestDeployerCommands::closeKillsAProgramThatIgnoresTheRequest()
{
    QVERIFY(CopyProgram(install("stubborn")));
    QProcess *stubborn = start(install("stubborn"), {"ignore-term"});
    QVERIFY(stubborn);
    zutest::ZuTestLogCapture log;
    QVERIFY(ZuCommandClose("stubborn").Execute(FakeUserExecute()));
    QVERIFY(stubborn->waitForFinished(5000));
    QVERIFY(LogHas(log, "did not end when asked"));
}

// A script runs as its interpreter: it is found by the script path in its command line.
void TestDeployerCommands::closeFindsAScriptByItsPath()
{
    const QByteArray script = "#!/bin/sh\necho ready\nwhile :; do sleep 1; done\n";
    QVERIFY(MakeExecutable(install("run.sh"), script));
    QVERIFY(MakeExecutable(m_dir->filePath("other/run.sh"), script));
    QProcess *installed = start(install("run.sh"));
    QProcess *relative = start("/bin/sh", {"./run.sh"});
    QProcess *elsewhere = start(m_dir->filePath("other/run.sh"));
    QVERIFY(installed && relative && elsewhere);
    QVERIFY(ZuCommandClose("run.sh").Execute(FakeUserExecute()));
    QVERIFY(installed->waitForFinished(5000));
    QVERIFY(relative->waitForFinished(5000));
    QVERIFY(stillRuns(elsewhere));
}

// Nothing to close succeeds at once, and the closing process never closes itself.
void TestDeployerCommands::closeOfAProgramNobodyRunsSucceeds()
{
    QVERIFY(CopyProgram(install("idle.exe")));
    QVERIFY(WriteFile(install("readme.txt"), "text"));
    const FakeUserExecute user;
    QVERIFY(ZuCommandClose("idle.exe").Execute(user));
    QVERIFY(ZuCommandClose("readme.txt").Execute(user));
    QVERIFY(ZuCommandClose("missing.exe").Execute(user));
    const QFileInfo self(QCoreApplication::applicationFilePath());
    CurrentFolder selfFolder(self.absolutePath());
    QVERIFY(ZuCommandClose(self.fileName()).Execute(user));
    QVERIFY(user.failures.isEmpty());
}

void TestDeployerCommands::openStartsAProgram()
{
    QVERIFY(MakeExecutable(install("bin/start.sh"), "#!/bin/sh\npwd > started.txt\n"));
    const FakeUserExecute user;
    QVERIFY(ZuCommandOpen("bin/start.sh").Execute(user));
    QTRY_VERIFY_WITH_TIMEOUT(!ReadFile(install("started.txt")).isEmpty(), 10000);
    QCOMPARE(ReadFile(install("started.txt")).trimmed(), QDir::current().canonicalPath().toUtf8());
    QVERIFY(user.failures.isEmpty());
}

void TestDeployerCommands::openHandsOtherFilesToTheDesktop()
{
    QVERIFY(WriteFile(install("docs/read me.txt"), "text"));
    QFile::remove(m_tools.filePath("opened.txt"));
    const FakeUserExecute user;
    QVERIFY(ZuCommandOpen("docs/read me.txt").Execute(user));
    QTRY_VERIFY_WITH_TIMEOUT(!ReadFile(m_tools.filePath("opened.txt")).isEmpty(), 10000);
    QCOMPARE(QUrl(QString::fromUtf8(ReadFile(m_tools.filePath("opened.txt")).trimmed())),
             QUrl::fromLocalFile(QDir::current().absoluteFilePath("docs/read me.txt")));
}

void TestDeployerCommands::openOfAMissingFileFails()
{
    const FakeUserExecute user(2);
    QVERIFY(!ZuCommandOpen("missing.txt").Execute(user));
    QCOMPARE(user.failures, QStringList({"missing.txt打开失败！", "missing.txt打开失败！"}));
}

// This system keeps no register of components: the commands say so and succeed.
void TestDeployerCommands::registerAndUnregisterDoNothingHere()
{
    zutest::ZuTestLogCapture log;
    const FakeUserExecute user;
    QVERIFY(ZuCommandRegister("lib/a.dll").Execute(user));
    QVERIFY(ZuCommandUnRegister("lib/a.dll").Execute(user));
    QVERIFY(user.failures.isEmpty());
    QVERIFY(LogHas(log, "nothing to register on this system"));
    QVERIFY(LogHas(log, "nothing to unregister on this system"));
    QVERIFY(QDir(install()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

QTEST_GUILESS_MAIN(TestDeployerCommands)
#include "tst_deployer_commands.moc"
