#pragma once

#include "FileServerAddress.h"
#include "ZuDeployerKinds.h"
#include "ZuTestNginx.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace zuft {
class IFileSever;
}

// What the updater's tests share: an install folder holding a copy of the built updater, its ini
// file, the IceSSL files, "config.xml" and the served program; a publication reached through one
// transport (nginx over HTTP, the suite's Ice file server, or a local copy), all on loopback; and
// runs of the updater there, watched from outside.
namespace updatertest {

enum class Transport {
    // nginx over plain http; the fixture's installation allows plain http ("allowPlainHttp").
    Http,
    // nginx over TLS.
    Https,
    Ice,
    Disk
};

// Who serves the publication over Https and Ice: the key pair its server shows ("certs/<pair>_pub.pem"
// of the test authority) and the loopback address it serves on, which the configurations name.
struct ServedBy
{
    QString pair = QStringLiteral("publisher");
    QString host = QStringLiteral("127.0.0.1");
};

// "http", "https", "ice" or "disk" (the test programs take theirs from ZU_UPDATER_TEST_TRANSPORT).
Transport TransportFromText(const QString &text);

// One file of a release. A zip's content is made from its children.
struct ReleaseFile
{
    QString name;
    QByteArray content;
    long version = 1;
    zudeployer::FileKind kind = zudeployer::FileNormal;
    long order = 0;
    bool withMd5 = true;
    QString md5Override; // written instead of the real md5 when not empty
    QList<ReleaseFile> children;
};

// A command of a release: a text command (text, and whether it runs only once) or, with another
// kind, a command on the file named by text.
struct ReleaseCommand
{
    QString text;
    bool once = false;
    zudeployer::CommandKind kind = zudeployer::CommandText;
};

// One version of the served program: its configuration and files.
struct Release
{
    long version = 1;
    zudeployer::UpdateKind mode = zudeployer::UpdateWait;
    bool pause = false;
    bool showAdvantage = true;
    QList<ReleaseFile> files;
    QList<ReleaseCommand> before;
    QList<ReleaseCommand> after;
};

// A plain file of a release.
ReleaseFile File(const QString &name, const QByteArray &content, long version);
// Version 1 installed, without highlights to show: the served program "app" of version 1, "a.txt"
// ("old a", version 1) and more.
Release InstalledRelease(const QList<ReleaseFile> &more = {});
// Version 2 published, without highlights to show: "app" as installed, and files.
Release PublishedRelease(const QList<ReleaseFile> &files);
// The served program of a version (an ELF file).
QByteArray ServedProgram(const QString &version);
// A text command that appends word to "marks.txt" of the install folder.
QString MarkCommand(const QString &word);
QByteArray ZipOf(const QList<ReleaseFile> &children);
QString Md5Of(const QByteArray &bytes);

class UpdaterFixture
{
public:
    explicit UpdaterFixture(Transport transport, const QString &serverDirectives = QString(),
                            const ServedBy &servedBy = ServedBy());
    ~UpdaterFixture();
    UpdaterFixture(const UpdaterFixture &) = delete;
    UpdaterFixture &operator=(const UpdaterFixture &) = delete;

    // Once per test program: the IceSSL files, and a working directory holding them (the Ice
    // file server reads them from there).
    static bool PrepareProcess(QString *error);

    bool IsReady() const { return m_error.isEmpty(); }
    QString Error() const { return m_error; }
    Transport GetTransport() const { return m_transport; }

    QString Root() const { return m_root.path(); }
    QString InstallFolder() const { return m_root.filePath(QStringLiteral("install")); }
    QString InstallPath(const QString &name) const { return InstallFolder() + QLatin1Char('/') + name; }
    zutest::ZuTestNginx &Nginx() { return m_nginx; }

    // The installed state of release: its files (a zip as its children) and config.xml.
    void Install(const Release &release);
    // Publishes release where the transport fetches it: web_config.xml and every file.
    void Publish(const Release &release);
    // Rewrites the installation's ZuUpdater.ini with the fixture's file-server line and then text.
    void WriteIni(const QByteArray &text);
    // The path of a published file's bytes ("web_config.xml" included).
    QString PublishedPath(const QString &name) const;
    // While the file "slow" exists beside the publication, nginx sends 200 KB/s.
    void SetSlow(bool slow);
    // Makes the published web_config.xml longer by a comment of that many bytes, so that its
    // download takes a while when slow.
    void LengthenPublication(int bytes);

    // The Ice file server's address, and the one the configurations name (the server's by default).
    zuft::FileServerAddress IceServerAddress() const { return m_iceServerAddress; }
    void SetPublishedIceAddress(const zuft::FileServerAddress &address) { m_iceAddress = address; }
    // The variables the updater's runs go without (QT_QUICK_BACKEND, ...).
    void SetUnsetInRuns(const QStringList &names) { m_unset = names; }

    // The environment of the updater's runs: offscreen, the automatic answer, a runtime folder of
    // the fixture's own, and extra (which wins), without the variables of SetUnsetInRuns.
    QProcessEnvironment Environment(const QProcessEnvironment &extra = QProcessEnvironment()) const;
    // Starts the updater (its output goes to a file beside the install folder) from workingFolder,
    // the install folder unless given.
    std::unique_ptr<QProcess> Start(const QProcessEnvironment &extra = QProcessEnvironment(),
                                    const QString &program = QString(), const QString &workingFolder = QString()) const;
    // Starts it stopping itself right after the count-th time a file is put at path.
    std::unique_ptr<QProcess> StartStoppingAt(const QString &path, int count = 1,
                                              const QProcessEnvironment &extra = QProcessEnvironment()) const;
    // Runs the updater to its end: its exit code, or -1 when it crashed or ran past timeoutMs.
    int Run(const QProcessEnvironment &extra = QProcessEnvironment(), int timeoutMs = 90000) const;

    static bool WaitStopped(const QProcess &process, int timeoutMs = 60000);
    static void Kill(QProcess &process);
    static bool IsAlive(qint64 pid);

    // The lines of seen.txt (one per start of the served program).
    QStringList Seen() const;
    QStringList Marks() const;
    // Everything the updater logged, all log files together.
    QString Log() const;
    // What the last run started printed on its standard output and error.
    QString LastOutput() const;
    QByteArray Installed(const QString &name) const;
    bool RecordsGone() const;
    // Ends every served program started so far (served.pid).
    void KillServedPrograms();

    // A configuration file read and written again with showAdvantage cleared, for comparing two
    // configurations by content (keys included).
    static QByteArray Canonical(const QString &path);

private:
    QString PublishFolder() const { return m_root.filePath(QStringLiteral("published")); }
    void WriteConfig(const Release &release, const QString &path, zudeployer::ConfigKind kind) const;
    void Fail(const QString &error);

    Transport m_transport;
    QTemporaryDir m_root;
    zutest::ZuTestNginx m_nginx;
    std::unique_ptr<zuft::IFileSever> m_iceServer;
    zuft::FileServerAddress m_iceServerAddress;
    zuft::FileServerAddress m_iceAddress;
    quint16 m_httpsPort = 0;
    ServedBy m_servedBy;
    QStringList m_unset;
    QString m_error;
    mutable int m_runs = 0;
};

} // namespace updatertest

Q_DECLARE_METATYPE(updatertest::ReleaseFile)
