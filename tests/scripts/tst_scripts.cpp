// The scripts a user runs (scripts/make-certs.sh, scripts/run-updater.sh run) run with bash as a
// user would, on temporary folders, and the README's package list against
// scripts/install-deps.sh's.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A bound for a hung script, not a speed check: a set of keys on a busy machine takes seconds.
constexpr int ProcessLimitMs = 120000;

// The files of a certificate set, as scripts/make-certs.sh names them.
const QStringList &setFiles()
{
    static const QStringList files{
        QStringLiteral("cacert.pem"),        QStringLiteral("publisher_cacert.pem"),
        QStringLiteral("s_rsa1024_pub.pem"), QStringLiteral("s_rsa1024_priv.pem"),
        QStringLiteral("c_rsa1024_pub.pem"), QStringLiteral("c_rsa1024_priv.pem"),
        QStringLiteral("router_pub.pem"),    QStringLiteral("router_priv.pem"),
        QStringLiteral("publisher_pub.pem"), QStringLiteral("publisher_priv.pem")};
    return files;
}

QString sourcePath(const QString &relative)
{
    return QStringLiteral(ZU_SOURCE_DIR "/") + relative;
}

struct ProgramRun
{
    int exitCode = -1;
    QString output;  // standard output and error together
    QString failure; // why the program did not end on its own, empty when it did
};

// Runs program in folder with env; false (the reason in run.failure) when it did not start, did
// not end within the limit (it is then killed) or crashed.
bool runProgram(const QString &program, const QStringList &arguments, const QString &folder,
                const QProcessEnvironment &env, ProgramRun &run)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString what = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    process.start();
    if (!process.waitForStarted(ProcessLimitMs)) {
        run.failure = what + QStringLiteral(" did not start: ") + process.errorString();
        return false;
    }
    if (!process.waitForFinished(ProcessLimitMs)) {
        process.kill();
        process.waitForFinished(ProcessLimitMs);
        run.output = QString::fromUtf8(process.readAll());
        run.failure = what + QStringLiteral(" did not end within %1 s and was killed; its output: ")
                                 .arg(ProcessLimitMs / 1000)
                      + run.output;
        return false;
    }
    run.output = QString::fromUtf8(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit) {
        run.failure = what + QStringLiteral(" crashed; its output: ") + run.output;
        return false;
    }
    run.exitCode = process.exitCode();
    return true;
}

// Runs scripts/<script> with bash, as runProgram does.
bool runScript(const QString &script, const QStringList &arguments, const QString &folder,
               const QProcessEnvironment &env, ProgramRun &run)
{
    return runProgram(QStringLiteral("bash"),
                      QStringList{sourcePath(QStringLiteral("scripts/") + script)} + arguments, folder,
                      env, run);
}

QProcessEnvironment scriptEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("ZU_PUBLISHER_NAMES"));
    return env;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's permission bits in octal ("640"), empty when it cannot be read.
QString mode(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    return QString::number(status.st_mode & 07777, 8);
}

// Every entry of folder (hidden ones too) with its mode and content hash, in name order.
QStringList listing(const QString &folder)
{
    QStringList lines;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        lines << name + QLatin1Char(' ') + mode(path) + QLatin1Char(' ')
                     + QString::fromLatin1(
                         QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex());
    }
    return lines;
}

// What keeps folder from holding a whole set: a missing or empty file, a private key others may
// read, a certificate its authority (the folder's cacert.pem) did not sign.
QStringList wholeSetFaults(const QString &folder)
{
    QStringList faults;
    for (const QString &file : setFiles()) {
        const QFileInfo info(QDir(folder).filePath(file));
        if (!info.isFile() || info.size() == 0)
            faults << QStringLiteral("no ") + file;
        else if (file.endsWith(QLatin1String("_priv.pem")) && mode(info.filePath()) != QLatin1String("600"))
            faults << file + QStringLiteral("'s mode is ") + mode(info.filePath());
    }
    for (const char *pair : {"s_rsa1024", "c_rsa1024", "router", "publisher"}) {
        const QString certificate = QDir(folder).filePath(QLatin1String(pair) + QLatin1String("_pub.pem"));
        ProgramRun run;
        if (!runProgram(QStringLiteral("openssl"),
                        {QStringLiteral("verify"), QStringLiteral("-CAfile"),
                         QDir(folder).filePath(QStringLiteral("cacert.pem")), certificate},
                        folder, QProcessEnvironment::systemEnvironment(), run))
            faults << run.failure;
        else if (run.exitCode != 0)
            faults << QLatin1String(pair) + QStringLiteral("_pub.pem is not signed by the folder's cacert.pem: ")
                          + run.output.trimmed();
    }
    return faults;
}

// The lines of a listing but the one of the entry name.
QStringList withoutEntry(const QStringList &lines, const QString &name)
{
    QStringList kept;
    for (const QString &line : lines) {
        if (!line.startsWith(name + QLatin1Char(' ')))
            kept << line;
    }
    return kept;
}

bool copySet(const QString &from, const QString &to, const QStringList &files)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString &file : files) {
        if (!QFile::copy(QDir(from).filePath(file), QDir(to).filePath(file)))
            return false;
    }
    return true;
}

// The lines of text from the one after the first line starting with first up to, without it, the
// next line starting with last; empty when there are no such lines.
QStringList linesBetween(const QByteArray &text, const QString &first, const QString &last)
{
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    int start = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (start < 0 && lines[i].startsWith(first)) {
            start = i + 1;
        } else if (start >= 0 && lines[i].startsWith(last)) {
            return lines.mid(start, i - start);
        }
    }
    return QStringList();
}

// The words of lines, backslashes (line continuations) taken out.
QStringList words(const QStringList &lines)
{
    return lines.join(QLatin1Char(' '))
        .remove(QLatin1Char('\\'))
        .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// How the README's package list differs from scripts/install-deps.sh's, short enough to be shown
// whole: the packages only one of them names, or where their order first differs.
QString listDifference(const QStringList &readme, const QStringList &script)
{
    QStringList onlyReadme;
    for (const QString &package : readme) {
        if (!script.contains(package))
            onlyReadme << package;
    }
    QStringList onlyScript;
    for (const QString &package : script) {
        if (!readme.contains(package))
            onlyScript << package;
    }
    if (!onlyReadme.isEmpty() || !onlyScript.isEmpty())
        return QStringLiteral("only the README lists: %1; only scripts/install-deps.sh installs: %2")
            .arg(onlyReadme.join(QLatin1Char(' ')), onlyScript.join(QLatin1Char(' ')));
    for (int i = 0; i < qMin(readme.size(), script.size()); ++i) {
        if (readme[i] != script[i])
            return QStringLiteral("package %1 of the README is %2, of scripts/install-deps.sh %3")
                .arg(i + 1)
                .arg(readme[i], script[i]);
    }
    return QStringLiteral("the README lists %1 packages, scripts/install-deps.sh %2 (some twice)")
        .arg(readme.size())
        .arg(script.size());
}

// A piece of a stand-in's shell text: when ZU_TEST_HOLD_AT names point, it marks that it got there
// ("$ZU_TEST_HOLD.in") and waits until the test lets it go on ("$ZU_TEST_HOLD.go"), at most 120 s.
QByteArray holdAt(const char *point)
{
    return QByteArray("if [ \"${ZU_TEST_HOLD_AT:-}\" = ") + point
           + " ]; then\n"
             "  : > \"$ZU_TEST_HOLD.in\"; n=0\n"
             "  while [ ! -e \"$ZU_TEST_HOLD.go\" ] && [ $n -lt 2400 ]; do sleep 0.05; n=$((n + 1)); done\n"
             "fi\n";
}

// The stand-in for the suite's updater. It notes where it ran, and logs the lines of
// ZU_TEST_LOGGED (one per line; "<kind>:" before a line names its log kind, 0 unless given) as the
// real one logs: into log/zulog_<kind>_<day>.log of its folder, or of $ZU_LOG_DIR, stamped with
// the time now or with ZU_TEST_STAMP. Asked for a report (ZU_UPDATER_REPORT), it copies each line
// there in the order it logs them and writes the outcome of a line that ends the road well, as
// the real one does. It ends with ZU_TEST_EXIT, 3 (as the real one does) when unset, or by the
// signal ZU_TEST_EXIT names (KILL, TERM). It holds at "updater" (holdAt) once it has started.
const QByteArray StandInUpdater =
    "#!/bin/sh\n"
    "printf 'ran in %s\\n' \"$(pwd)\" >> \"$ZU_TEST_RUNS\"\n"
    + holdAt("updater") +
    "stamp=${ZU_TEST_STAMP:-$(date '+%Y-%m-%d %H:%M:%S.000')}\n"
    "day=$(printf '%s' \"$stamp\" | cut -c1-10 | tr -d -)\n"
    "printf '%s\\n' \"${ZU_TEST_LOGGED:-}\" | while IFS= read -r message; do\n"
    "  [ -n \"$message\" ] || continue\n"
    "  kind=0\n"
    "  case $message in [0-2]:*) kind=${message%%:*}; message=${message#?:} ;; esac\n"
    "  line=\"$stamp [7f3a] UpdateThread.cpp:230 $message\"\n"
    "  mkdir -p \"${ZU_LOG_DIR:-log}\"\n"
    "  printf '%s\\n' \"$line\" >> \"${ZU_LOG_DIR:-log}/zulog_${kind}_${day}.log\"\n"
    "  [ -n \"${ZU_UPDATER_REPORT:-}\" ] || continue\n"
    "  printf '%s\\n' \"$line\" >> \"$ZU_UPDATER_REPORT/lines\"\n"
    "  case $message in\n"
    "  更新完成！) echo updated > \"$ZU_UPDATER_REPORT/outcome\" ;;\n"
    "  配置版本一致，无需更新) echo current > \"$ZU_UPDATER_REPORT/outcome\" ;;\n"
    "  发布端暂停了更新，等待新版本，取消此次更新) echo paused > \"$ZU_UPDATER_REPORT/outcome\" ;;\n"
    "  用户选择不更新！) echo declined > \"$ZU_UPDATER_REPORT/outcome\" ;;\n"
    "  只运行一个实例，该进程退出) echo busy > \"$ZU_UPDATER_REPORT/outcome\" ;;\n"
    "  esac\n"
    "done\n"
    "case ${ZU_TEST_EXIT:-3} in [A-Z]*) kill -\"$ZU_TEST_EXIT\" $$ ;; esac\n"
    "exit \"${ZU_TEST_EXIT:-3}\"\n";

// Makes file executable by everyone, as an installed program is.
bool makeExecutable(const QString &file)
{
    return QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                           | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

// Makes folder an installed suite whose bin/ZuUpdater holds updater (executable by all), with its
// lib/; false when it cannot.
bool makeSuite(const QString &folder, const QByteArray &updater)
{
    const QString program = QDir(folder).filePath(QStringLiteral("bin/ZuUpdater"));
    return writeFile(program, updater) && makeExecutable(program)
           && QDir().mkpath(QDir(folder).filePath(QStringLiteral("lib")));
}

// Kills a process started by a test when it goes.
struct ProcessEnder
{
    QProcess &process;
    ~ProcessEnder()
    {
        process.kill();
        process.waitForFinished(10000);
    }
};

// The environment of a script run in which tool (mv, openssl) signals the script during its
// call-th call: a stand-in for it first in PATH (in folder/tools) counts the calls in folder/calls
// and runs the real tool otherwise. False when the stand-in cannot be made.
bool interruptingEnvironment(const QString &folder, const QString &tool, int call, const QString &signal,
                             QProcessEnvironment *env)
{
    const QString tools = QDir(folder).filePath(QStringLiteral("tools"));
    const QString standIn = QDir(tools).filePath(tool);
    const QString real = QStandardPaths::findExecutable(tool);
    if (real.isEmpty()
        || !writeFile(standIn, "#!/bin/sh\n"
                               "n=$(( $(cat \"$ZU_TEST_CALLS\" 2>/dev/null || echo 0) + 1 ))\n"
                               "echo \"$n\" > \"$ZU_TEST_CALLS\"\n"
                               "if [ \"$n\" -eq \"$ZU_TEST_INTERRUPT_AT\" ]; then kill -\"$ZU_TEST_SIGNAL\" \"$PPID\"; exit 1; fi\n"
                               "exec \"$ZU_TEST_REAL_TOOL\" \"$@\"\n")
        || !makeExecutable(standIn))
        return false;
    *env = scriptEnvironment();
    env->insert(QStringLiteral("PATH"), tools + QLatin1Char(':') + env->value(QStringLiteral("PATH")));
    env->insert(QStringLiteral("ZU_TEST_CALLS"), QDir(folder).filePath(QStringLiteral("calls")));
    env->insert(QStringLiteral("ZU_TEST_INTERRUPT_AT"), QString::number(call));
    env->insert(QStringLiteral("ZU_TEST_SIGNAL"), signal);
    env->insert(QStringLiteral("ZU_TEST_REAL_TOOL"), real);
    return true;
}

// Writes the stand-in for tool (python3) first in PATH of env, in folder/tools: it holds at
// point (holdAt) and then runs the real tool. False when it cannot be made.
bool holdingTool(const QString &folder, const QString &tool, const char *point, QProcessEnvironment *env)
{
    const QString tools = QDir(folder).filePath(QStringLiteral("tools"));
    const QString standIn = QDir(tools).filePath(tool);
    const QString real = QStandardPaths::findExecutable(tool);
    if (real.isEmpty()
        || !writeFile(standIn, "#!/bin/sh\n" + holdAt(point) + "exec \"" + real.toUtf8() + "\" \"$@\"\n")
        || !makeExecutable(standIn))
        return false;
    env->insert(QStringLiteral("PATH"), tools + QLatin1Char(':') + env->value(QStringLiteral("PATH")));
    return true;
}

// A source tree in folder that stands for the suite's, for scripts/run-updater.sh without
// ZU_SUITE: its scripts/ are copies of the suite's run-updater.sh and the scripts it calls, and its
// CMakeLists.txt builds a program ZuUpdater from updater.cpp (source) and installs the stand-in
// updater as bin/ZuUpdater, with lib/libZuUpdate_Stand.so when libFile is true (else the
// installation fails), as the install set "updater". A step of its configuration holds at
// "configure", a step of its build notes each build in $ZU_TEST_BUILDS and holds at "build"
// (holdAt). False when it cannot be made.
bool makeStandInTree(const QString &folder, const QByteArray &source, bool libFile)
{
    const QDir tree(folder);
    for (const char *script : {"run-updater.sh", "build.sh", "install-set.sh", "set-ini-value.py", "make-certs.sh"}) {
        const QString copy = tree.filePath(QStringLiteral("scripts/") + QLatin1String(script));
        if (!writeFile(copy, readFile(sourcePath(QStringLiteral("scripts/") + QLatin1String(script))))
            || !makeExecutable(copy))
            return false;
    }
    const QByteArray cmake =
        "cmake_minimum_required(VERSION 3.16)\n"
        "project(StandInSuite CXX)\n"
        "execute_process(COMMAND sh ${CMAKE_SOURCE_DIR}/configure.sh)\n"
        "add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/step.cpp\n"
        "  COMMAND sh ${CMAKE_SOURCE_DIR}/step.sh ${CMAKE_BINARY_DIR}/step.cpp)\n"
        "add_executable(ZuUpdater updater.cpp ${CMAKE_BINARY_DIR}/step.cpp)\n"
        "install(PROGRAMS standin.sh DESTINATION bin RENAME ZuUpdater COMPONENT ZuUpdater)\n"
        "install(FILES ${CMAKE_SOURCE_DIR}/libZuUpdate_Stand.so DESTINATION lib COMPONENT ZuUpdater)\n"
        "file(WRITE ${CMAKE_BINARY_DIR}/install-sets/updater.txt \"ZuUpdater\\n\")\n";
    const QByteArray step = "#!/bin/sh\n"
                            "[ -z \"${ZU_TEST_BUILDS:-}\" ] || echo \"$ZU_TEST_BUILDER\" >> \"$ZU_TEST_BUILDS\"\n"
                            + holdAt("build") + "echo 'int step() { return 0; }' > \"$1\"\n";
    return writeFile(tree.filePath(QStringLiteral("CMakeLists.txt")), cmake)
           && writeFile(tree.filePath(QStringLiteral("configure.sh")), "#!/bin/sh\n" + holdAt("configure"))
           && writeFile(tree.filePath(QStringLiteral("updater.cpp")), source)
           && writeFile(tree.filePath(QStringLiteral("step.sh")), step)
           && writeFile(tree.filePath(QStringLiteral("standin.sh")), StandInUpdater)
           && (!libFile || writeFile(tree.filePath(QStringLiteral("libZuUpdate_Stand.so")), "a library\n"));
}

// A process that leads a process group of its own, as a command started from a terminal does:
// a Ctrl-C there signals the whole group.
class GroupLeader : public QProcess
{
protected:
    void setupChildProcess() override { ::setpgid(0, 0); }
};

// The stand-in for the suite's updater that fetches the publication as the demo's configuration
// names it and as the HTTP transfer asks for it (web_config.xml at the url of config.xml plus
// "/demo/web_config.xml.xml", with the publisher's authority of certs/), and logs that the update
// was made when it got version 2, that the fetch failed otherwise; it then goes on as the
// stand-in that logs does, and notes a start of the program.
const QByteArray FetchingUpdater =
    "#!/bin/sh\n"
    "url=$(sed -n 's/.*url=\"\\([^\"]*\\)\".*/\\1/p' config.xml)\n"
    "if python3 -c '\n"
    "import ssl, sys, urllib.request\n"
    "context = ssl.create_default_context(cafile=\"certs/publisher_cacert.pem\")\n"
    "data = urllib.request.urlopen(sys.argv[1], context=context, timeout=60).read()\n"
    "sys.exit(0 if b\"configversion=\\\"2\\\"\" in data else 1)\n"
    "' \"$url/demo/web_config.xml.xml\"; then\n"
    "  ZU_TEST_LOGGED='更新完成！'\n"
    "else\n"
    "  ZU_TEST_LOGGED='web配置文件下载失败，结束更新'\n"
    "fi\n"
    "export ZU_TEST_LOGGED\n"
    "echo 'app version 2 started' >> seen.txt\n"
    + StandInUpdater.mid(int(qstrlen("#!/bin/sh\n")));

// Writes the file that lets a held stand-in go on (holdAt) when it goes.
struct HoldRelease
{
    QString hold;
    ~HoldRelease() { writeFile(hold + QStringLiteral(".go"), QByteArray()); }
};

} // namespace

class TestScripts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void makeCertsMakesWholeSet_data();
    void makeCertsMakesWholeSet();
    void makeCertsRefusesFolderHoldingSetFile_data();
    void makeCertsRefusesFolderHoldingSetFile();
    void makeCertsInterruptedKeepsOneWholeSet_data();
    void makeCertsInterruptedKeepsOneWholeSet();
    void makeCertsClearsWhatAKilledRunLeft_data();
    void makeCertsClearsWhatAKilledRunLeft();
    void makeCertsOneRunAtATime_data();
    void makeCertsOneRunAtATime();

    void runUpdaterChecksPublishedFolderFirst_data();
    void runUpdaterChecksPublishedFolderFirst();
    void runUpdaterSetsOnlyFileServerHost_data();
    void runUpdaterSetsOnlyFileServerHost();
    void runUpdaterKeepsInstallationsOwnUpdater_data();
    void runUpdaterKeepsInstallationsOwnUpdater();
    void runUpdaterEndsNonZeroWhenUpdateFailed_data();
    void runUpdaterEndsNonZeroWhenUpdateFailed();
    void runUpdaterTellsThisRunOnly_data();
    void runUpdaterTellsThisRunOnly();
    void runUpdaterReplacesOnlyItsOwnCopy_data();
    void runUpdaterReplacesOnlyItsOwnCopy();
    void runUpdaterOnABusyFolder_data();
    void runUpdaterOnABusyFolder();
    void runUpdaterHoldsTheFolderUntilItsUpdaterEnds_data();
    void runUpdaterHoldsTheFolderUntilItsUpdaterEnds();
    void runUpdaterStopsWhenTheBuildFails_data();
    void runUpdaterStopsWhenTheBuildFails();
    void runUpdaterBuildsOneRunAtATime();
    void runUpdaterStopsWhenInterrupted_data();
    void runUpdaterStopsWhenInterrupted();
    void runUpdaterDemoServesAnyFolderName_data();
    void runUpdaterDemoServesAnyFolderName();
    void runUpdaterFirstStartedWins_data();
    void runUpdaterFirstStartedWins();

    void readmePackagesAreInstallDepsPackages();

private:
    bool makeReferenceSet();
    bool makeInstallFolder(const QString &folder, bool withIni, const QByteArray &ini);
    QProcessEnvironment updaterEnvironment(const QString &runsFile) const;

    QTemporaryDir m_work;
    QString m_referenceSet;        // a set the script made, copied into the refused folders
    QString m_referenceSetFailure; // why it could not be made
};

void TestScripts::initTestCase()
{
    QVERIFY2(m_work.isValid(), qPrintable(m_work.errorString()));
    // The installed suite of the tests that need no suite of their own: the stand-in updater.
    QVERIFY(makeSuite(m_work.filePath(QStringLiteral("suite")), StandInUpdater));
}

// A set made by the script once, for the tests that need a folder already holding one.
bool TestScripts::makeReferenceSet()
{
    if (!m_referenceSet.isEmpty())
        return true;
    const QString folder = m_work.filePath(QStringLiteral("reference set"));
    ProgramRun run;
    if (!runScript(QStringLiteral("make-certs.sh"), {folder}, m_work.path(), scriptEnvironment(), run)) {
        m_referenceSetFailure = run.failure;
        return false;
    }
    if (run.exitCode != 0) {
        m_referenceSetFailure = QStringLiteral("make-certs.sh could not make a set: ") + run.output;
        return false;
    }
    m_referenceSet = folder;
    return true;
}

void TestScripts::makeCertsMakesWholeSet_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<bool>("otherFile"); // the folder holds readme.txt, which stays
    QTest::addColumn<bool>("holdsSet");  // the folder holds a set already
    QTest::addColumn<bool>("replace");

    QTest::newRow("new folder") << QStringLiteral("new/certs") << false << false << false;
    QTest::newRow("folder with other files") << QStringLiteral("other") << true << false << false;
    QTest::newRow("--replace over a set") << QStringLiteral("replaced") << true << true << true;
}

void TestScripts::makeCertsMakesWholeSet()
{
    QFETCH(QString, folderName);
    QFETCH(bool, otherFile);
    QFETCH(bool, holdsSet);
    QFETCH(bool, replace);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString folder = row.filePath(folderName);
    const QString readme = QDir(folder).filePath(QStringLiteral("readme.txt"));
    if (otherFile)
        QVERIFY(writeFile(readme, "kept\n"));
    if (holdsSet) {
        QVERIFY2(makeReferenceSet(), qPrintable(m_referenceSetFailure));
        QVERIFY(copySet(m_referenceSet, folder, setFiles()));
    }
    const QStringList before = listing(folder);

    QStringList arguments;
    if (replace)
        arguments << QStringLiteral("--replace");
    arguments << folder;
    ProgramRun run;
    QVERIFY2(runScript(QStringLiteral("make-certs.sh"), arguments, row.path(), scriptEnvironment(), run),
             qPrintable(run.failure));
    QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("refused (exit code %1): ").arg(run.exitCode) + run.output));

    const QStringList faults = wholeSetFaults(folder);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    if (otherFile)
        QCOMPARE(readFile(readme), QByteArray("kept\n"));
    if (holdsSet) {
        // A new set, whole: no file of the old one is left.
        const QStringList after = listing(folder);
        for (const QString &line : before) {
            if (!line.startsWith(QLatin1String("readme.txt ")))
                QVERIFY2(!after.contains(line), qPrintable(QStringLiteral("kept from the old set: ") + line));
        }
    }
}

void TestScripts::makeCertsRefusesFolderHoldingSetFile_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QStringList>("copied"); // files of a set the script made
    QTest::addColumn<QString>("keyFile");    // a file written with a made-up key, or none

    QTest::newRow("whole set") << QStringLiteral("whole set") << setFiles() << QString();
    QTest::newRow("key only") << QStringLiteral("key only") << QStringList()
                              << QStringLiteral("publisher_priv.pem");
    QTest::newRow("authority only") << QStringLiteral("authority only")
                                    << QStringList{QStringLiteral("cacert.pem")} << QString();
}

// Refused, with a message naming the folder and --replace, and nothing in the folder changed.
void TestScripts::makeCertsRefusesFolderHoldingSetFile()
{
    QFETCH(QString, folderName);
    QFETCH(QStringList, copied);
    QFETCH(QString, keyFile);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString folder = row.filePath(folderName);
    QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("readme.txt")), "kept\n"));
    if (!copied.isEmpty()) {
        QVERIFY2(makeReferenceSet(), qPrintable(m_referenceSetFailure));
        QVERIFY(copySet(m_referenceSet, folder, copied));
    }
    if (!keyFile.isEmpty())
        QVERIFY(writeFile(QDir(folder).filePath(keyFile), "a key\n"));
    const QStringList before = listing(folder);

    ProgramRun run;
    QVERIFY2(runScript(QStringLiteral("make-certs.sh"), {folder}, row.path(), scriptEnvironment(), run),
             qPrintable(run.failure));
    QVERIFY2(run.exitCode != 0, qPrintable(QStringLiteral("made a set over what the folder held: ") + run.output));
    const QString named = folder + QStringLiteral(" already holds a set");
    QVERIFY2(run.output.contains(named),
             qPrintable(QStringLiteral("the message does not say \"%1\": %2").arg(named, run.output)));
    QVERIFY2(run.output.contains(QLatin1String("--replace")),
             qPrintable(QStringLiteral("the message does not name --replace: ") + run.output));
    QCOMPARE(listing(folder), before);
}

void TestScripts::makeCertsInterruptedKeepsOneWholeSet_data()
{
    QTest::addColumn<QString>("tool");    // mv: while the new set goes in; openssl: while the keys are made
    QTest::addColumn<int>("call");        // the call of the tool during which the script is interrupted
    QTest::addColumn<QString>("signal");  // what interrupts it
    QTest::addColumn<bool>("holdsSet");   // the folder holds a set, replaced with --replace
    QTest::addColumn<QString>("folderName"); // in the row's folder; with a "/": none of it there yet
    QTest::addColumn<QStringList>("tells");   // what the output says besides

    const QString mv = QStringLiteral("mv");
    const QString openssl = QStringLiteral("openssl");
    const QString certs = QStringLiteral("certs");
    QTest::newRow("TERM at the first move over a set") << mv << 1 << QStringLiteral("TERM") << true << certs << QStringList();
    QTest::newRow("TERM halfway over a set") << mv << 5 << QStringLiteral("TERM") << true << certs << QStringList();
    QTest::newRow("TERM at the last move over a set") << mv << 10 << QStringLiteral("TERM") << true << certs << QStringList();
    QTest::newRow("INT halfway over a set") << mv << 5 << QStringLiteral("INT") << true << certs << QStringList();
    QTest::newRow("HUP halfway over a set") << mv << 5 << QStringLiteral("HUP") << true << certs << QStringList();
    QTest::newRow("TERM halfway into a folder without a set") << mv << 5 << QStringLiteral("TERM") << false << certs << QStringList();
    QTest::newRow("KILL halfway over a set") << mv << 5 << QStringLiteral("KILL") << true << certs << QStringList();
    QTest::newRow("KILL halfway into a folder without a set") << mv << 5 << QStringLiteral("KILL") << false << certs << QStringList();
    QTest::newRow("INT at the first key") << openssl << 1 << QStringLiteral("INT") << true << certs << QStringList();
    QTest::newRow("TERM at the third key") << openssl << 3 << QStringLiteral("TERM") << true << certs << QStringList();
    QTest::newRow("INT at the last certificate, no set yet") << openssl << 10 << QStringLiteral("INT") << false << certs << QStringList();
    QTest::newRow("HUP at the second key, no set yet") << openssl << 2 << QStringLiteral("HUP") << false << certs << QStringList();
    QTest::newRow("INT at the first key, folder and its parent not there yet")
        << openssl << 1 << QStringLiteral("INT") << false << QStringLiteral("new/certs") << QStringList();
    // Signal 0 signals nothing: the tool fails. The second call is the first in a function.
    QTest::newRow("a key that cannot be made")
        << openssl << 2 << QStringLiteral("0") << true << certs
        << QStringList{QStringLiteral("failed while it made the new set (at line "),
                       QStringLiteral(": openssl req -newkey rsa:2048")};
}

// Interrupted while the new set goes in (an mv first in PATH signals the script during one
// move), the folder holds its old set again, whole, and nothing is left beside it. Failing, it
// names the command that failed and its line, also in a function. Killed
// outright, when nothing can be put back, the old set lies whole in a folder beside it, and the
// next run says what the folder holds, names that folder (an empty one as no set to go back to)
// and leaves no key of the killed run's authority anywhere. Interrupted while it makes the keys
// (an openssl first in PATH signals it), the folder has not changed, and the script says so.
void TestScripts::makeCertsInterruptedKeepsOneWholeSet()
{
    QFETCH(QString, tool);
    QFETCH(int, call);
    QFETCH(QString, signal);
    QFETCH(bool, holdsSet);
    QFETCH(QString, folderName);
    QFETCH(QStringList, tells);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString folder = row.filePath(folderName);
    if (!folderName.contains(QLatin1Char('/')))
        QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("readme.txt")), "kept\n"));
    if (holdsSet) {
        QVERIFY2(makeReferenceSet(), qPrintable(m_referenceSetFailure));
        QVERIFY(copySet(m_referenceSet, folder, setFiles()));
    }
    const QStringList before = listing(folder);
    QProcessEnvironment env;
    QVERIFY(interruptingEnvironment(row.path(), tool, call, signal, &env));
    const QStringList besideBefore =
        QDir(row.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    // The system's temporary folder, where a key the script made must not stay either.
    QTemporaryDir temporary;
    QVERIFY2(temporary.isValid(), qPrintable(temporary.errorString()));
    env.insert(QStringLiteral("TMPDIR"), temporary.path());

    ProgramRun run;
    const bool ended =
        runScript(QStringLiteral("make-certs.sh"), {QStringLiteral("--replace"), folder}, row.path(), env, run);
    // Ended by the signal, or with an exit code saying it failed.
    QVERIFY2(ended ? run.exitCode != 0 : run.failure.contains(QLatin1String(" crashed")),
             qPrintable(run.failure + QStringLiteral("exit code %1: ").arg(run.exitCode) + run.output));
    // Reached the interrupting call (the old set's way back moves files too).
    QVERIFY2(readFile(row.filePath(QStringLiteral("calls"))).trimmed().toInt() >= call,
             qPrintable(QStringLiteral("interrupted before the call: ") + run.output));
    if (tool == QLatin1String("openssl")) {
        const QString said = QStringLiteral("nothing in ") + folder + QStringLiteral(" was changed");
        QVERIFY2(run.output.contains(said),
                 qPrintable(QStringLiteral("the output does not say \"%1\": %2").arg(said, run.output)));
    }
    for (const QString &part : qAsConst(tells)) {
        QVERIFY2(run.output.contains(part),
                 qPrintable(QStringLiteral("the output does not say \"%1\": %2").arg(part, run.output)));
    }

    const QStringList beside = QDir(row.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    if (signal != QLatin1String("KILL")) {
        QCOMPARE(listing(folder), before);
        QCOMPARE(beside, besideBefore);
        return;
    }
    // Killed: a folder beside holds the old set, whole, as it was.
    const QStringList oldSet = withoutEntry(before, QStringLiteral("readme.txt"));
    QStringList holding;
    for (const QString &name : beside) {
        if (listing(row.filePath(name)) == oldSet)
            holding << name;
    }
    QVERIFY2(holding.size() == 1, qPrintable(QStringLiteral("no folder beside holds the old set whole: ")
                                             + beside.join(QLatin1String(", "))));

    // The next run, refused, says what the folder holds and how to go on, and changes nothing in it.
    const QStringList mixed = listing(folder);
    QProcessEnvironment nextEnv = scriptEnvironment();
    nextEnv.insert(QStringLiteral("TMPDIR"), temporary.path());
    ProgramRun next;
    QVERIFY2(runScript(QStringLiteral("make-certs.sh"), {folder}, row.path(), nextEnv, next), qPrintable(next.failure));
    QVERIFY2(next.exitCode != 0, qPrintable(next.output));
    const QString said = holdsSet ? folder + QStringLiteral(" holds a mixed set, left by a run killed while it replaced")
                                  : folder + QStringLiteral(" holds part of a set, left by a run killed");
    QVERIFY2(next.output.contains(said), qPrintable(QStringLiteral("the output does not say \"%1\": %2").arg(said, next.output)));
    QCOMPARE(listing(folder), mixed);
    if (holdsSet) {
        const QString copyBack = QStringLiteral("copy it back from ") + row.filePath(holding.first());
        QVERIFY2(next.output.contains(copyBack), qPrintable(next.output));
    } else {
        QVERIFY2(!next.output.contains(QLatin1String("the set that run replaced")), qPrintable(next.output));
        QVERIFY2(next.output.contains(QLatin1String("the folder held no set before that run")), qPrintable(next.output));
    }
    // No key of the killed run's authority is left, beside the folder or in the temporary folder.
    for (const QString &place : {row.path(), temporary.path()}) {
        QDirIterator keys(place, {QStringLiteral("ca.key")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY2(!keys.hasNext(), qPrintable(QStringLiteral("the authority's key is left: ") + keys.next()));
    }
}

bool TestScripts::makeInstallFolder(const QString &folder, bool withIni, const QByteArray &ini)
{
    if (!writeFile(QDir(folder).filePath(QStringLiteral("config.xml")),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ConfigInfo configversion=\"1\"/>\n"))
        return false;
    if (!withIni)
        return true;
    const QString path = QDir(folder).filePath(QStringLiteral("ZuUpdater.ini"));
    return writeFile(path, ini) && ::chmod(QFile::encodeName(path).constData(), 0640) == 0;
}

QProcessEnvironment TestScripts::updaterEnvironment(const QString &runsFile) const
{
    QProcessEnvironment env = scriptEnvironment();
    env.insert(QStringLiteral("ZU_SUITE"), m_work.filePath(QStringLiteral("suite")));
    env.insert(QStringLiteral("ZU_TEST_RUNS"), runsFile);
    env.insert(QStringLiteral("ZU_TEST_LOGGED"), QStringLiteral("配置版本一致，无需更新"));
    return env;
}

static const QByteArray Settings =
    "; settings of this installation\n[Security]\n; Only true lets a publication come over plain http.\n"
    "allowPlainHttp=true\n\n[FileServer]\nhost=10.0.0.5\nport=7\n\n[Other]\nkey=value\n";

void TestScripts::runUpdaterChecksPublishedFolderFirst_data()
{
    QTest::addColumn<QString>("published"); // in the row's folder
    QTest::addColumn<QString>("suite");     // ZU_SUITE; empty: the stand-in suite
    QTest::addColumn<QString>("named");     // what the refusal says; {row}: the row's folder

    QTest::newRow("missing published folder")
        << QStringLiteral("no such folder") << QString() << QStringLiteral("{row}/no such folder does not exist");
    QTest::newRow("installed suite without the updater")
        << QStringLiteral("published") << QStringLiteral("{row}/empty suite")
        << QStringLiteral("{row}/empty suite holds no bin/ZuUpdater");
}

// What run needs (the published folder, the installed updater) is checked before anything
// changes: the refusal names what is missing, the settings stay as they are and the updater is
// not started.
void TestScripts::runUpdaterChecksPublishedFolderFirst()
{
    QFETCH(QString, published);
    QFETCH(QString, suite);
    QFETCH(QString, named);
    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString install = row.filePath(QStringLiteral("install"));
    const QString ini = QDir(install).filePath(QStringLiteral("ZuUpdater.ini"));
    const QString runs = row.filePath(QStringLiteral("runs.txt"));
    QVERIFY(makeInstallFolder(install, true, Settings));
    QVERIFY(QDir().mkpath(row.filePath(QStringLiteral("published"))));
    QVERIFY(QDir().mkpath(row.filePath(QStringLiteral("empty suite"))));
    named.replace(QLatin1String("{row}"), row.path());
    QProcessEnvironment env = updaterEnvironment(runs);
    if (!suite.isEmpty())
        env.insert(QStringLiteral("ZU_SUITE"), suite.replace(QLatin1String("{row}"), row.path()));

    ProgramRun run;
    QVERIFY2(runScript(QStringLiteral("run-updater.sh"), {QStringLiteral("run"), install, row.filePath(published)},
                       QStringLiteral("/"), env, run),
             qPrintable(run.failure));
    QVERIFY2(run.exitCode != 0, qPrintable(QStringLiteral("exit code 0: ") + run.output));
    QVERIFY2(run.output.contains(named),
             qPrintable(QStringLiteral("the output does not say \"%1\": %2").arg(named, run.output)));
    QCOMPARE(readFile(ini), Settings);
    QCOMPARE(mode(ini), QStringLiteral("640"));
    QVERIFY2(!QFile::exists(runs), qPrintable(QStringLiteral("the updater was started: ") + QString::fromUtf8(readFile(runs))));
}

void TestScripts::runUpdaterSetsOnlyFileServerHost_data()
{
    QTest::addColumn<bool>("withIni");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");       // {host}: the host as written
    QTest::addColumn<QString>("published");      // a folder in the row's folder
    QTest::addColumn<QByteArray>("hostWritten"); // {row}: the row's folder
    QTest::addColumn<bool>("relative");          // folders named relative to the row's folder

    QByteArray settingsAfter = Settings;
    settingsAfter.replace("host=10.0.0.5", "host={host}");
    const QString published = QStringLiteral("published");
    const QByteArray host = "{row}/published";

    QTest::newRow("every other setting kept") << true << Settings << settingsAfter << published << host << false;
    QTest::newRow("key added to its section")
        << true << QByteArray("[Security]\nallowPlainHttp=false\n[FileServer]\nport=7\n")
        << QByteArray("[Security]\nallowPlainHttp=false\n[FileServer]\nhost={host}\nport=7\n") << published
        << host << false;
    QTest::newRow("section added after a last line without its end")
        << true << QByteArray("[Security]\nallowPlainHttp=false")
        << QByteArray("[Security]\nallowPlainHttp=false\n[FileServer]\nhost={host}\n") << published << host
        << false;
    QTest::newRow("CRLF line ends kept")
        << true << QByteArray("[Security]\r\nallowPlainHttp=false\r\n[FileServer]\r\nhost=old\r\n")
        << QByteArray("[Security]\r\nallowPlainHttp=false\r\n[FileServer]\r\nhost={host}\r\n") << published
        << host << false;
    QTest::newRow("spaced key set, comment and other sections' host kept")
        << true << QByteArray("[FileServer]\n;host=a comment\n  host = old \n[Security]\nhost=not this one\n")
        << QByteArray("[FileServer]\n;host=a comment\nhost={host}\n[Security]\nhost=not this one\n") << published
        << host << false;
    QTest::newRow("CR line ends kept, section added")
        << true << QByteArray("[Security]\rallowPlainHttp=false\r")
        << QByteArray("[Security]\rallowPlainHttp=false\r[FileServer]\rhost={host}\r") << published << host << false;
    QTest::newRow("CR line ends kept, key set")
        << true << QByteArray("[FileServer]\rhost=old\rport=7\r") << QByteArray("[FileServer]\rhost={host}\rport=7\r")
        << published << host << false;
    QTest::newRow("CRLF line ends kept, key added")
        << true << QByteArray("[FileServer]\r\nport=7\r\n") << QByteArray("[FileServer]\r\nhost={host}\r\nport=7\r\n")
        << published << host << false;
    QTest::newRow("a byte order mark before the section")
        << true << QByteArray("\xef\xbb\xbf[FileServer]\nhost=old\n") << QByteArray("\xef\xbb\xbf[FileServer]\nhost={host}\n")
        << published << host << false;
    QTest::newRow("a comment after the section's name")
        << true << QByteArray("[FileServer] ; the publication\nport=7\n")
        << QByteArray("[FileServer] ; the publication\nhost={host}\nport=7\n") << published << host << false;
    QTest::newRow("a value continued on the next line")
        << true << QByteArray("[FileServer]\nhost=/old\\\n/more\nport=7\n") << QByteArray("[FileServer]\nhost={host}\nport=7\n")
        << published << host << false;
    QTest::newRow("the key on a last line without its end")
        << true << QByteArray("[FileServer]\nhost=old") << QByteArray("[FileServer]\nhost={host}") << published << host << false;
    QTest::newRow("no settings file") << false << QByteArray() << QByteArray("[FileServer]\nhost={host}\n")
                                      << published << host << false;
    // Quoted for the comma, the other characters as \x escapes of their UTF-16 codes.
    QTest::newRow("folder name escaped as Qt reads it")
        << true << QByteArray("[FileServer]\nhost=old\n") << QByteArray("[FileServer]\nhost={host}\n")
        << QStringLiteral("公開,v2") << QByteArray("\"{row}/\\x516c\\x958b,v2\"") << false;
    QTest::newRow("relative folders taken from the caller's folder")
        << true << Settings << settingsAfter << published << host << true;
}

// Of ZuUpdater.ini only [FileServer] host changes, to the published folder as the updater reads
// it back; every other byte and the file's mode stay. The updater then runs in the install folder.
void TestScripts::runUpdaterSetsOnlyFileServerHost()
{
    QFETCH(bool, withIni);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, published);
    QFETCH(QByteArray, hostWritten);
    QFETCH(bool, relative);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString work = row.path();
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9/._-]+$")).match(work).hasMatch(),
             qPrintable(QStringLiteral("the temporary folder %1 needs escaping in the ini: set TMPDIR").arg(work)));
    const QString install = row.filePath(QStringLiteral("install"));
    const QString ini = QDir(install).filePath(QStringLiteral("ZuUpdater.ini"));
    const QString runs = row.filePath(QStringLiteral("runs.txt"));
    QVERIFY(makeInstallFolder(install, withIni, before));
    QVERIFY(QDir(work).mkpath(published));

    ProgramRun run;
    if (relative) {
        QVERIFY2(runScript(QStringLiteral("run-updater.sh"), {QStringLiteral("run"), QStringLiteral("install"), published},
                           work, updaterEnvironment(runs), run),
                 qPrintable(run.failure));
    } else {
        QVERIFY2(runScript(QStringLiteral("run-updater.sh"), {QStringLiteral("run"), install, row.filePath(published)},
                           QStringLiteral("/"), updaterEnvironment(runs), run),
                 qPrintable(run.failure));
    }
    QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit code %1: ").arg(run.exitCode) + run.output));

    const QByteArray expected = after.replace("{host}", hostWritten.replace("{row}", work.toUtf8()));
    QCOMPARE(readFile(ini), expected);
    if (withIni)
        QCOMPARE(mode(ini), QStringLiteral("640"));
    const QSettings settings(ini, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("FileServer/host")).toString(), row.filePath(published));

    QCOMPARE(readFile(runs), QByteArray("ran in ") + install.toUtf8() + '\n');
    QVERIFY2(run.output.contains(QLatin1String("ZuUpdater ended with exit code 3")), qPrintable(run.output));
}

void TestScripts::runUpdaterKeepsInstallationsOwnUpdater_data()
{
    QTest::addColumn<QByteArray>("own");  // the install folder's ZuUpdater; empty: the suite's own file
    QTest::addColumn<bool>("keptAside");  // a copy of it is kept beside it under another name

    QTest::newRow("an updater of its own") << QByteArray("#!/bin/sh\necho its own updater\n") << true;
    QTest::newRow("a copy of the suite's") << StandInUpdater << false;
    QTest::newRow("the suite's own program folder") << QByteArray() << false;
}

// An install folder that holds an updater other than the suite's keeps it, under a name the
// script names; the suite's updater then runs there. One that holds the suite's updater (a copy,
// or the suite's folder itself) is run as it is.
void TestScripts::runUpdaterKeepsInstallationsOwnUpdater()
{
    QFETCH(QByteArray, own);
    QFETCH(bool, keptAside);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString suite = row.filePath(QStringLiteral("suite"));
    QVERIFY(makeSuite(suite, StandInUpdater));
    const QString install = own.isEmpty() ? QDir(suite).filePath(QStringLiteral("bin")) : row.filePath(QStringLiteral("install"));
    const QString updater = QDir(install).filePath(QStringLiteral("ZuUpdater"));
    QVERIFY(makeInstallFolder(install, false, QByteArray()));
    if (!own.isEmpty()) {
        QVERIFY(writeFile(updater, own));
        QVERIFY(QFile::setPermissions(updater, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    const QStringList before = listing(install);
    const QString runs = row.filePath(QStringLiteral("runs.txt"));
    QProcessEnvironment env = updaterEnvironment(runs);
    env.insert(QStringLiteral("ZU_SUITE"), suite);

    ProgramRun run;
    QVERIFY2(runScript(QStringLiteral("run-updater.sh"), {QStringLiteral("run"), install}, QStringLiteral("/"), env, run),
             qPrintable(run.failure));
    QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit code %1: ").arg(run.exitCode) + run.output));
    QCOMPARE(readFile(runs), QByteArray("ran in ") + install.toUtf8() + '\n');
    QCOMPARE(readFile(updater), StandInUpdater);

    // What the folder held, but for ZuUpdater itself, the updater's log and the script's note of
    // what it copied (never in the suite's own folder).
    const QStringList after = withoutEntry(withoutEntry(listing(install), QStringLiteral("log")),
                                           QStringLiteral("ZuUpdater.from-suite"));
    QCOMPARE(QFileInfo::exists(QDir(install).filePath(QStringLiteral("ZuUpdater.from-suite"))), !own.isEmpty());
    QStringList kept;
    for (const QString &line : after) {
        if (!before.contains(line) && !line.startsWith(QLatin1String("ZuUpdater ")))
            kept << line;
    }
    if (!keptAside) {
        QVERIFY2(kept.isEmpty(), qPrintable(QStringLiteral("new in the folder: ") + kept.join(QLatin1String("; "))));
        QVERIFY2(!run.output.contains(QLatin1String("kept as")), qPrintable(run.output));
        return;
    }
    // The old one, its content and mode as they were, under the name the script gives.
    QString oldLine;
    for (const QString &line : before) {
        if (line.startsWith(QLatin1String("ZuUpdater ")))
            oldLine = line.mid(int(qstrlen("ZuUpdater ")));
    }
    QCOMPARE(kept.size(), 1);
    const QString name = kept.first().section(QLatin1Char(' '), 0, 0);
    QCOMPARE(kept.first().mid(name.size() + 1), oldLine);
    const QString named = QStringLiteral("kept as ") + QDir(install).filePath(name);
    QVERIFY2(run.output.contains(named),
             qPrintable(QStringLiteral("the output does not say \"%1\": %2").arg(named, run.output)));
}

void TestScripts::runUpdaterEndsNonZeroWhenUpdateFailed_data()
{
    QTest::addColumn<QString>("logged");      // what the stand-in logs; empty: nothing
    QTest::addColumn<QString>("updaterEnd");  // the stand-in's exit code, or the signal that ends it
    QTest::addColumn<bool>("earlierSuccess"); // the log holds a successful run before this one
    QTest::addColumn<QString>("said");        // what the script says of a run that did not end well

    const QString three = QStringLiteral("3");
    const QString failed = QStringLiteral("the update failed");
    QTest::newRow("updated") << QStringLiteral("更新完成！") << three << false << QString();
    QTest::newRow("nothing newer") << QStringLiteral("配置版本一致，无需更新") << three << false << QString();
    QTest::newRow("paused by the publisher")
        << QStringLiteral("发布端暂停了更新，等待新版本，取消此次更新") << three << false << QString();
    QTest::newRow("declined by the user") << QStringLiteral("用户选择不更新！") << three << false << QString();
    QTest::newRow("publication not read") << QStringLiteral("web配置下载失败！") << three << false << failed;
    QTest::newRow("publication not fetched") << QStringLiteral("web配置文件下载失败，结束更新") << three << false << failed;
    QTest::newRow("files not fetched") << QStringLiteral("更新文件下载失败！") << three << false << failed;
    QTest::newRow("files not replaced") << QStringLiteral("更新文件替换失败！") << three << false << failed;
    QTest::newRow("nothing logged") << QString() << three << false << failed;
    QTest::newRow("failed after an earlier run's update") << QStringLiteral("web配置下载失败！") << three << true << failed;
    QTest::newRow("killed after updating")
        << QStringLiteral("更新完成！") << QStringLiteral("KILL") << false
        << QStringLiteral("ZuUpdater was killed by signal KILL after it reported the update as made (\"更新完成！\"): "
                          "the new files and config.xml of the new version are in place");
    QTest::newRow("crashed after updating")
        << QStringLiteral("更新完成！") << QStringLiteral("134") << false
        << QStringLiteral("ZuUpdater was killed by signal ABRT after it reported the update as made");
    QTest::newRow("ended otherwise after finding nothing newer")
        << QStringLiteral("配置版本一致，无需更新") << QStringLiteral("0") << false
        << QStringLiteral("ZuUpdater ended with exit code 0 after it reported that nothing newer was published");
    QTest::newRow("killed after failing") << QStringLiteral("更新文件替换失败！") << QStringLiteral("KILL") << false << failed;
}

// run ends with 0 only when the updater ended as it does (3) and logged, in this run, that the
// road ended as it should; otherwise with 1 and a line saying the update failed, or, when the
// road had ended well, how the program ended after it and what that leaves.
void TestScripts::runUpdaterEndsNonZeroWhenUpdateFailed()
{
    QFETCH(QString, logged);
    QFETCH(QString, updaterEnd);
    QFETCH(bool, earlierSuccess);
    QFETCH(QString, said);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString install = row.filePath(QStringLiteral("install"));
    QVERIFY(makeInstallFolder(install, false, QByteArray()));
    if (earlierSuccess) {
        QVERIFY(writeFile(QDir(install).filePath(QStringLiteral("log/zulog_0_20200101.log")),
                          "2020-01-01 10:00:00.000 [7f3a] UpdateThread.cpp:230 更新完成！\n"));
    }
    const QString runs = row.filePath(QStringLiteral("runs.txt"));
    QProcessEnvironment env = updaterEnvironment(runs);
    env.insert(QStringLiteral("ZU_TEST_LOGGED"), logged);
    env.insert(QStringLiteral("ZU_TEST_EXIT"), updaterEnd);

    ProgramRun run;
    QVERIFY2(runScript(QStringLiteral("run-updater.sh"), {QStringLiteral("run"), install}, QStringLiteral("/"), env, run),
             qPrintable(run.failure));
    QVERIFY2(QFile::exists(runs), qPrintable(QStringLiteral("the updater did not run: ") + run.output));
    if (said.isEmpty()) {
        QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit code %1: ").arg(run.exitCode) + run.output));
        return;
    }
    QVERIFY2(run.exitCode == 1, qPrintable(QStringLiteral("exit code %1: ").arg(run.exitCode) + run.output));
    QVERIFY2(run.output.contains(said), qPrintable(QStringLiteral("the output does not say \"%1\": %2").arg(said, run.output)));
    // A road that ended well is not called a failed update.
    const QString failed = QStringLiteral("the update failed");
    QCOMPARE(run.output.contains(failed), said == failed);
}

void TestScripts::runUpdaterTellsThisRunOnly_data()
{
    QTest::addColumn<QByteArray>("earlier");  // a line an earlier run left in today's log; {today}: the date
    QTest::addColumn<QString>("stamp");       // this run's time stamps; {today}, {yesterday}; empty: now
    QTest::addColumn<QString>("logged");      // what this run logs (ZU_TEST_LOGGED)
    QTest::addColumn<QString>("logFolder");   // ZU_LOG_DIR, in the row's folder; "a file/": below a file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("shown");   // what the script shows of the run, in this order

    const QByteArray laterUpdate = "{today} 23:59:59.000 [1] x.cpp:1 更新完成！\n";
    QTest::newRow("a later-stamped good line of another run")
        << laterUpdate << QStringLiteral("{today} 00:00:01.000") << QStringLiteral("1:更新文件下载失败！") << QString()
        << 1 << QStringList{QStringLiteral("00:00:01.000 UpdateThread.cpp:230 更新文件下载失败！")};
    QTest::newRow("a later-stamped failed line of another run")
        << QByteArray("{today} 23:59:59.000 [1] x.cpp:1 web配置下载失败！\n") << QStringLiteral("{today} 00:00:01.000")
        << QStringLiteral("配置版本一致，无需更新") << QString() << 0
        << QStringList{QStringLiteral("00:00:01.000 UpdateThread.cpp:230 配置版本一致，无需更新")};
    QTest::newRow("a clock set back a day")
        << laterUpdate << QStringLiteral("{yesterday} 10:00:00.000") << QStringLiteral("web配置下载失败！") << QString()
        << 1 << QStringList{QStringLiteral("10:00:00.000 UpdateThread.cpp:230 web配置下载失败！")};
    QTest::newRow("a reason and its failure in one millisecond")
        << QByteArray() << QStringLiteral("{today} 12:00:00.000")
        << QStringLiteral("2:a.txt: MD5 mismatch\n1:更新文件下载失败！") << QString() << 1
        << QStringList{QStringLiteral("12:00:00.000 UpdateThread.cpp:230 a.txt: MD5 mismatch"),
                       QStringLiteral("12:00:00.000 UpdateThread.cpp:230 更新文件下载失败！")};
    QTest::newRow("the log in ZU_LOG_DIR")
        << QByteArray() << QString() << QStringLiteral("配置版本一致，无需更新") << QStringLiteral("logs") << 0
        << QStringList{QStringLiteral("UpdateThread.cpp:230 配置版本一致，无需更新")};
    QTest::newRow("the log in ZU_LOG_DIR, failed")
        << QByteArray() << QString() << QStringLiteral("更新文件替换失败！") << QStringLiteral("logs") << 1
        << QStringList{QStringLiteral("UpdateThread.cpp:230 更新文件替换失败！")};
    QTest::newRow("another instance found by the updater")
        << laterUpdate << QStringLiteral("{today} 00:00:01.000") << QStringLiteral("只运行一个实例，该进程退出") << QString()
        << 1 << QStringList{QStringLiteral("00:00:01.000 UpdateThread.cpp:230 只运行一个实例，该进程退出")};
    QTest::newRow("a log folder that cannot be written")
        << QByteArray() << QString() << QStringLiteral("配置版本一致，无需更新") << QStringLiteral("a file/logs") << 0
        << QStringList{QStringLiteral("UpdateThread.cpp:230 配置版本一致，无需更新")};
    QTest::newRow("a log folder that cannot be written, failed")
        << QByteArray() << QStringLiteral("{today} 12:00:00.000") << QStringLiteral("2:a.txt: MD5 mismatch\n1:更新文件下载失败！")
        << QStringLiteral("a file/logs") << 1
        << QStringList{QStringLiteral("12:00:00.000 UpdateThread.cpp:230 a.txt: MD5 mismatch"),
                       QStringLiteral("12:00:00.000 UpdateThread.cpp:230 更新文件下载失败！")};
}

// What run shows and how it ends come from what this run logged, whatever other lines the log
// holds and whatever their time stamps, and wherever the log goes (ZU_LOG_DIR).
void TestScripts::runUpdaterTellsThisRunOnly()
{
    QFETCH(QByteArray, earlier);
    QFETCH(QString, stamp);
    QFETCH(QString, logged);
    QFETCH(QString, logFolder);
    QFETCH(int, exitCode);
    QFETCH(QStringList, shown);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString install = row.filePath(QStringLiteral("install"));
    QVERIFY(makeInstallFolder(install, false, QByteArray()));
    const QDate today = QDate::currentDate();
    const QString date = today.toString(Qt::ISODate);
    if (!earlier.isEmpty()) {
        QVERIFY(writeFile(QDir(install).filePath(QStringLiteral("log/zulog_0_%1.log").arg(today.toString(QStringLiteral("yyyyMMdd")))),
                          earlier.replace("{today}", date.toUtf8())));
    }
    const QString runs = row.filePath(QStringLiteral("runs.txt"));
    QProcessEnvironment env = updaterEnvironment(runs);
    env.insert(QStringLiteral("ZU_TEST_LOGGED"), logged);
    if (!stamp.isEmpty()) {
        env.insert(QStringLiteral("ZU_TEST_STAMP"),
                   stamp.replace(QLatin1String("{today}"), date)
                       .replace(QLatin1String("{yesterday}"), today.addDays(-1).toString(Qt::ISODate)));
    }
    const QString logs = row.filePath(logFolder);
    const bool logLost = logFolder.startsWith(QLatin1String("a file/"));
    if (logLost)
        QVERIFY(writeFile(row.filePath(QStringLiteral("a file")), "not a folder\n"));
    if (!logFolder.isEmpty())
        env.insert(QStringLiteral("ZU_LOG_DIR"), logs);

    ProgramRun run;
    QVERIFY2(runScript(QStringLiteral("run-updater.sh"), {QStringLiteral("run"), install}, QStringLiteral("/"), env, run),
             qPrintable(run.failure));
    QVERIFY2(run.exitCode == exitCode, qPrintable(QStringLiteral("exit code %1: ").arg(run.exitCode) + run.output));
    // This run's lines, in the order it logged them, and nothing of another run.
    const QString what = QStringLiteral("What it logged:\n");
    const int start = run.output.indexOf(what);
    QVERIFY2(start >= 0, qPrintable(run.output));
    const QStringList lines = run.output.mid(start + what.size()).split(QLatin1Char('\n'));
    int at = 0;
    for (const QString &line : shown) {
        while (at < lines.size() && !lines.at(at).endsWith(line))
            ++at;
        QVERIFY2(at < lines.size(), qPrintable(QStringLiteral("\"%1\" is not shown in its place: ").arg(line) + run.output));
        ++at;
    }
    QVERIFY2(!run.output.contains(QLatin1String("x.cpp:1")), qPrintable(QStringLiteral("another run's line shown: ") + run.output));
    const QString said = logged.contains(QStringLiteral("只运行一个实例"))
                             ? QStringLiteral("another instance is running in ") + install
                             : QStringLiteral("the update failed");
    QCOMPARE(run.output.contains(said), exitCode != 0);
    if (!logFolder.isEmpty()) {
        QVERIFY2(run.output.contains(logs), qPrintable(QStringLiteral("the log folder is not named: ") + run.output));
        QVERIFY(!QFileInfo::exists(QDir(install).filePath(QStringLiteral("log"))));
    }
    // A log that did not get this run's lines is named as such, every time it is named.
    const QString lost = QStringLiteral("could not be written: none of this run's %1 lines are there").arg(shown.size());
    QCOMPARE(run.output.count(lost), logLost ? (exitCode != 0 ? 2 : 1) : 0);
    QVERIFY2(!run.output.contains(QStringLiteral("its log: ") + logs) || !logLost, qPrintable(run.output));
}

void TestScripts::runUpdaterReplacesOnlyItsOwnCopy_data()
{
    QTest::addColumn<QString>("between"); // what changes between the first run and the second
    QTest::addColumn<bool>("keptAside");  // the second run keeps the folder's updater aside

    QTest::newRow("the suite's updater rebuilt") << QStringLiteral("suite") << false;
    QTest::newRow("the installation's own updater put in its place") << QStringLiteral("installation") << true;
    QTest::newRow("both") << QStringLiteral("both") << true;
    QTest::newRow("nothing") << QString() << false;
}

// The first run puts the suite's updater into an installation that has none. What the second run
// finds there is the suite's copy of the first run, replaced by the suite's updater of now without
// a copy kept aside, unless the installation put an updater of its own there meanwhile, which is
// kept. A copy the same as the suite's is not written again. A copy not yet in place that a run
// killed outright left is cleared.
void TestScripts::runUpdaterReplacesOnlyItsOwnCopy()
{
    QFETCH(QString, between);
    QFETCH(bool, keptAside);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    QVERIFY(makeSuite(row.filePath(QStringLiteral("suite")), StandInUpdater));
    const QString suiteUpdater = row.filePath(QStringLiteral("suite/bin/ZuUpdater"));
    const QString install = row.filePath(QStringLiteral("install"));
    const QString updater = QDir(install).filePath(QStringLiteral("ZuUpdater"));
    QVERIFY(makeInstallFolder(install, false, QByteArray()));
    QProcessEnvironment env = updaterEnvironment(row.filePath(QStringLiteral("runs.txt")));
    env.insert(QStringLiteral("ZU_SUITE"), row.filePath(QStringLiteral("suite")));

    ProgramRun first;
    QVERIFY2(runScript(QStringLiteral("run-updater.sh"), {QStringLiteral("run"), install}, QStringLiteral("/"), env, first),
             qPrintable(first.failure));
    QVERIFY2(first.exitCode == 0, qPrintable(first.output));
    QCOMPARE(readFile(updater), StandInUpdater);

    const QByteArray rebuilt = StandInUpdater + "# rebuilt\n";
    const QByteArray own = "#!/bin/sh\necho its own updater\n";
    if (between == QLatin1String("suite") || between == QLatin1String("both"))
        QVERIFY(writeFile(suiteUpdater, rebuilt) && makeExecutable(suiteUpdater));
    if (between == QLatin1String("installation") || between == QLatin1String("both"))
        QVERIFY(writeFile(updater, own) && makeExecutable(updater));
    const QByteArray expected = between == QLatin1String("suite") || between == QLatin1String("both") ? rebuilt
                                                                                                        : StandInUpdater;
    // Written long ago: a copy written again would be of now.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(updater);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // The copy a run killed while it put the updater in place left, and a file not of its name.
    const QString leftCopy = QDir(install).filePath(QStringLiteral(".ZuUpdater.Xy12Zw"));
    const QString otherFile = QDir(install).filePath(QStringLiteral(".ZuUpdater.kept"));
    QVERIFY(writeFile(leftCopy, StandInUpdater) && writeFile(otherFile, "not a copy\n"));
    const QStringList before = QDir(install).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    ProgramRun second;
    QVERIFY2(runScript(QStringLiteral("run-updater.sh"), {QStringLiteral("run"), install}, QStringLiteral("/"), env, second),
             qPrintable(second.failure));
    QVERIFY2(second.exitCode == 0, qPrintable(second.output));
    QCOMPARE(readFile(updater), expected);
    QVERIFY2(!QFileInfo::exists(leftCopy), "the copy a killed run left is still there");
    QCOMPARE(readFile(otherFile), QByteArray("not a copy\n"));
    QStringList added = QDir(install).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : before)
        added.removeAll(name);
    if (!keptAside) {
        QVERIFY2(added.isEmpty(), qPrintable(QStringLiteral("new in the folder: ") + added.join(QLatin1String(", "))));
        QVERIFY2(!second.output.contains(QLatin1String("kept as")), qPrintable(second.output));
        if (between.isEmpty())
            QCOMPARE(QFileInfo(updater).lastModified(), old);
        return;
    }
    QCOMPARE(added.size(), 1);
    QVERIFY2(added.first().startsWith(QLatin1String("ZuUpdater.own-")), qPrintable(added.first()));
    QCOMPARE(readFile(QDir(install).filePath(added.first())), own);
    QVERIFY2(second.output.contains(QStringLiteral("kept as ") + QDir(install).filePath(added.first())),
             qPrintable(second.output));
}

void TestScripts::runUpdaterOnABusyFolder_data()
{
    QTest::addColumn<bool>("sameAsSuite"); // the running updater is the suite's updater of now
    QTest::addColumn<bool>("published");   // run is given a published folder

    QTest::newRow("the suite's updater running there") << true << true;
    QTest::newRow("an older copy running there") << false << true;
    QTest::newRow("the suite's updater running there, no published folder") << true << false;
}

// While an updater runs in the install folder, run says that another instance is running there
// and changes nothing: the folder's updater, its settings and its other files stay as they were.
void TestScripts::runUpdaterOnABusyFolder()
{
    QFETCH(bool, sameAsSuite);
    QFETCH(bool, published);

    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    const QString trueProgram = QStandardPaths::findExecutable(QStringLiteral("true"));
    QVERIFY2(!sleep.isEmpty() && !trueProgram.isEmpty(), "no sleep or true program");
    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    // A real program stands for the updater: the system refuses to write a file being run.
    QVERIFY(makeSuite(row.filePath(QStringLiteral("suite")), readFile(sameAsSuite ? sleep : trueProgram)));
    const QString install = row.filePath(QStringLiteral("install"));
    const QString updater = QDir(install).filePath(QStringLiteral("ZuUpdater"));
    QVERIFY(makeInstallFolder(install, true, Settings));
    QVERIFY(QFile::copy(sleep, updater));
    QVERIFY(QDir().mkpath(row.filePath(QStringLiteral("published"))));
    const QStringList before = listing(install);

    QProcess running;
    running.setProgram(updater);
    running.setArguments({QStringLiteral("60")});
    running.start();
    QVERIFY(running.waitForStarted(10000));
    const ProcessEnder ender{running};

    QProcessEnvironment env = updaterEnvironment(row.filePath(QStringLiteral("runs.txt")));
    env.insert(QStringLiteral("ZU_SUITE"), row.filePath(QStringLiteral("suite")));
    QStringList arguments{QStringLiteral("run"), install};
    if (published)
        arguments << row.filePath(QStringLiteral("published"));
    ProgramRun run;
    QVERIFY2(runScript(QStringLiteral("run-updater.sh"), arguments, QStringLiteral("/"), env, run), qPrintable(run.failure));
    QVERIFY2(run.exitCode == 1, qPrintable(QStringLiteral("exit code %1: ").arg(run.exitCode) + run.output));
    const QString said = QStringLiteral("another instance is running in ") + install;
    QVERIFY2(run.output.contains(said), qPrintable(QStringLiteral("the output does not say \"%1\": %2").arg(said, run.output)));
    QVERIFY2(!run.output.contains(QLatin1String("Text file busy")), qPrintable(run.output));
    QCOMPARE(listing(install), before);
    QCOMPARE(running.state(), QProcess::Running);
}

void TestScripts::runUpdaterHoldsTheFolderUntilItsUpdaterEnds_data()
{
    QTest::addColumn<QString>("holdAt");        // where the first run stands while the second runs
    QTest::addColumn<QString>("firstLogged");   // what the first run's updater logs
    QTest::addColumn<int>("firstExit");
    QTest::addColumn<QString>("secondLogged");  // what the second run's updater would log

    // Setting the host comes after the check for a running updater, before the updater starts.
    QTest::newRow("the second starts while the first sets the host, first broken")
        << QStringLiteral("settings") << QStringLiteral("web配置下载失败！") << 1 << QStringLiteral("更新完成！");
    QTest::newRow("the second starts while the first's updater runs, first good")
        << QStringLiteral("updater") << QStringLiteral("更新完成！") << 0 << QStringLiteral("web配置下载失败！");
}

// Two runs for one install folder, each with a publication of its own: the second starts while the
// first stands between its check for a running updater and the end of its updater. The first
// runs to its own end and tells its own outcome; the second changes nothing (the settings keep
// the first one's host), starts no updater and says that another instance is running there.
void TestScripts::runUpdaterHoldsTheFolderUntilItsUpdaterEnds()
{
    QFETCH(QString, holdAt);
    QFETCH(QString, firstLogged);
    QFETCH(int, firstExit);
    QFETCH(QString, secondLogged);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString install = row.filePath(QStringLiteral("install"));
    const QString ini = QDir(install).filePath(QStringLiteral("ZuUpdater.ini"));
    QVERIFY(makeInstallFolder(install, true, Settings));
    const QString firstPublished = row.filePath(QStringLiteral("first"));
    const QString secondPublished = row.filePath(QStringLiteral("second"));
    QVERIFY(QDir().mkpath(firstPublished) && QDir().mkpath(secondPublished));
    const QString runs = row.filePath(QStringLiteral("runs.txt"));
    QProcessEnvironment env = updaterEnvironment(runs);
    QVERIFY(holdingTool(row.path(), QStringLiteral("python3"), "settings", &env));

    QProcessEnvironment firstEnv = env;
    const QString hold = row.filePath(QStringLiteral("hold"));
    firstEnv.insert(QStringLiteral("ZU_TEST_HOLD_AT"), holdAt);
    firstEnv.insert(QStringLiteral("ZU_TEST_HOLD"), hold);
    firstEnv.insert(QStringLiteral("ZU_TEST_LOGGED"), firstLogged);
    QProcess first;
    first.setProgram(QStringLiteral("bash"));
    first.setArguments({sourcePath(QStringLiteral("scripts/run-updater.sh")), QStringLiteral("run"), install, firstPublished});
    first.setProcessEnvironment(firstEnv);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start();
    QVERIFY(first.waitForStarted(10000));
    const ProcessEnder ender{first};
    const HoldRelease release{hold};
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(hold + QStringLiteral(".in")) || first.state() == QProcess::NotRunning,
                             ProcessLimitMs);
    QVERIFY2(QFile::exists(hold + QStringLiteral(".in")),
             qPrintable(QStringLiteral("the first run ended first: ") + QString::fromUtf8(first.readAll())));

    QProcessEnvironment secondEnv = env;
    secondEnv.insert(QStringLiteral("ZU_TEST_LOGGED"), secondLogged);
    ProgramRun second;
    QVERIFY2(runScript(QStringLiteral("run-updater.sh"), {QStringLiteral("run"), install, secondPublished},
                       QStringLiteral("/"), secondEnv, second),
             qPrintable(second.failure));
    QVERIFY2(second.exitCode == 1, qPrintable(QStringLiteral("exit code %1: ").arg(second.exitCode) + second.output));
    const QString said = QStringLiteral("another instance is running in ") + install;
    QVERIFY2(second.output.contains(said) && second.output.contains(QLatin1String("nothing was changed or run")),
             qPrintable(QStringLiteral("the second run does not say \"%1\": %2").arg(said, second.output)));
    QVERIFY2(!second.output.contains(QLatin1String("What it logged")), qPrintable(second.output));

    QVERIFY(writeFile(hold + QStringLiteral(".go"), QByteArray()));
    QVERIFY(first.waitForFinished(ProcessLimitMs));
    const QString firstOutput = QString::fromUtf8(first.readAll());
    QVERIFY2(first.exitStatus() == QProcess::NormalExit && first.exitCode() == firstExit,
             qPrintable(QStringLiteral("the first run's exit code %1: ").arg(first.exitCode()) + firstOutput));
    QVERIFY2(firstOutput.contains(QStringLiteral("UpdateThread.cpp:230 ") + firstLogged), qPrintable(firstOutput));
    QVERIFY2(!firstOutput.contains(secondLogged), qPrintable(firstOutput));
    QCOMPARE(firstOutput.contains(QLatin1String("the update failed")), firstExit != 0);
    // One updater ran, with the first run's settings.
    QCOMPARE(readFile(runs), QByteArray("ran in ") + install.toUtf8() + '\n');
    QByteArray expected = Settings;
    QCOMPARE(readFile(ini), expected.replace("host=10.0.0.5", "host=" + firstPublished.toUtf8()));
}

void TestScripts::runUpdaterStopsWhenTheBuildFails_data()
{
    QTest::addColumn<QString>("mode");         // run or demo
    QTest::addColumn<QByteArray>("source");    // of the stand-in tree's program
    QTest::addColumn<bool>("libFile");         // its installation finds everything it installs
    QTest::addColumn<QString>("said");         // empty: the run works

    const QByteArray good = "int main() { return 0; }\n";
    const QByteArray broken = "int main() { return }\n";
    const QString buildFailed = QStringLiteral("the build of the updater failed (see above): nothing was changed or run");
    QTest::newRow("a source that does not compile") << QStringLiteral("run") << broken << true << buildFailed;
    QTest::newRow("an installation that fails")
        << QStringLiteral("run") << good << false
        << QStringLiteral("the updater set could not be installed into {tree}/build/updater-suite (see above): "
                          "nothing was changed or run");
    QTest::newRow("a source that does not compile, demo") << QStringLiteral("demo") << broken << true << buildFailed;
    QTest::newRow("a build that works") << QStringLiteral("run") << good << true << QString();
}

// Without ZU_SUITE the script builds the updater set and installs it into build/updater-suite,
// which holds an updater of an earlier build. A build or installation that fails ends the script
// with 1 and says so: no updater runs, the earlier one least of all, and nothing is changed. A
// build that works runs the updater it installed, and clears the links to the updater set that no
// run holds (a killed run's, whatever process now has the id in their name).
void TestScripts::runUpdaterStopsWhenTheBuildFails()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, source);
    QFETCH(bool, libFile);
    QFETCH(QString, said);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString tree = row.filePath(QStringLiteral("tree"));
    QVERIFY(makeStandInTree(tree, source, libFile));
    // The earlier build's updater, which notes itself apart.
    QByteArray earlier = StandInUpdater;
    earlier.replace("ran in", "the earlier build ran in");
    const QString earlierUpdater = QDir(tree).filePath(QStringLiteral("build/updater-suite/bin/ZuUpdater"));
    QVERIFY(makeSuite(QDir(tree).filePath(QStringLiteral("build/updater-suite")), earlier));
    {
        QFile file(earlierUpdater);
        QVERIFY(file.open(QIODevice::ReadWrite)
                && file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    const QString install = row.filePath(QStringLiteral("install"));
    QVERIFY(makeInstallFolder(install, false, QByteArray()));
    const QStringList before = listing(install);
    const QString runs = row.filePath(QStringLiteral("runs.txt"));
    QProcessEnvironment env = updaterEnvironment(runs);
    env.remove(QStringLiteral("ZU_SUITE"));
    const QString demo = row.filePath(QStringLiteral("demo"));
    // Links to the updater set a run killed outright left, named with an id a process of now has,
    // and the links of a run that goes on (it holds them).
    QProcess alive;
    alive.start(QStandardPaths::findExecutable(QStringLiteral("sleep")), {QStringLiteral("60")});
    QVERIFY(alive.waitForStarted(10000));
    const ProcessEnder aliveEnder{alive};
    const QString leftLinks = QDir(tree).filePath(QStringLiteral("build/.updater-suite.run.%1.Ab12Cd").arg(alive.processId()));
    const QString heldLinks = QDir(tree).filePath(QStringLiteral("build/.updater-suite.run.1.Ef34Gh"));
    QVERIFY(writeFile(QDir(leftLinks).filePath(QStringLiteral("bin/ZuUpdater")), earlier));
    QVERIFY(writeFile(QDir(heldLinks).filePath(QStringLiteral("bin/ZuUpdater")), earlier));
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    QVERIFY2(!flock.isEmpty(), "no flock program");
    QProcess holder;
    holder.start(flock, {heldLinks, QStandardPaths::findExecutable(QStringLiteral("sleep")), QStringLiteral("60")});
    QVERIFY(holder.waitForStarted(10000));
    const ProcessEnder holderEnder{holder};
    QTRY_VERIFY_WITH_TIMEOUT(QProcess::execute(flock, {QStringLiteral("-n"), heldLinks, QStringLiteral("true")}) == 1,
                             ProcessLimitMs);

    ProgramRun run;
    QVERIFY2(runProgram(QStringLiteral("bash"),
                        {QDir(tree).filePath(QStringLiteral("scripts/run-updater.sh")), mode,
                         mode == QLatin1String("demo") ? demo : install},
                        QStringLiteral("/"), env, run),
             qPrintable(run.failure));
    if (said.isEmpty()) {
        QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit code %1: ").arg(run.exitCode) + run.output));
        QCOMPARE(readFile(runs), QByteArray("ran in ") + install.toUtf8() + '\n');
        QVERIFY2(!QFileInfo::exists(leftLinks), "the links a killed run left are still there");
        QVERIFY2(QFileInfo::exists(heldLinks), "the links of a run that goes on are gone");
        return;
    }
    QVERIFY2(run.exitCode == 1, qPrintable(QStringLiteral("exit code %1: ").arg(run.exitCode) + run.output));
    said.replace(QLatin1String("{tree}"), tree);
    QVERIFY2(run.output.contains(said), qPrintable(QStringLiteral("the output does not say \"%1\": %2").arg(said, run.output)));
    QVERIFY2(!QFile::exists(runs), qPrintable(QStringLiteral("an updater ran: ") + QString::fromUtf8(readFile(runs))));
    QCOMPARE(listing(install), before);
    QVERIFY(!QFileInfo::exists(demo));
}

// Two runs without ZU_SUITE, for two install folders, started while the first builds: the second
// says that it waits and builds nothing until the first has built and installed; then both run
// their updater.
void TestScripts::runUpdaterBuildsOneRunAtATime()
{
    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString tree = row.filePath(QStringLiteral("tree"));
    QVERIFY(makeStandInTree(tree, "int main() { return 0; }\n", true));
    const QString builds = row.filePath(QStringLiteral("builds.txt"));
    const QString runs = row.filePath(QStringLiteral("runs.txt"));
    QProcessEnvironment env = updaterEnvironment(runs);
    env.remove(QStringLiteral("ZU_SUITE"));
    env.insert(QStringLiteral("ZU_TEST_BUILDS"), builds);
    const QString hold = row.filePath(QStringLiteral("hold"));
    QProcess runs2[2];
    const QString installs[2] = {row.filePath(QStringLiteral("first")), row.filePath(QStringLiteral("second"))};
    QStringList outputs{QString(), QString()};
    for (int k = 0; k < 2; ++k) {
        QVERIFY(makeInstallFolder(installs[k], false, QByteArray()));
        QProcessEnvironment own = env;
        own.insert(QStringLiteral("ZU_TEST_BUILDER"), QString::number(k + 1));
        if (k == 0) {
            own.insert(QStringLiteral("ZU_TEST_HOLD_AT"), QStringLiteral("build"));
            own.insert(QStringLiteral("ZU_TEST_HOLD"), hold);
        }
        runs2[k].setProgram(QStringLiteral("bash"));
        runs2[k].setArguments({QDir(tree).filePath(QStringLiteral("scripts/run-updater.sh")), QStringLiteral("run"), installs[k]});
        runs2[k].setProcessEnvironment(own);
        runs2[k].setProcessChannelMode(QProcess::MergedChannels);
    }
    runs2[0].start();
    QVERIFY(runs2[0].waitForStarted(10000));
    const ProcessEnder firstEnder{runs2[0]};
    const HoldRelease release{hold};
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(hold + QStringLiteral(".in")) || runs2[0].state() == QProcess::NotRunning,
                             ProcessLimitMs);
    QVERIFY2(QFile::exists(hold + QStringLiteral(".in")),
             qPrintable(QStringLiteral("the first run did not build: ") + QString::fromUtf8(runs2[0].readAll())));
    runs2[1].start();
    QVERIFY(runs2[1].waitForStarted(10000));
    const ProcessEnder secondEnder{runs2[1]};
    // The second one waits, or builds beside the first.
    const QString waits = QStringLiteral("another run is building or installing the updater set in ") + tree
                          + QStringLiteral("/build/updater-suite: waiting for it to end");
    QTRY_VERIFY_WITH_TIMEOUT((outputs[1] += QString::fromUtf8(runs2[1].readAll())).contains(waits)
                                 || readFile(builds).count('\n') > 1 || runs2[1].state() == QProcess::NotRunning,
                             ProcessLimitMs);
    QVERIFY2(outputs[1].contains(waits), qPrintable(QStringLiteral("the second run did not wait: ") + outputs[1]));
    QCOMPARE(readFile(builds), QByteArray("1\n"));

    QVERIFY(writeFile(hold + QStringLiteral(".go"), QByteArray()));
    for (int k = 0; k < 2; ++k) {
        QVERIFY(runs2[k].waitForFinished(ProcessLimitMs));
        outputs[k] += QString::fromUtf8(runs2[k].readAll());
        QVERIFY2(runs2[k].exitStatus() == QProcess::NormalExit && runs2[k].exitCode() == 0,
                 qPrintable(QStringLiteral("run %1, exit code %2: ").arg(k + 1).arg(runs2[k].exitCode()) + outputs[k]));
    }
    // The second found the first one's build done.
    QCOMPARE(readFile(builds), QByteArray("1\n"));
    const QByteArray ran = readFile(runs);
    for (const QString &install : installs)
        QVERIFY2(ran.contains("ran in " + install.toUtf8() + '\n'), ran.constData());
}

void TestScripts::runUpdaterStopsWhenInterrupted_data()
{
    QTest::addColumn<QString>("holdAt");    // configure or build
    QTest::addColumn<bool>("wholeGroup");   // the signal goes to the whole process group (Ctrl-C)
    QTest::addColumn<QString>("when");      // what the script says it was doing

    const QString building = QStringLiteral("while it built the updater");
    QTest::newRow("Ctrl-C while it builds") << QStringLiteral("build") << true << building;
    QTest::newRow("Ctrl-C while cmake configures") << QStringLiteral("configure") << true << building;
    QTest::newRow("INT to the script alone while cmake configures") << QStringLiteral("configure") << false << building;
}

// Without ZU_SUITE, a SIGINT while the updater set is built (the stand-in tree holds its
// configuration or its build): to the whole process group, as a Ctrl-C sends it, it stops the
// build; to the script alone, the build runs on. Either way the script then says that it was
// interrupted, not that the build failed, ends with 130, runs no updater and changes nothing.
void TestScripts::runUpdaterStopsWhenInterrupted()
{
    QFETCH(QString, holdAt);
    QFETCH(bool, wholeGroup);
    QFETCH(QString, when);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString tree = row.filePath(QStringLiteral("tree"));
    QVERIFY(makeStandInTree(tree, "int main() { return 0; }\n", true));
    const QString install = row.filePath(QStringLiteral("install"));
    QVERIFY(makeInstallFolder(install, false, QByteArray()));
    const QStringList before = listing(install);
    const QString runs = row.filePath(QStringLiteral("runs.txt"));
    QProcessEnvironment env = updaterEnvironment(runs);
    env.remove(QStringLiteral("ZU_SUITE"));
    const QString hold = row.filePath(QStringLiteral("hold"));
    env.insert(QStringLiteral("ZU_TEST_HOLD_AT"), holdAt);
    env.insert(QStringLiteral("ZU_TEST_HOLD"), hold);

    GroupLeader script;
    script.setProgram(QStringLiteral("bash"));
    script.setArguments({QDir(tree).filePath(QStringLiteral("scripts/run-updater.sh")), QStringLiteral("run"), install});
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start();
    QVERIFY(script.waitForStarted(10000));
    const ProcessEnder ender{script};
    const HoldRelease release{hold};
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(hold + QStringLiteral(".in")) || script.state() == QProcess::NotRunning,
                             ProcessLimitMs);
    QVERIFY2(QFile::exists(hold + QStringLiteral(".in")),
             qPrintable(QStringLiteral("the script did not get there: ") + QString::fromUtf8(script.readAll())));
    const pid_t pid = pid_t(script.processId());
    QCOMPARE(::getpgid(pid), pid);
    QCOMPARE(::kill(wholeGroup ? -pid : pid, SIGINT), 0);
    QVERIFY(writeFile(hold + QStringLiteral(".go"), QByteArray()));
    QVERIFY(script.waitForFinished(ProcessLimitMs));
    const QString output = QString::fromUtf8(script.readAll());

    QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 130,
             qPrintable(QStringLiteral("exit code %1: ").arg(script.exitCode()) + output));
    const QString said = QStringLiteral("run-updater.sh: interrupted (INT) ") + when + QStringLiteral(": nothing was changed or run");
    QVERIFY2(output.contains(said), qPrintable(QStringLiteral("the output does not say \"%1\": %2").arg(said, output)));
    QVERIFY2(!output.contains(QLatin1String("failed")), qPrintable(output));
    QVERIFY2(!QFile::exists(runs), qPrintable(QStringLiteral("an updater ran: ") + QString::fromUtf8(readFile(runs))));
    QCOMPARE(listing(install), before);
}

void TestScripts::runUpdaterDemoServesAnyFolderName_data()
{
    QTest::addColumn<QString>("folderName");

    QTest::newRow("a space") << QStringLiteral("demo space");
    QTest::newRow("quotes and a backslash") << QStringLiteral("demo \"q\" 'q' \\b");
    QTest::newRow("a semicolon and braces") << QStringLiteral("demo;{b}");
    QTest::newRow("a dollar sign") << QStringLiteral("demo$x ${y}");
}

// demo serves its publication with nginx whatever characters the folder's name holds that
// nginx's configuration could not carry as they stand: the updater (a stand-in that fetches the
// publication as the configuration names it, with the publisher's authority) gets version 2.
void TestScripts::runUpdaterDemoServesAnyFolderName()
{
    QFETCH(QString, folderName);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString suite = row.filePath(QStringLiteral("suite"));
    QVERIFY(makeSuite(suite, FetchingUpdater));
    QVERIFY(writeFile(QDir(suite).filePath(QStringLiteral("lib/libZuUpdate_Stand.so")), "a library\n"));
    const QString folder = row.filePath(folderName);
    const QString runs = row.filePath(QStringLiteral("runs.txt"));
    QProcessEnvironment env = updaterEnvironment(runs);
    env.insert(QStringLiteral("ZU_SUITE"), suite);

    ProgramRun run;
    QVERIFY2(runScript(QStringLiteral("run-updater.sh"), {QStringLiteral("demo"), folder}, row.path(), env, run),
             qPrintable(run.failure));
    QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit code %1: ").arg(run.exitCode) + run.output));
    QVERIFY2(run.output.contains(QStringLiteral("UpdateThread.cpp:230 更新完成！")), qPrintable(run.output));
    const QString bin = QDir(folder).filePath(QStringLiteral("install/bin"));
    QCOMPARE(readFile(runs), QByteArray("ran in ") + bin.toUtf8() + '\n');
}

void TestScripts::runUpdaterFirstStartedWins_data()
{
    QTest::addColumn<bool>("demoFirst");

    QTest::newRow("a demo, then a run for its install/bin") << true;
    QTest::newRow("a run for a demo's install/bin, then the demo") << false;
}

// A demo (building its updater set: the stand-in tree holds its build) and a run for the demo's
// install/bin (with an installed suite; its updater holds once started): the one started first
// goes on to its end, the other says that another instance is running there, changes nothing and
// builds and runs nothing.
void TestScripts::runUpdaterFirstStartedWins()
{
    QFETCH(bool, demoFirst);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString tree = row.filePath(QStringLiteral("tree"));
    QVERIFY(makeStandInTree(tree, "int main() { return 0; }\n", true));
    const QString demo = row.filePath(QStringLiteral("demo"));
    const QString bin = QDir(demo).filePath(QStringLiteral("install/bin"));
    // A demo that ran before: its install/bin holds a config.xml, as run asks, and its publication.
    QVERIFY(makeInstallFolder(bin, false, QByteArray()));
    QVERIFY(writeFile(QDir(demo).filePath(QStringLiteral("published/web_config.xml")),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ConfigInfo configversion=\"1\"/>\n"));
    const QString runs = row.filePath(QStringLiteral("runs.txt"));
    const QString builds = row.filePath(QStringLiteral("builds.txt"));
    const QString hold = row.filePath(QStringLiteral("hold"));
    QProcessEnvironment env = updaterEnvironment(runs);
    env.insert(QStringLiteral("ZU_TEST_BUILDS"), builds);
    env.insert(QStringLiteral("ZU_TEST_BUILDER"), QStringLiteral("demo"));
    QProcessEnvironment demoEnv = env;
    demoEnv.remove(QStringLiteral("ZU_SUITE"));
    QProcessEnvironment firstEnv = demoFirst ? demoEnv : env;
    firstEnv.insert(QStringLiteral("ZU_TEST_HOLD_AT"), demoFirst ? QStringLiteral("build") : QStringLiteral("updater"));
    firstEnv.insert(QStringLiteral("ZU_TEST_HOLD"), hold);
    const QStringList demoArguments{QDir(tree).filePath(QStringLiteral("scripts/run-updater.sh")), QStringLiteral("demo"), demo};
    const QStringList runArguments{QDir(tree).filePath(QStringLiteral("scripts/run-updater.sh")), QStringLiteral("run"), bin};

    QProcess first;
    first.setProgram(QStringLiteral("bash"));
    first.setArguments(demoFirst ? demoArguments : runArguments);
    first.setProcessEnvironment(firstEnv);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start();
    QVERIFY(first.waitForStarted(10000));
    const ProcessEnder ender{first};
    const HoldRelease release{hold};
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(hold + QStringLiteral(".in")) || first.state() == QProcess::NotRunning,
                             ProcessLimitMs);
    QVERIFY2(QFile::exists(hold + QStringLiteral(".in")),
             qPrintable(QStringLiteral("the first run ended first: ") + QString::fromUtf8(first.readAll())));
    const QStringList before = listing(bin);

    ProgramRun second;
    QVERIFY2(runProgram(QStringLiteral("bash"), demoFirst ? runArguments : demoArguments, QStringLiteral("/"),
                        demoFirst ? env : demoEnv, second),
             qPrintable(second.failure));
    QVERIFY2(second.exitCode == 1, qPrintable(QStringLiteral("the second run's exit code %1: ").arg(second.exitCode) + second.output));
    const QString said = QStringLiteral("another instance is running in ") + bin;
    QVERIFY2(second.output.contains(said) && second.output.contains(QLatin1String("nothing was changed or run")),
             qPrintable(QStringLiteral("the second run does not say \"%1\": %2").arg(said, second.output)));
    QCOMPARE(listing(bin), before);
    QVERIFY2(!QFile::exists(runs) || demoFirst == false,
             qPrintable(QStringLiteral("an updater ran: ") + QString::fromUtf8(readFile(runs))));

    QVERIFY(writeFile(hold + QStringLiteral(".go"), QByteArray()));
    QVERIFY(first.waitForFinished(ProcessLimitMs));
    const QString firstOutput = QString::fromUtf8(first.readAll());
    QVERIFY2(first.exitStatus() == QProcess::NormalExit && first.exitCode() == 0,
             qPrintable(QStringLiteral("the first run's exit code %1: ").arg(first.exitCode()) + firstOutput));
    // One updater ran, the first run's; only a demo that goes on builds.
    QCOMPARE(readFile(runs), QByteArray("ran in ") + bin.toUtf8() + '\n');
    QCOMPARE(readFile(builds), demoFirst ? QByteArray("demo\n") : QByteArray());
}

void TestScripts::makeCertsClearsWhatAKilledRunLeft_data()
{
    QTest::addColumn<bool>("replace");

    QTest::newRow("the next run replaces the set") << true;
    QTest::newRow("the next run is refused") << false;
}

// A run killed outright while it replaced the set leaves its staged new set, the old set and the
// folder it made its keys in beside the folder (earlier versions named the first two without the
// process). The next run names them and clears the keys at once: one that replaces the set clears
// the rest once the new set is in, one that is refused leaves the rest (and everything else) as
// they are, and calls the whole set in the folder a set. The process named in a folder's name
// plays no part: here it is one that lives, as when its id has been given to another process (a
// run that lives holds the folder's lock). The side folders of folders named like a side folder of
// this one ("certs.old", "certs.work") are theirs: neither named nor touched.
void TestScripts::makeCertsClearsWhatAKilledRunLeft()
{
    QFETCH(bool, replace);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString folder = row.filePath(QStringLiteral("certs"));
    QVERIFY2(makeReferenceSet(), qPrintable(m_referenceSetFailure));
    QVERIFY(copySet(m_referenceSet, folder, setFiles()));
    QProcess alive;
    alive.start(QStandardPaths::findExecutable(QStringLiteral("sleep")), {QStringLiteral("60")});
    QVERIFY(alive.waitForStarted(10000));
    const ProcessEnder ender{alive};
    const QString pid = QString::number(alive.processId());
    // What the killed run left: the new files not yet moved in, the old set whole.
    const QString staged = row.filePath(QStringLiteral(".certs.new.Ab12Cd"));
    const QString aside = row.filePath(QStringLiteral(".certs.old.Ef34Gh"));
    QVERIFY(copySet(m_referenceSet, staged, setFiles().mid(5)));
    QVERIFY(copySet(m_referenceSet, aside, setFiles()));
    const QString stagedToo = row.filePath(QStringLiteral(".certs.new.%1.Ij56Kl").arg(pid));
    QVERIFY(copySet(m_referenceSet, stagedToo, {QStringLiteral("cacert.pem")}));
    // The folder in which it made its keys, with its authority's key.
    const QString work = row.filePath(QStringLiteral(".certs.work.%1.Mn78Op").arg(pid));
    QVERIFY(writeFile(QDir(work).filePath(QStringLiteral("ca.key")), "the authority's key\n"));
    // What runs for certs.old and certs.work left beside them: the set certs.old had, its keys.
    QStringList others;
    for (const QString &other : {QStringLiteral(".certs.old.old.%1.Uv12Wx"), QStringLiteral(".certs.old.work.%1.Qr90St"),
                                 QStringLiteral(".certs.work.new.%1.Yz34Ab"), QStringLiteral(".certs.work.work.%1.Cd56Ef")}) {
        others << other.arg(pid);
        QVERIFY(copySet(m_referenceSet, row.filePath(others.last()), setFiles()));
    }
    QList<QStringList> othersBefore;
    for (const QString &other : qAsConst(others))
        othersBefore << listing(row.filePath(other));
    const QStringList before = listing(folder);

    QStringList arguments;
    if (replace)
        arguments << QStringLiteral("--replace");
    arguments << folder;
    ProgramRun run;
    QVERIFY2(runScript(QStringLiteral("make-certs.sh"), arguments, row.path(), scriptEnvironment(), run),
             qPrintable(run.failure));
    for (const QString &left : {staged, aside, stagedToo, work}) {
        QVERIFY2(run.output.contains(left),
                 qPrintable(QStringLiteral("the output does not name %1: %2").arg(left, run.output)));
    }
    for (int i = 0; i < others.size(); ++i) {
        QVERIFY2(!run.output.contains(others.at(i)),
                 qPrintable(QStringLiteral("the output names %1: %2").arg(others.at(i), run.output)));
        QCOMPARE(listing(row.filePath(others.at(i))), othersBefore.at(i));
    }
    // A key of an authority is cleared whatever else the run does.
    QVERIFY(!QFileInfo::exists(work));
    if (!replace) {
        QVERIFY2(run.output.contains(folder + QStringLiteral(" already holds a set")), qPrintable(run.output));
        QVERIFY2(run.exitCode != 0, qPrintable(run.output));
        QCOMPARE(listing(folder), before);
        QVERIFY(QFileInfo::exists(staged) && QFileInfo::exists(aside) && QFileInfo::exists(stagedToo));
        return;
    }
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QStringList faults = wholeSetFaults(folder);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    QStringList left = others;
    left << QStringLiteral("certs");
    left.sort();
    QCOMPARE(QDir(row.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), left);
}

void TestScripts::makeCertsOneRunAtATime_data()
{
    QTest::addColumn<QString>("firstName"); // the first run's folder; the second's is "certs"

    QTest::newRow("two runs for one folder") << QStringLiteral("certs");
    QTest::newRow("a run for a folder named like one's side folder") << QStringLiteral("certs.work");
}

// A second run starts while the first makes its keys (an openssl first in PATH holds the first).
// For the same folder, the second says that it waits for the first one, and does; then it finds
// the first one's set and is refused. For a folder of its own, whose side folders' names begin as
// the first one's do, it makes its set meanwhile and leaves the first one's alone. Each set is
// whole, and nothing is left beside the folders.
void TestScripts::makeCertsOneRunAtATime()
{
    QFETCH(QString, firstName);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    QProcessEnvironment env = scriptEnvironment();
    QVERIFY(holdingTool(row.path(), QStringLiteral("openssl"), "keys", &env));
    const QString hold = row.filePath(QStringLiteral("hold"));
    const QString folders = row.filePath(QStringLiteral("folders"));
    QVERIFY(QDir().mkpath(folders));
    const QString firstFolder = QDir(folders).filePath(firstName);
    const QString secondFolder = QDir(folders).filePath(QStringLiteral("certs"));

    QProcessEnvironment firstEnv = env;
    firstEnv.insert(QStringLiteral("ZU_TEST_HOLD_AT"), QStringLiteral("keys"));
    firstEnv.insert(QStringLiteral("ZU_TEST_HOLD"), hold);
    QProcess runs[2];
    for (int k = 0; k < 2; ++k) {
        runs[k].setProgram(QStringLiteral("bash"));
        runs[k].setArguments({sourcePath(QStringLiteral("scripts/make-certs.sh")), k == 0 ? firstFolder : secondFolder});
        runs[k].setProcessEnvironment(k == 0 ? firstEnv : env);
        runs[k].setProcessChannelMode(QProcess::MergedChannels);
    }
    runs[0].start();
    QVERIFY(runs[0].waitForStarted(10000));
    const ProcessEnder firstEnder{runs[0]};
    const HoldRelease release{hold};
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(hold + QStringLiteral(".in")) || runs[0].state() == QProcess::NotRunning,
                             ProcessLimitMs);
    QVERIFY2(QFile::exists(hold + QStringLiteral(".in")),
             qPrintable(QStringLiteral("the first run made no key: ") + QString::fromUtf8(runs[0].readAll())));
    runs[1].start();
    QVERIFY(runs[1].waitForStarted(10000));
    const ProcessEnder secondEnder{runs[1]};
    QString outputs[2];
    const QString waits = QStringLiteral("another run is making or replacing the set in ");
    QTRY_VERIFY_WITH_TIMEOUT((outputs[1] += QString::fromUtf8(runs[1].readAll())).contains(waits)
                                 || runs[1].state() == QProcess::NotRunning,
                             ProcessLimitMs);
    outputs[1] += QString::fromUtf8(runs[1].readAll());
    const bool sameFolder = firstFolder == secondFolder;
    if (sameFolder) {
        QVERIFY2(outputs[1].contains(waits + secondFolder + QStringLiteral(": waiting for it to end")),
                 qPrintable(QStringLiteral("the second run did not wait (exit code %1): ").arg(runs[1].exitCode())
                            + outputs[1]));
    } else {
        QVERIFY2(runs[1].state() == QProcess::NotRunning && !outputs[1].contains(waits),
                 qPrintable(QStringLiteral("the second run waited: ") + outputs[1]));
    }

    QVERIFY(writeFile(hold + QStringLiteral(".go"), QByteArray()));
    for (int k = 0; k < 2; ++k) {
        QVERIFY(runs[k].state() == QProcess::NotRunning || runs[k].waitForFinished(ProcessLimitMs));
        outputs[k] += QString::fromUtf8(runs[k].readAll());
    }
    QVERIFY2(runs[0].exitStatus() == QProcess::NormalExit && runs[0].exitCode() == 0,
             qPrintable(QStringLiteral("the first run, exit code %1: ").arg(runs[0].exitCode()) + outputs[0]));
    QStringList faults = wholeSetFaults(firstFolder);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    if (sameFolder) {
        QVERIFY2(runs[1].exitCode() == 1 && outputs[1].contains(secondFolder + QStringLiteral(" already holds a set")),
                 qPrintable(QStringLiteral("the second run, exit code %1: ").arg(runs[1].exitCode()) + outputs[1]));
    } else {
        QVERIFY2(runs[1].exitCode() == 0,
                 qPrintable(QStringLiteral("the second run, exit code %1: ").arg(runs[1].exitCode()) + outputs[1]));
        faults = wholeSetFaults(secondFolder);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    }
    QStringList expected{firstName, QStringLiteral("certs")};
    expected.removeDuplicates();
    expected.sort();
    QCOMPARE(QDir(folders).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), expected);
}

// The README's package list for a build without the scripts is scripts/install-deps.sh's, in the
// same order.
void TestScripts::readmePackagesAreInstallDepsPackages()
{
    const QStringList readme =
        words(linesBetween(readFile(sourcePath(QStringLiteral("README.md"))),
                           QStringLiteral("apt-get install --no-install-recommends"), QStringLiteral("```")));
    const QStringList script = words(linesBetween(readFile(sourcePath(QStringLiteral("scripts/install-deps.sh"))),
                                                  QStringLiteral("PKGS=("), QStringLiteral(")")));
    QVERIFY2(!script.isEmpty(), "no package list found in scripts/install-deps.sh");
    QVERIFY2(readme == script, qPrintable(listDifference(readme, script)));
}

QTEST_GUILESS_MAIN(TestScripts)
#include "tst_scripts.moc"
