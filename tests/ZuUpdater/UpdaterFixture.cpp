/*
 * Sets up one updater scenario in a temporary folder and reads back what the updater left there.
 * Release descriptions become files and XML configs in an install folder and a publish folder,
 * which nginx or an Ice server serves, or which is used directly as a disk path. PrepareProcess
 * has to succeed before the first fixture is built, because the constructor takes its certificates
 * from the folder set there. A failed setup step is kept in m_error and ends the constructor
 * early. The usual order is Install and Publish, then a run, then the readers of marks, logs and
 * installed files.
 */
#include "UpdaterFixture.h"

#include "DeployerTestSupport.h"
#include "DiskFileDevice.h"
#include "IFileSever.h"
#include "TransferTestSupport.h"
#include "ZuAdvantageFile.h"
#include "ZuCommandOpen.h"
#include "ZuCommandRemove.h"
#include "ZuCommandTextCommand.h"
#include "ZuCouldUpdate.h"
#include "ZuDiskFileTransfer.h"
#include "ZuFieldsObject.h"
#include "ZuForceUpdate.h"
#include "ZuHttpFileTransfer.h"
#include "ZuIceFileTransfer.h"
#include "ZuLocalXmlConfig.h"
#include "ZuNormalFile.h"
#include "ZuStartupActive.h"
#include "ZuTestCerts.h"
#include "ZuTestProcess.h"
#include "ZuTestSupport.h"
#include "ZuWaitUpdate.h"
#include "ZuWebXmlConfig.h"
#include "ZuZipFile.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <sys/types.h>

using namespace zudeployer;

namespace updatertest {

namespace {

// Used both as the project name in the configs and as the folder under the publish folder in
// PublishedPath; the two have to agree.
const QString Project = QStringLiteral("p");

// One value for the whole process. It stays empty until PrepareProcess sets it, and the
// constructor takes an empty value as not prepared.
QString &CertsFolder()
{
    static QString folder;
    return folder;
}

// A command whose key follows from its text, so a publication written again keeps its keys.
ZuICommand *MakeCommand(const ReleaseCommand &described)
{
    ZuICommand *command = nullptr;
    if (described.kind == CommandText)
        command = new ZuCommandTextCommand(described.text, described.once);
    else if (described.kind == CommandRemove)
        command = new ZuCommandRemove(described.text);
    else
        command = new ZuCommandOpen(described.text);
    // The key is set by a round trip: the command's fields are written to an XML element, the key
    // attribute is replaced there, and the fields are read back from it.
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("cmd"));
    command->ToFieldsObject()->ToXml(element);
    // A version 5 UUID is a hash of this namespace and the text, so a changed namespace changes
    // every key. The kind of the command does not enter into it: two commands with the same text
    // get the same key.
    const QUuid keys(QStringLiteral("{6f1f3a9e-6c1b-4e4f-9b1e-2d0c1f6a7b01}"));
    const QUuid key = QUuid::createUuidV5(keys, described.text);
    element.setAttribute(QStringLiteral("key"), key.toString());
    command->ToFieldsObject()->FromXml(element);
    return command;
}

// An override of the MD5 wins over withMd5; with neither, the sum stays empty. For a zip the sum
// is taken over the packed bytes, and Publish packs the children again on its own, so the two
// agree only as long as ZipOf gives the same bytes for the same children.
ZuIFile *MakeFile(const ReleaseFile &described)
{
    const QByteArray content = described.kind == FileZip ? ZipOf(described.children) : described.content;
    const QString md5 = !described.md5Override.isEmpty() ? described.md5Override
                        : described.withMd5                ? Md5Of(content)
                                                           : QString();
    ZuIFile *file = nullptr;
    if (described.kind == FileZip) {
        auto *zip = new ZuZipFile(described.name);
        // Each child goes through the same steps and carries its own version and sum, besides
        // those of the zip.
        for (const ReleaseFile &child : described.children)
            zip->AddChildFile(MakeFile(child));
        file = zip;
    } else if (described.kind == FileAdvantage) {
        file = new ZuAdvantageFile(described.name, QString(), described.order);
    } else {
        file = new ZuNormalFile(described.name, QString());
    }
    file->SetVersion(described.version);
    file->SetFileMD5Str(md5);
    return file;
}

// The files as they lie installed: a zip as its children.
void InstallFiles(const QList<ReleaseFile> &files, const QString &folder)
{
    // The zip itself is not written and its name makes no subfolder: its children land directly in
    // the folder, at any depth of nesting.
    for (const ReleaseFile &file : files) {
        if (file.kind == FileZip)
            InstallFiles(file.children, folder);
        else
            deployertest::WriteFile(folder + QLatin1Char('/') + file.name, file.content);
    }
}

} // namespace

// Text that matches none of the three names, the empty text included, gives Http.
Transport TransportFromText(const QString &text)
{
    if (text == QLatin1String("ice"))
        return Transport::Ice;
    if (text == QLatin1String("disk"))
        return Transport::Disk;
    if (text == QLatin1String("https"))
        return Transport::Https;
    return Transport::Http;
}

ReleaseFile File(const QString &name, const QByteArray &content, long version)
{
    ReleaseFile file;
    file.name = name;
    file.content = content;
    file.version = version;
    return file;
}

// The starting point of an update: version 1 with the program and an old a.txt, followed by the
// files of the caller.
Release InstalledRelease(const QList<ReleaseFile> &more)
{
    Release release;
    release.version = 1;
    release.showAdvantage = false;
    release.files = QList<ReleaseFile>{File("app", ServedProgram("1"), 1), File("a.txt", "old a", 1)} + more;
    return release;
}

// The program has the same content and version as in InstalledRelease, so between the two releases
// only the caller's files differ. a.txt is listed here only if the caller passes it.
Release PublishedRelease(const QList<ReleaseFile> &files)
{
    Release release;
    release.version = 2;
    release.showAdvantage = false;
    release.files = QList<ReleaseFile>{File("app", ServedProgram("1"), 1)} + files;
    return release;
}

// The marker is appended after the end of the executable, where the ELF loader ignores it. The
// program still runs, while its bytes and its MD5 differ from version to version.
QByteArray ServedProgram(const QString &version)
{
    return deployertest::ReadFile(QStringLiteral(ZU_SERVED_PROGRAM)) + "\nZU-SERVED-VERSION:" + version.toUtf8() + "\n";
}

// marks.txt is a relative path and Marks reads it from the install folder, so the command has to
// run with that folder as its working directory. The word stands unquoted inside a shell line and
// should be one plain word.
QString MarkCommand(const QString &word)
{
    return QStringLiteral("sh -c \"echo %1 >> marks.txt\"").arg(word);
}

// Takes the name and the content of each child; children of a child are not looked at.
QByteArray ZipOf(const QList<ReleaseFile> &children)
{
    QList<QPair<QString, QByteArray>> entries;
    for (const ReleaseFile &child : children)
        entries.append({child.name, child.content});
    return deployertest::MakeZip(entries);
}

QString Md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

UpdaterFixture::UpdaterFixture(Transport transport, const QString &serverDirectives, const ServedBy &servedBy)
    : m_transport(transport)
    , m_servedBy(servedBy)
{
    // For looking at a case afterwards: its folders stay (their path is printed).
    if (qEnvironmentVariableIsSet("ZU_UPDATER_TEST_KEEP")) {
        m_root.setAutoRemove(false);
        qInfo("fixture folder: %s", qPrintable(m_root.path()));
    }
    // Without PrepareProcess there are no certificates to copy or to serve TLS with, so the setup
    // stops before it creates anything in the folder.
    if (!m_root.isValid() || CertsFolder().isEmpty()) {
        Fail(QStringLiteral("no temporary folder or no certificates (PrepareProcess)"));
        return;
    }
    QDir().mkpath(InstallFolder());
    QDir().mkpath(PublishFolder());
    QDir().mkpath(m_root.filePath(QStringLiteral("runtime")));
    // Environment hands this folder over as XDG_RUNTIME_DIR, which has to be accessible to its
    // owner alone (mode 0700).
    QFile::setPermissions(m_root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // QFile::copy takes the permissions along, so the copy stays executable. Start runs this copy
    // unless it is given another program.
    if (!QFile::copy(QStringLiteral(ZU_UPDATER_PROGRAM), InstallPath(QStringLiteral("ZuUpdater")))) {
        Fail(QStringLiteral("cannot copy the updater"));
        return;
    }
    QDir().mkpath(InstallPath(QStringLiteral("certs")));
    for (const QFileInfo &cert : QDir(CertsFolder()).entryInfoList(QDir::Files))
        QFile::copy(cert.filePath(), InstallPath(QStringLiteral("certs/") + cert.fileName()));
    // Plain http must be allowed explicitly; the tests of other matters use it as it is quick to
    // look at.
    WriteIni(transport == Transport::Http ? "[Security]\nallowPlainHttp=true\n" : QByteArray());

    // nginx tests for the flag file on each request, so SetSlow takes effect while the server
    // runs, without a reload.
    if (transport == Transport::Http || transport == Transport::Https) {
        // Written in small pieces, so that the rate holds within each ranged request too.
        const QString directives = QStringLiteral("sendfile off;\noutput_buffers 1 16k;\n"
                                                  "if (-f %1) { set $limit_rate 200k; }\n")
                                       .arg(m_root.filePath(QStringLiteral("slow")))
                                   + serverDirectives;
        QString error;
        // Over TLS on a second port of the same server; the plain one stays for the fixture's marks.
        bool started = false;
        // A port that was free when asked for can be taken before nginx binds it. Each attempt
        // therefore picks a new TLS port, and m_httpsPort ends up as the port of the attempt that
        // worked, which WriteConfig puts into the address.
        for (int attempt = 0; attempt < 5 && !started; ++attempt) {
            QString tls;
            if (transport == Transport::Https) {
                m_httpsPort = zutest::FreePort();
                // The pair names both files: a pair "x" means x_pub.pem and x_priv.pem in the
                // certificate folder.
                tls = QStringLiteral("listen %1:%2 ssl;\nssl_certificate %3/%4_pub.pem;\n"
                                     "ssl_certificate_key %3/%4_priv.pem;\n")
                          .arg(m_servedBy.host)
                          .arg(m_httpsPort)
                          .arg(CertsFolder(), m_servedBy.pair);
            }
            started = m_nginx.Start(PublishFolder(), tls + directives, &error);
        }
        if (!started) {
            Fail(QStringLiteral("nginx: ") + error);
            return;
        }
    } else if (transport == Transport::Ice) {
        zuft::FileServerAddress address;
        // The factory captures this fixture to find the publish folder, so the server must not
        // outlive the fixture.
        m_iceServer = fttest::StartIceServer([this] { return new zuft::DiskFileDevice(PublishFolder()); }, &address, 4,
                                             m_servedBy.pair, m_servedBy.host);
        if (!m_iceServer) {
            Fail(QStringLiteral("the Ice file server did not start"));
            return;
        }
        // Both start out equal, but WriteConfig writes m_iceAddress, so that one decides which
        // address the configs name.
        m_iceServerAddress = address;
        m_iceAddress = address;
    }
}

// Started programs live on after the updater ends. Their ids are read from the install folder, so
// this has to happen here, before the members are destroyed and the temporary folder goes with
// them.
UpdaterFixture::~UpdaterFixture()
{
    KillServedPrograms();
}

bool UpdaterFixture::PrepareProcess(QString *error)
{
    // Static, so the certificates stay in place for all fixtures until the process ends.
    static QTemporaryDir folder;
    if (!folder.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    QString old;
    if (!fttest::EnterIceFolder(folder.path(), &old, error))
        return false;
    CertsFolder() = folder.filePath(QStringLiteral("certs"));
    return true;
}

// Replaces the whole file. A later call without the allowPlainHttp lines drops the permission the
// constructor wrote for Http. The text follows the FileServer section, so keys without a section
// header of their own fall into that section.
void UpdaterFixture::WriteIni(const QByteArray &text)
{
    const QString host = m_transport == Transport::Disk ? PublishFolder() : QStringLiteral("127.0.0.1");
    deployertest::WriteFile(InstallPath(QStringLiteral("ZuUpdater.ini")), "[FileServer]\nhost=" + host.toUtf8() + "\n" + text);
}

void UpdaterFixture::Install(const Release &release)
{
    InstallFiles(release.files, InstallFolder());
    for (const ReleaseFile &file : release.files) {
        // Files that start with the ELF magic get their execute bits here; this covers the
        // release's own entries, not the children of a zip. The literal is split because E is a
        // hex digit and would otherwise be read as part of the escape.
        if (file.content.startsWith("\x7f" "ELF"))
            QFile::setPermissions(InstallPath(file.name), QFile::permissions(InstallPath(file.name))
                                                              | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                              | QFileDevice::ExeOther);
    }
    WriteConfig(release, InstallPath(QStringLiteral("config.xml")), ConfigLocal);
}

void UpdaterFixture::Publish(const Release &release)
{
    // The files go first and the config that names them last, so whoever reads the new config
    // finds its files already there. Files of an earlier publication are not removed.
    for (const ReleaseFile &file : release.files)
        deployertest::WriteFile(PublishedPath(file.name), file.kind == FileZip ? ZipOf(file.children) : file.content);
    WriteConfig(release, PublishedPath(QStringLiteral("web_config.xml")), ConfigWeb);
}

// On disk the files lie flat under their own names. For the other transports a.txt becomes
// p/a.txt.xml, and the config likewise p/web_config.xml.xml.
QString UpdaterFixture::PublishedPath(const QString &name) const
{
    if (m_transport == Transport::Disk)
        return PublishFolder() + QLatin1Char('/') + name;
    return PublishFolder() + QLatin1Char('/') + Project + QLatin1Char('/') + name + QStringLiteral(".xml");
}

// Only the nginx directives look at this flag, so it has no effect with Disk or Ice. The rate is
// chosen when a request is handled, so the change applies to later requests.
void UpdaterFixture::SetSlow(bool slow)
{
    const QString flag = m_root.filePath(QStringLiteral("slow"));
    if (slow)
        deployertest::WriteFile(flag, "1");
    else
        QFile::remove(flag);
}

// XML allows a comment after the root element, so the config means the same and only its size
// grows: by 11 bytes more than asked for, 111 for 100. Call it after Publish, which writes the
// config anew.
void UpdaterFixture::LengthenPublication(int bytes)
{
    QFile web(PublishedPath(QStringLiteral("web_config.xml")));
    if (web.open(QIODevice::Append))
        web.write("\n<!-- " + QByteArray(bytes, 'x') + " -->\n");
}

void UpdaterFixture::WriteConfig(const Release &release, const QString &path, ConfigKind kind) const
{
    std::unique_ptr<ZuAXmlConfig> config;
    if (kind == ConfigWeb)
        config.reset(new ZuWebXmlConfig);
    else
        config.reset(new ZuLocalXmlConfig);
    // The version is reached step by step, with two calls for version 2 and none for version 0.
    for (long v = 0; v < release.version; ++v)
        config->updateConfigVersion();
    config->SetProjectName(Project);
    config->SetWebConfigKind(ConfigWeb);
    config->PauseUpdate(release.pause);
    config->ShowAdvantage(release.showAdvantage);
    ZuIStartup *startup = config->SetStartup(new ZuStartupActive);
    // The command opens the program that InstalledRelease and PublishedRelease both carry under
    // this name.
    startup->InsertCommand(new ZuCommandOpen(QStringLiteral("app")));
    if (release.mode == UpdateForce)
        config->SetUpdateKind(new ZuForceUpdate);
    else if (release.mode == UpdateCould)
        config->SetUpdateKind(new ZuCouldUpdate);
    else
        config->SetUpdateKind(new ZuWaitUpdate);

    // The server has to be running by now, since its address with the port goes into the config.
    // That holds for the installed config as well as for the published one.
    if (m_transport == Transport::Http || m_transport == Transport::Https) {
        auto *http = new ZuHttpFileTransfer;
        const QString url = m_transport == Transport::Http ? m_nginx.BaseUrl()
                                                           : QStringLiteral("https://%1:%2").arg(m_servedBy.host).arg(m_httpsPort);
        http->SetServerAddress(deployertest::FixedServerAddress(url));
        config->SetTransfer(http);
    } else if (m_transport == Transport::Ice) {
        auto *ice = new ZuIceFileTransfer;
        ice->SetServerAddress(deployertest::FixedServerAddress(m_iceAddress));
        config->SetTransfer(ice);
    } else {
        config->SetTransfer(new ZuDiskFileTransfer);
    }
    for (const ReleaseCommand &command : release.before)
        config->InsertBeforeCommand(MakeCommand(command));
    for (const ReleaseCommand &command : release.after)
        config->InsertAfterCommand(MakeCommand(command));
    for (const ReleaseFile &file : release.files)
        config->InsertFile(MakeFile(file));
    // The constructor creates the publish folder but not the project folder below it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    config->StoreToFile(path);
}

// The order sets the precedence: the inherited environment, then the defaults and removals, then
// extra, then m_unset. A test can override a default through extra, but a name in m_unset is gone
// even if extra sets it.
QProcessEnvironment UpdaterFixture::Environment(const QProcessEnvironment &extra) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ZU_UPDATER_AUTO_ANSWER"), QStringLiteral("first"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("runtime")));
    environment.remove(QStringLiteral("ZU_LOG_DIR"));
    // Removed before extra is applied, so a preload that StartStoppingAt asks for survives.
    environment.remove(QStringLiteral("LD_PRELOAD"));
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    for (const QString &name : m_unset)
        environment.remove(name);
    return environment;
}

// The process is returned even if it did not start, so a caller that needs it running has to check
// its state.
std::unique_ptr<QProcess> UpdaterFixture::Start(const QProcessEnvironment &extra, const QString &program,
                                                const QString &workingFolder) const
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program.isEmpty() ? InstallPath(QStringLiteral("ZuUpdater")) : program);
    process->setWorkingDirectory(workingFolder.isEmpty() ? InstallFolder() : workingFolder);
    process->setProcessEnvironment(Environment(extra));
    // Not the test's own output: the served programs inherit it and live on.
    const QString output = m_root.filePath(QStringLiteral("run-%1.out").arg(++m_runs));
    process->setStandardOutputFile(output);
    process->setStandardErrorFile(output);
    process->start();
    process->waitForStarted(10000);
    return process;
}

// Returns once the process has started, not once it has stopped; WaitStopped waits for that.
std::unique_ptr<QProcess> UpdaterFixture::StartStoppingAt(const QString &path, int count,
                                                          const QProcessEnvironment &extra) const
{
    QProcessEnvironment environment = extra;
    zutest::Preload(environment, QStringLiteral(ZU_STOP_SHIM));
    environment.insert(QStringLiteral("ZU_STOP_AT"), path);
    environment.insert(QStringLiteral("ZU_STOP_AT_COUNT"), QString::number(count));
    return Start(environment);
}

// Gives the exit code of a normal end, and -1 for a crash, a timeout or a program that did not
// start. After a timeout the updater is killed first, so that it does not go on changing the
// install folder.
int UpdaterFixture::Run(const QProcessEnvironment &extra, int timeoutMs) const
{
    const std::unique_ptr<QProcess> process = Start(extra);
    if (!process->waitForFinished(timeoutMs)) {
        Kill(*process);
        return -1;
    }
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

// The state letter stands two places after the parenthesis that closes the program name: in "812
// (ZuUpdater) T 1" the parenthesis is at 14 and the T at 16. The last parenthesis is searched for
// because the name may contain some itself. T is a stop by signal, t a stop by a tracer.
bool UpdaterFixture::WaitStopped(const QProcess &process, int timeoutMs)
{
    const QString stat = QStringLiteral("/proc/%1/stat").arg(process.processId());
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QByteArray text = deployertest::ReadFile(stat);
        const int close = text.lastIndexOf(')');
        if (close > 0 && close + 2 < text.size() && (text.at(close + 2) == 'T' || text.at(close + 2) == 't'))
            return true;
        // No text means that the process is gone, so waiting longer is pointless.
        if (text.isEmpty())
            return false;
        QThread::msleep(5);
    }
    return false;
}

// SIGKILL also ends a process that is stopped, where SIGTERM would stay pending until it
// continued. The wait afterwards lets QProcess collect it.
void UpdaterFixture::Kill(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    zutest::SignalProcess(process.processId(), SIGKILL);
    process.waitForFinished(10000);
}

// A zombie has ended and only waits to be collected, so it counts as not alive; a stopped process
// counts as alive.
bool UpdaterFixture::IsAlive(qint64 pid)
{
    const QByteArray text = deployertest::ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const int close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z';
}

QStringList UpdaterFixture::Seen() const
{
    return QString::fromUtf8(deployertest::ReadFile(InstallPath(QStringLiteral("seen.txt")))).split('\n', Qt::SkipEmptyParts);
}

// The words of the commands from MarkCommand in the order they ran; a command that ran twice
// appears twice.
QStringList UpdaterFixture::Marks() const
{
    return QString::fromUtf8(deployertest::ReadFile(InstallPath(QStringLiteral("marks.txt")))).split('\n', Qt::SkipEmptyParts);
}

QString UpdaterFixture::Log() const
{
    QString text;
    QDirIterator logs(InstallPath(QStringLiteral("log")), {QStringLiteral("*.log")}, QDir::Files);
    QStringList files;
    while (logs.hasNext())
        files.append(logs.next());
    // QDirIterator promises no order, so the files are joined by name.
    files.sort();
    for (const QString &file : qAsConst(files))
        text += QString::fromUtf8(deployertest::ReadFile(file));
    return text;
}

// Belongs to the latest Start, and can still grow while that process or a program it started is
// running.
QString UpdaterFixture::LastOutput() const
{
    return QString::fromUtf8(deployertest::ReadFile(m_root.filePath(QStringLiteral("run-%1.out").arg(m_runs))));
}

QByteArray UpdaterFixture::Installed(const QString &name) const
{
    return deployertest::ReadFile(InstallPath(name));
}

// True only if all three are missing; one leftover is enough for false.
bool UpdaterFixture::RecordsGone() const
{
    return !QFileInfo::exists(InstallPath(QStringLiteral("download_config.xml")))
           && !QFileInfo::exists(InstallPath(QStringLiteral("replace_config.xml")))
           && !QFileInfo::exists(InstallPath(QStringLiteral("update_download_files")));
}

// The file holds one process id per line, so the programs of several runs are all ended.
void UpdaterFixture::KillServedPrograms()
{
    const QStringList pids =
        QString::fromUtf8(deployertest::ReadFile(InstallPath(QStringLiteral("served.pid")))).split('\n', Qt::SkipEmptyParts);
    for (const QString &pid : pids)
        zutest::SignalProcess(pid.toLongLong(), SIGKILL);
}

// Loading and storing again removes differences in formatting, so two configs can be compared byte
// by byte. The advantage setting is forced to false on both sides and so does not count. For an
// unreadable file the result names its path, which shows up in a failed comparison.
QByteArray UpdaterFixture::Canonical(const QString &path)
{
    ZuLocalXmlConfig config;
    if (!config.LoadFromFile(path))
        return QByteArray("unreadable: ") + path.toUtf8();
    config.ShowAdvantage(false);
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("c.xml"));
    config.StoreToFile(copy);
    return deployertest::ReadFile(copy);
}

// Keeps only the latest message; the constructor returns after each call, so there it is the first
// failure.
void UpdaterFixture::Fail(const QString &error)
{
    m_error = error;
}

} // namespace updatertest
