// The scripts a user runs (scripts/make-certs.sh, scripts/run-updater.sh run) run with bash as a
// user would, on temporary folders, and the README's package list against
// scripts/install-deps.sh's.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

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

const QByteArray StandInUpdater =
    "#!/bin/sh\n"
    "echo \"ran in $(pwd)\" >> \"$ZU_TEST_RUNS\"\n"
    "if [ -n \"${ZU_TEST_LOGGED:-}\" ]; then\n"
    "  mkdir -p log\n"
    "  printf '%s [7f3a] UpdateThread.cpp:230 %s\\n' \"$(date '+%Y-%m-%d %H:%M:%S.000')\" \"$ZU_TEST_LOGGED\" \\\n"
    "    >> \"log/zulog_0_$(date +%Y%m%d).log\"\n"
    "fi\n"
    "exit \"${ZU_TEST_EXIT:-3}\"\n";

// Makes file executable by everyone, as an installed program is.
bool makeExecutable(const QString &file)
{
    return QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                           | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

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

    void runUpdaterChecksPublishedFolderFirst_data();
    void runUpdaterChecksPublishedFolderFirst();
    void runUpdaterSetsOnlyFileServerHost_data();
    void runUpdaterSetsOnlyFileServerHost();
    void runUpdaterKeepsInstallationsOwnUpdater_data();
    void runUpdaterKeepsInstallationsOwnUpdater();
    void runUpdaterEndsNonZeroWhenUpdateFailed_data();
    void runUpdaterEndsNonZeroWhenUpdateFailed();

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
    // The stand-in installed suite: its updater notes where it ran, writes the line
    // ZU_TEST_LOGGED (when set) into its folder's log as the real one writes its lines, and ends
    // with ZU_TEST_EXIT, 3 (as the real one does) when unset.
    const QString updater = m_work.filePath(QStringLiteral("suite/bin/ZuUpdater"));
    QVERIFY(writeFile(updater, StandInUpdater));
    QVERIFY(makeExecutable(updater));
    QVERIFY(QDir().mkpath(m_work.filePath(QStringLiteral("suite/lib"))));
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
    QTest::addColumn<int>("move");        // the move (mv) during which the script is interrupted
    QTest::addColumn<QString>("signal");  // what interrupts it
    QTest::addColumn<bool>("holdsSet");   // the folder holds a set, replaced with --replace

    QTest::newRow("TERM at the first move over a set") << 1 << QStringLiteral("TERM") << true;
    QTest::newRow("TERM halfway over a set") << 5 << QStringLiteral("TERM") << true;
    QTest::newRow("TERM at the last move over a set") << 10 << QStringLiteral("TERM") << true;
    QTest::newRow("INT halfway over a set") << 5 << QStringLiteral("INT") << true;
    QTest::newRow("HUP halfway over a set") << 5 << QStringLiteral("HUP") << true;
    QTest::newRow("TERM halfway into a folder without a set") << 5 << QStringLiteral("TERM") << false;
    QTest::newRow("KILL halfway over a set") << 5 << QStringLiteral("KILL") << true;
}

// Interrupted while the new set goes in (an mv first in PATH signals the script during one
// move), the folder holds its old set again, whole, and nothing is left beside it. Killed
// outright, when nothing can be put back, the old set lies whole in a folder beside it.
void TestScripts::makeCertsInterruptedKeepsOneWholeSet()
{
    QFETCH(int, move);
    QFETCH(QString, signal);
    QFETCH(bool, holdsSet);

    QTemporaryDir row;
    QVERIFY2(row.isValid(), qPrintable(row.errorString()));
    const QString folder = row.filePath(QStringLiteral("certs"));
    QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("readme.txt")), "kept\n"));
    if (holdsSet) {
        QVERIFY2(makeReferenceSet(), qPrintable(m_referenceSetFailure));
        QVERIFY(copySet(m_referenceSet, folder, setFiles()));
    }
    const QStringList before = listing(folder);
    const QString tools = row.filePath(QStringLiteral("tools"));
    const QString mv = QDir(tools).filePath(QStringLiteral("mv"));
    QVERIFY(writeFile(mv, "#!/bin/sh\n"
                          "n=$(( $(cat \"$ZU_TEST_MOVES\" 2>/dev/null || echo 0) + 1 ))\n"
                          "echo \"$n\" > \"$ZU_TEST_MOVES\"\n"
                          "if [ \"$n\" -eq \"$ZU_TEST_INTERRUPT_AT\" ]; then kill -\"$ZU_TEST_SIGNAL\" \"$PPID\"; exit 1; fi\n"
                          "exec /bin/mv \"$@\"\n"));
    QVERIFY(makeExecutable(mv));
    QProcessEnvironment env = scriptEnvironment();
    env.insert(QStringLiteral("PATH"), tools + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("ZU_TEST_MOVES"), row.filePath(QStringLiteral("moves")));
    env.insert(QStringLiteral("ZU_TEST_INTERRUPT_AT"), QString::number(move));
    env.insert(QStringLiteral("ZU_TEST_SIGNAL"), signal);

    ProgramRun run;
    const bool ended =
        runScript(QStringLiteral("make-certs.sh"), {QStringLiteral("--replace"), folder}, row.path(), env, run);
    // Ended by the signal, or with an exit code saying it failed.
    QVERIFY2(ended ? run.exitCode != 0 : run.failure.contains(QLatin1String(" crashed")),
             qPrintable(run.failure + QStringLiteral("exit code %1: ").arg(run.exitCode) + run.output));
    QVERIFY2(QFile::exists(row.filePath(QStringLiteral("moves"))),
             qPrintable(QStringLiteral("interrupted before any move: ") + run.output));

    const QStringList beside = QDir(row.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    if (signal != QLatin1String("KILL")) {
        QCOMPARE(listing(folder), before);
        QCOMPARE(beside, (QStringList{QStringLiteral("certs"), QStringLiteral("tools")}));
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
    const QString suiteUpdater = QDir(suite).filePath(QStringLiteral("bin/ZuUpdater"));
    QVERIFY(writeFile(suiteUpdater, StandInUpdater) && makeExecutable(suiteUpdater));
    QVERIFY(QDir().mkpath(QDir(suite).filePath(QStringLiteral("lib"))));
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

    // What the folder held, but for ZuUpdater itself, and the updater's log.
    const QStringList after = withoutEntry(listing(install), QStringLiteral("log"));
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
    QTest::addColumn<QString>("logged");   // what the stand-in logs; empty: nothing
    QTest::addColumn<int>("updaterExit");  // the stand-in's exit code
    QTest::addColumn<bool>("earlierSuccess"); // the log holds a successful run before this one
    QTest::addColumn<bool>("failed");

    QTest::newRow("updated") << QStringLiteral("更新完成！") << 3 << false << false;
    QTest::newRow("nothing newer") << QStringLiteral("配置版本一致，无需更新") << 3 << false << false;
    QTest::newRow("paused by the publisher")
        << QStringLiteral("发布端暂停了更新，等待新版本，取消此次更新") << 3 << false << false;
    QTest::newRow("declined by the user") << QStringLiteral("用户选择不更新！") << 3 << false << false;
    QTest::newRow("publication not read") << QStringLiteral("web配置下载失败！") << 3 << false << true;
    QTest::newRow("publication not fetched") << QStringLiteral("web配置文件下载失败，结束更新") << 3 << false << true;
    QTest::newRow("files not fetched") << QStringLiteral("更新文件下载失败！") << 3 << false << true;
    QTest::newRow("files not replaced") << QStringLiteral("更新文件替换失败！") << 3 << false << true;
    QTest::newRow("a second instance") << QStringLiteral("只运行一个实例，该进程退出") << 3 << false << true;
    QTest::newRow("nothing logged") << QString() << 3 << false << true;
    QTest::newRow("failed after an earlier run's update") << QStringLiteral("web配置下载失败！") << 3 << true << true;
    QTest::newRow("crashed after updating") << QStringLiteral("更新完成！") << 134 << false << true;
}

// run ends with 0 only when the updater ended as it does (3) and logged, in this run, that the
// road ended as it should; otherwise with 1 and a line saying the update failed.
void TestScripts::runUpdaterEndsNonZeroWhenUpdateFailed()
{
    QFETCH(QString, logged);
    QFETCH(int, updaterExit);
    QFETCH(bool, earlierSuccess);
    QFETCH(bool, failed);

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
    env.insert(QStringLiteral("ZU_TEST_EXIT"), QString::number(updaterExit));

    ProgramRun run;
    QVERIFY2(runScript(QStringLiteral("run-updater.sh"), {QStringLiteral("run"), install}, QStringLiteral("/"), env, run),
             qPrintable(run.failure));
    QVERIFY2(QFile::exists(runs), qPrintable(QStringLiteral("the updater did not run: ") + run.output));
    if (!failed) {
        QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit code %1: ").arg(run.exitCode) + run.output));
        return;
    }
    QVERIFY2(run.exitCode == 1, qPrintable(QStringLiteral("exit code %1: ").arg(run.exitCode) + run.output));
    QVERIFY2(run.output.contains(QLatin1String("the update failed")), qPrintable(run.output));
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
