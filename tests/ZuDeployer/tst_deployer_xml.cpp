/*
 * Checks how a configuration is written to XML and read back, and how the local and published
 * kinds use their files. A configuration is built in code by FillEveryKind or written as literal
 * XML, sent through a store or a load, and turned by Describe into one line of text that is
 * compared with another description or an expected string. The failure tests describe the
 * configuration before and after, so that a partly applied load shows up as a difference. The
 * later tests go through Initialize and Store with a FolderInitHelper, which supplies the folder,
 * answers the questions put to it and counts the calls.
 */
#include "DeployerTestSupport.h"
#include "ZuAdvantageFile.h"
#include "ZuCommandClose.h"
#include "ZuCommandOpen.h"
#include "ZuCommandRegister.h"
#include "ZuCommandRemove.h"
#include "ZuCommandTextCommand.h"
#include "ZuCommandUnRegister.h"
#include "ZuCouldUpdate.h"
#include "ZuDiskFileTransfer.h"
#include "ZuFtpFileTransfer.h"
#include "ZuHttpFileTransfer.h"
#include "ZuIceFileTransfer.h"
#include "ZuIStartup.h"
#include "ZuIUpdate.h"
#include "ZuLocalXmlConfig.h"
#include "ZuNormalFile.h"
#include "ZuStartupActive.h"
#include "ZuTestLogCapture.h"
#include "ZuWebXmlConfig.h"
#include "ZuZipFile.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

// The XML form of a configuration, and the local and published kinds that tie it to files.
using namespace zudeployer;
using deployertest::FolderInitHelper;
using deployertest::ReadFile;
using deployertest::FixedServerAddress;
using deployertest::WriteFile;

namespace {

// The three ports differ from one another, so a reader or writer that swapped two of them would
// change the description.
ZuIFileTransfer *IceTransfer(const QString &host)
{
    auto *ice = new ZuIceFileTransfer();
    ice->SetServerAddress(FixedServerAddress(zuft::FileServerAddress(host, 10000, 10002, 10001)));
    return ice;
}

// Takes the url and the upload transfer that is nested inside. The result is a raw pointer for the
// configuration, or an enclosing transfer, to take.
ZuHttpFileTransfer *HttpTransfer(const QString &url, ZuIFileTransfer *upload)
{
    auto *http = new ZuHttpFileTransfer();
    http->SetServerAddress(FixedServerAddress(url));
    http->setUploadTransfer(upload);
    return http;
}

// The numbers match the rows of roundTripIsByteIdentical_data. A number outside 0 to 4 gives the
// deepest nesting: HTTP whose upload is HTTP whose upload is Ice.
ZuIFileTransfer *Transfer(int variant)
{
    switch (variant) {
    case 0: return IceTransfer("files.example");
    case 1: return new ZuFtpFileTransfer();
    case 2: return HttpTransfer("https://files.example/up", IceTransfer("ice.example"));
    case 3: return HttpTransfer("http://files.example", new ZuDiskFileTransfer());
    case 4: return new ZuDiskFileTransfer();
    default: return HttpTransfer("http://a.example", HttpTransfer("http://b.example", IceTransfer("c.example")));
    }
}

// Sets the values on the object it was given and returns the same pointer, so that files can be
// built inside a call to InsertFile or AddChildFile.
ZuIFile *File(ZuIFile *file, long version, const QString &md5 = QString())
{
    file->SetVersion(version);
    file->SetFileMD5Str(md5);
    return file;
}

// A configuration holding an object of every kind: both start-up and all three update modes
// cannot be held at once, so it takes the active start-up mode and the ask update mode.
void FillEveryKind(ZuAConfig &config, int transferVariant)
{
    // Non-ASCII text and a space, to show that names survive the encoding.
    config.SetProjectName("项目 p");
    // This flag and the next are set against the values of a new configuration, so losing either
    // one shows in the description.
    config.PauseUpdate(true);
    config.ShowAdvantage(false);
    config.SetWebConfigKind(ConfigWeb);
    // SetStartup returns the start-up object, and the commands are added to it after it has been
    // handed over.
    ZuIStartup *startup = config.SetStartup(new ZuStartupActive());
    startup->InsertCommand(new ZuCommandOpen("bin/app"));
    // Quotes, an ampersand and angle brackets have to be escaped in an attribute and must come
    // back unchanged.
    startup->InsertCommand(new ZuCommandTextCommand("run \"a b\" & c<d>", true));
    config.SetUpdateKind(new ZuCouldUpdate());
    config.SetTransfer(Transfer(transferVariant));
    config.InsertBeforeCommand(new ZuCommandClose("bin/app"));
    config.InsertBeforeCommand(new ZuCommandOpen("readme.txt"));
    config.InsertBeforeCommand(new ZuCommandRemove("old/x.db"));
    config.InsertBeforeCommand(new ZuCommandRegister("a.dll"));
    config.InsertBeforeCommand(new ZuCommandUnRegister("b.dll"));
    config.InsertBeforeCommand(new ZuCommandTextCommand("sh -c true", false));
    config.InsertAfterCommand(new ZuCommandTextCommand("sh -c \"echo done\"", true));
    // The checksum mixes small and capital letters, so a change of case on the way would be
    // noticed.
    config.InsertFile(File(new ZuNormalFile("bin/app", QString()), 3, "0123456789abcdef0123456789ABCDEF"));
    // A zip within a zip makes the writer and the reader recurse. The negative version of c.txt
    // checks that the sign is kept.
    auto *inner = new ZuZipFile("inner.zip");
    inner->AddChildFile(File(new ZuNormalFile("b.txt", QString()), 1));
    inner->AddChildFile(File(new ZuNormalFile("c.txt", QString()), -2));
    auto *outer = new ZuZipFile("outer.zip");
    outer->AddChildFile(File(new ZuAdvantageFile("news/1.html", QString(), 2), 4));
    outer->AddChildFile(File(inner, 5));
    config.InsertFile(File(outer, 6));
    config.InsertFile(File(new ZuAdvantageFile("news/0.html", QString(), 1), 1));
}

QString DescribeTransfer(const ZuIFileTransfer *transfer)
{
    if (!transfer)
        return "-";
    QString text = QString::number(transfer->GetTransferKind());
    if (const auto *ice = dynamic_cast<const ZuIceFileTransfer *>(transfer)) {
        const zuft::FileServerAddress &a = ice->GetFileServerAddress();
        text += QStringLiteral("(%1 %2 %3 %4)").arg(a.host).arg(a.tcpPort).arg(a.udpPort).arg(a.sslPort);
    }
    if (const auto *http = dynamic_cast<const ZuHttpFileTransfer *>(transfer))
        text += "(" + http->getUrl() + " up " + DescribeTransfer(http->getUploadTranfer()) + ")";
    return text;
}

// Writes kind:file name for a command, or 5:text:once for a text command. Whatever is not a text
// command must derive from ZuACommandToFile, since the result of the cast is used without a check;
// a new kind without a file needs a branch of its own.
QString DescribeCommands(const QList<ZuICommand *> &commands)
{
    QStringList parts;
    for (const ZuICommand *command : commands) {
        if (const auto *text = dynamic_cast<const ZuCommandTextCommand *>(command))
            parts.append(QStringLiteral("5:%1:%2").arg(text->GetCommandText()).arg(text->IsExecuteOnce()));
        else
            parts.append(QStringLiteral("%1:%2").arg(command->GetCommandKind())
                             .arg(dynamic_cast<const ZuACommandToFile *>(command)->GetStoredFileName()));
    }
    return "[" + parts.join(",") + "]";
}

// Writes kind:name:version, then the checksum if there is one, the order index of an advantage
// file and the children of a zip in brackets. A zip o.zip with checksum ab that holds a plain file
// c gives [1:o.zip:0:ab[0:c:0]].
QString DescribeFiles(const QList<ZuIFile *> &files)
{
    QStringList parts;
    for (const ZuIFile *file : files) {
        QString part = QStringLiteral("%1:%2:%3").arg(file->GetFileKind()).arg(file->GetName()).arg(file->GetVersion());
        if (!file->GetFileMD5Str().isEmpty())
            part += ":" + file->GetFileMD5Str();
        if (const auto *advantage = dynamic_cast<const ZuAdvantageFile *>(file))
            part += QStringLiteral(":#%1").arg(advantage->GetOrderIndex());
        if (const auto *zip = dynamic_cast<const ZuZipFile *>(file))
            part += DescribeFiles(zip->GetChildFiles());
        parts.append(part);
    }
    return "[" + parts.join(",") + "]";
}

// Everything a configuration holds, in one line.
QString Describe(const ZuIConfig &config)
{
    // May be null, like the update mode and the transfer; each of them is then shown as a dash.
    // GetCommands cannot be called on a const start-up object, hence the cast below.
    const ZuIStartup *startup = config.GetStartup();
    // Each arg call fills the lowest-numbered marker still left, so the calls have to stay in the
    // order of the numbers.
    return QStringLiteral("v=%1 web=%2 pause=%3 adv=%4 project=%5; startup=%6; update=%7; transfer=%8; "
                          "before=%9; after=%10; files=%11")
        .arg(config.GetConfigVersion())
        .arg(config.GetWebConfigKind())
        .arg(config.IsPauseUpdate())
        .arg(config.IsShowAdvantage())
        .arg(config.GetProjectName())
        .arg(startup ? QString::number(startup->GetStartupKind())
                           + DescribeCommands(const_cast<ZuIStartup *>(startup)->GetCommands())
                     : QString("-"))
        .arg(config.GetUpdateKind() ? QString::number(config.GetUpdateKind()->GetUpdateKind()) : QString("-"))
        .arg(DescribeTransfer(config.GetTransfer()))
        .arg(DescribeCommands(config.GetBeforeCommands()))
        .arg(DescribeCommands(config.GetAfterCommands()))
        .arg(DescribeFiles(config.GetDownloadFiles()));
}

// Lists the tags in document order and passes over text and comments. Input that does not parse
// gives an empty list, which then fails the comparison.
QStringList RootChildren(const QByteArray &xml)
{
    QDomDocument document;
    document.setContent(xml);
    QStringList names;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names.append(e.tagName());
    return names;
}

const char *const Fresh = "v=0 web=1 pause=0 adv=1 project=; startup=-; update=-; transfer=-; before=[]; after=[]; "
                          "files=[]";

} // namespace

class TestDeployerXml : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void roundTripIsByteIdentical_data();
    void roundTripIsByteIdentical();
    void documentLayout();
    void reader_data();
    void reader();
    void keysSurviveAStore();
    void unknownKindLoadsNothing_data();
    void unknownKindLoadsNothing();
    void unreadableFileLoadsNothing_data();
    void unreadableFileLoadsNothing();
    void storeReplacesTheFileWhole();
    void failedStoreKeepsTheOldFile();
    void storeMakesTheFolder();

    void localInitializeClearsFirst();
    void missingLocalFileLeavesAnEmptyConfiguration();
    void publishedInitializeAsksFirst();
    void storeRaisesTheVersionOfAModifiedConfiguration();
    void publishedStoreAnswersWithTheHelper();
    void publishedBecomesLocal();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // A new folder for each test, so that no file stored by one test can be loaded by another.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDeployerXml::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The number selects a case in Transfer; the rest of the configuration is the same in each row.
void TestDeployerXml::roundTripIsByteIdentical_data()
{
    QTest::addColumn<int>("transfer");
    QTest::newRow("ice") << 0;
    QTest::newRow("ftp") << 1;
    QTest::newRow("http, ice upload") << 2;
    QTest::newRow("http, disk upload") << 3;
    QTest::newRow("disk") << 4;
    QTest::newRow("http, http upload, ice upload") << 5;
}

// Stores from the published kind and loads into the local kind, so it also shows that both share
// one format. The description tells which value was lost; the byte comparison covers what the
// description leaves out, such as keys and layout.
void TestDeployerXml::roundTripIsByteIdentical()
{
    QFETCH(int, transfer);
    ZuWebXmlConfig config;
    FillEveryKind(config, transfer);
    QVERIFY(config.StoreToFile(path("first.xml")));
    ZuLocalXmlConfig loaded;
    QVERIFY(loaded.LoadFromFile(path("first.xml")));
    QCOMPARE(Describe(loaded), Describe(config));
    QVERIFY(loaded.StoreToFile(path("second.xml")));
    QCOMPARE(ReadFile(path("second.xml")), ReadFile(path("first.xml")));
}

void TestDeployerXml::documentLayout()
{
    ZuLocalXmlConfig empty;
    QVERIFY(empty.StoreToFile(path("empty.xml")));
    const QByteArray bytes = ReadFile(path("empty.xml"));
    // The space after the tag name shows that the root carries attributes even for an empty
    // configuration.
    QVERIFY2(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ConfigInfo "), bytes.constData());
    QVERIFY(bytes.contains("\n    <BeforeCommands/>\n"));
    // A mode that is not set has no element at all, whereas the three lists are written even when
    // they are empty.
    QCOMPARE(RootChildren(bytes), QStringList({"BeforeCommands", "AfterCommands", "Files"}));

    ZuLocalXmlConfig full;
    FillEveryKind(full, 3);
    QVERIFY(full.StoreToFile(path("full.xml")));
    const QByteArray fullBytes = ReadFile(path("full.xml"));
    QCOMPARE(RootChildren(fullBytes),
             QStringList({"StartupMode", "UpdateMode", "TransferMode", "BeforeCommands", "AfterCommands", "Files"}));
    // The characters must be in the file as UTF-8 bytes, not as numeric references.
    QVERIFY(fullBytes.contains("项目 p"));
    QVERIFY(fullBytes.contains("<upload transferKind=\"3\"/>"));
    // Flags are written as 1, although the reader understands other forms too.
    QVERIFY(fullBytes.contains("pauseUpdate=\"1\""));
}

// Each row pairs a document with the line that Describe must give after it has been loaded into a
// new configuration.
void TestDeployerXml::reader_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("expected");
    // Once there is a ConfigInfo element its missing attributes count as empty, so web and adv
    // become 0 and do not keep their starting value of 1.
    QTest::newRow("bare root: missing attributes read as empty")
        << QByteArray("<ConfigInfo/>")
        << "v=0 web=0 pause=0 adv=0 project=; startup=-; update=-; transfer=-; before=[]; after=[]; files=[]";
    // A fraction is cut off, so 7.9 reads as 7. TRUE in capitals and the number 5 both count as
    // set.
    QTest::newRow("text forms")
        << QByteArray("<?xml version='1.0' encoding='UTF-8'?><!-- c --><ConfigInfo configversion=\"7.9\" "
                      "webConfigKind=\"1\" pauseUpdate=\"TRUE\" showAdvantage=\"5\" projectname=\"p\"/>")
        << "v=7 web=1 pause=1 adv=1 project=p; startup=-; update=-; transfer=-; before=[]; after=[]; files=[]";
    // Version 2.9 gives 2 and x gives 0, while -3 keeps its sign. As a flag, true in any case of
    // letters or a number other than zero means set; yes does not.
    QTest::newRow("versions and flags of the items")
        << QByteArray("<ConfigInfo configversion=\"-3\" pauseUpdate=\"false\" showAdvantage=\"yes\"><Files>"
                      "<file FileKind=\"0\" filename=\"a\" fileversion=\"2.9\"/>"
                      "<file FileKind=\"0\" filename=\"b\" fileversion=\"x\"/></Files><AfterCommands>"
                      "<cmd CommandKind=\"5\" cmdText=\"t1\" isExecuteOnce=\"TRUE\"/>"
                      "<cmd CommandKind=\"5\" cmdText=\"t2\" isExecuteOnce=\"5\"/>"
                      "<cmd CommandKind=\"5\" cmdText=\"t3\" isExecuteOnce=\"yes\"/>"
                      "<cmd CommandKind=\"5\" cmdText=\"t4\" isExecuteOnce=\"False\"/></AfterCommands></ConfigInfo>")
        << "v=-3 web=0 pause=0 adv=0 project=; startup=-; update=-; transfer=-; before=[]; "
           "after=[5:t1:1,5:t2:1,5:t3:0,5:t4:0]; files=[0:a:2,0:b:0]";
    // A kind that is absent and a kind that is not a number both read as 0: the file marked zip
    // becomes a plain file, and the transfer becomes Ice with its ports at 0.
    QTest::newRow("missing kinds are kind 0")
        << QByteArray("<ConfigInfo><BeforeCommands><cmd filename=\"app\"/></BeforeCommands><Files><file "
                      "filename=\"z\" FileKind=\"zip\"/></Files><StartupMode/><UpdateMode/><TransferMode "
                      "host=\"h\"/></ConfigInfo>")
        << "v=0 web=0 pause=0 adv=0 project=; startup=0[]; update=0; transfer=0(h 0 0 0); before=[0:app]; "
           "after=[]; files=[0:z:0]";
    // The tag name of an item does not matter, its CommandKind decides. The comment, the
    // processing instruction and the loose text leave no gap, and the order is kept.
    QTest::newRow("every child element of a list is an item, other nodes are skipped")
        << QByteArray("<ConfigInfo><BeforeCommands><!-- a comment --><?pi x?><anything CommandKind=\"2\" "
                      "filename=\"x\"/>text<cmd CommandKind=\"1\" filename=\"y\"/></BeforeCommands></ConfigInfo>")
        << "v=0 web=0 pause=0 adv=0 project=; startup=-; update=-; transfer=-; before=[2:x,1:y]; after=[]; "
           "files=[]";
    // Without a root element to read attributes from, web and adv keep their starting value of 1,
    // in contrast to the bare root above.
    QTest::newRow("no ConfigInfo: the top element is read as a section")
        << QByteArray("<Files><file filename=\"a\" fileversion=\"1\"/></Files>")
        << "v=0 web=1 pause=0 adv=1 project=; startup=-; update=-; transfer=-; before=[]; after=[]; files=[0:a:1]";
    // The replacement is complete: the command of the first start-up mode disappears with it,
    // which leaves 0 and an empty list.
    QTest::newRow("a later mode replaces an earlier one, other elements are ignored")
        << QByteArray("<ConfigInfo><StartupMode startupKind=\"1\"><cmd CommandKind=\"1\" filename=\"a\"/>"
                      "</StartupMode><Unknown/><StartupMode startupKind=\"0\"/><UpdateMode updateKind=\"2\"/>"
                      "<UpdateMode updateKind=\"1\"/></ConfigInfo>")
        << "v=0 web=0 pause=0 adv=0 project=; startup=0[]; update=1; transfer=-; before=[]; after=[]; files=[]";
    // The position decides and not the tag name: the comment is passed over, first becomes the
    // upload and second is ignored.
    QTest::newRow("the first child element of an HTTP transfer is its upload")
        << QByteArray("<ConfigInfo><TransferMode transferKind=\"2\" url=\"u\"><!-- c --><first "
                      "transferKind=\"3\"/><second transferKind=\"0\" host=\"h\"/></TransferMode></ConfigInfo>")
        << "v=0 web=0 pause=0 adv=0 project=; startup=-; update=-; transfer=2(u up 3); before=[]; after=[]; "
           "files=[]";
    // The innermost file names no kind and so is a plain one. The order index is shown behind a
    // hash sign, apart from the version.
    QTest::newRow("nested zips and the order of advantage files")
        << QByteArray("<ConfigInfo><Files><file FileKind=\"1\" filename=\"o.zip\" md5=\"ab\"><file FileKind=\"2\" "
                      "filename=\"n.html\" order=\"3\"/><file FileKind=\"1\" filename=\"i.zip\"><file "
                      "filename=\"c\"/></file></file></Files></ConfigInfo>")
        << "v=0 web=0 pause=0 adv=0 project=; startup=-; update=-; transfer=-; before=[]; after=[]; "
           "files=[1:o.zip:0:ab[2:n.html:0:#3,1:i.zip:0[0:c:0]]]";
}

void TestDeployerXml::reader()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, expected);
    QVERIFY(WriteFile(path("config.xml"), xml));
    ZuLocalXmlConfig config;
    // Succeeds for each row, since odd or missing attribute values are given a meaning; a kind
    // number that is not known does make a load fail.
    QVERIFY(config.LoadFromFile(path("config.xml")));
    QCOMPARE(Describe(config), expected);
}

void TestDeployerXml::keysSurviveAStore()
{
    const QUuid key = QUuid::createUuid();
    // The text form of a QUuid is 36 characters within braces, and mid(1, 36) takes the braces
    // off. The second command gets a key that cannot be read as one.
    QVERIFY(WriteFile(path("a.xml"), "<ConfigInfo><BeforeCommands><cmd CommandKind=\"2\" filename=\"x\" key=\""
                                         + key.toString().mid(1, 36).toLatin1()
                                         + "\"/><cmd CommandKind=\"2\" filename=\"x\" key=\"junk\"/>"
                                           "</BeforeCommands></ConfigInfo>"));
    ZuLocalXmlConfig first;
    QVERIFY(first.LoadFromFile(path("a.xml")));
    // A command made by hand, which then receives the CommandData of the loaded one, key included.
    // It can be compared with the reloaded command without either configuration being involved.
    ZuCommandRemove probe("x");
    *static_cast<CommandData *>(&probe) = *dynamic_cast<ZuACommand *>(first.GetBeforeCommands().first());
    QCOMPARE(probe.GetCommandKey(), key);
    // An unreadable key becomes a null key and does not stop the load.
    QVERIFY(dynamic_cast<ZuACommand *>(first.GetBeforeCommands().last())->GetCommandKey().isNull());
    QVERIFY(first.StoreToFile(path("b.xml")));
    ZuLocalXmlConfig second;
    QVERIFY(second.LoadFromFile(path("b.xml")));
    // Holds after the way through the second file, so the store must have written the key out.
    QVERIFY(second.GetBeforeCommands().first()->IsEqual(probe));
    // The second configuration already holds both commands, the one with the null key too, so
    // neither is due again.
    QVERIFY(first.GetFinalBeforeCommands(second).isEmpty());
}

void TestDeployerXml::unknownKindLoadsNothing_data()
{
    QTest::addColumn<QByteArray>("xml");
    // Placed ahead of the bad element, so a reader that applied items as it went would already
    // have added a file and a command when it met the unknown kind.
    const QByteArray good = "<Files><file filename=\"good\"/></Files><BeforeCommands><cmd CommandKind=\"2\" "
                            "filename=\"g\"/></BeforeCommands>";
    QTest::newRow("command") << good + "<AfterCommands><cmd CommandKind=\"9\"/></AfterCommands>";
    // The lower bound has to be checked as well as the upper one.
    QTest::newRow("command -1") << good + "<BeforeCommands><cmd CommandKind=\"-1\"/></BeforeCommands>";
    QTest::newRow("file") << good + "<Files><file FileKind=\"7\" filename=\"x\"/></Files>";
    // The unknown kind sits two zips deep, so the refusal has to travel back up through both
    // levels.
    QTest::newRow("zip child") << good + "<Files><file FileKind=\"1\" filename=\"z\"><file FileKind=\"1\" "
                                         "filename=\"y\"><file FileKind=\"3\"/></file></file></Files>";
    QTest::newRow("transfer") << good + "<TransferMode transferKind=\"4\"/>";
    // The outer transfer is a known kind; the one nested in it makes the whole load fail.
    QTest::newRow("upload") << good + "<TransferMode transferKind=\"2\"><upload transferKind=\"9\"/></TransferMode>";
    QTest::newRow("start-up mode") << good + "<StartupMode startupKind=\"2\"/>";
    QTest::newRow("start-up command") << good + "<StartupMode startupKind=\"1\"><cmd CommandKind=\"6\"/></StartupMode>";
    QTest::newRow("update mode") << good + "<UpdateMode updateKind=\"3\"/>";
}

// A publication this build cannot carry out is not half applied: the configuration keeps what it
// held, and the load says why.
void TestDeployerXml::unknownKindLoadsNothing()
{
    QFETCH(QByteArray, xml);
    // The document also carries version 9, which must not reach the configuration either.
    QVERIFY(WriteFile(path("config.xml"), "<ConfigInfo configversion=\"9\">" + xml + "</ConfigInfo>"));
    ZuWebXmlConfig config;
    // Filled beforehand, because an empty configuration could not show whether a failed load had
    // cleared it.
    FillEveryKind(config, 2);
    const QString before = Describe(config);
    zutest::ZuTestLogCapture log;
    QVERIFY(!config.LoadFromFile(path("config.xml")));
    QCOMPARE(Describe(config), before);
    const QStringList errors = log.messages(zulog::KindError);
    // Two errors in this order: first the one that names the unknown kind, then the one that says
    // the file was not loaded.
    QVERIFY2(errors.size() == 2 && errors.first().contains("names the unknown") && errors.last().contains("not loaded"),
             qPrintable(errors.join('\n')));
}

void TestDeployerXml::unreadableFileLoadsNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    // Tells a file that is not there from an empty one, as both rows have the same content.
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("not XML") << QByteArray("configversion=3 <ConfigInfo") << true;
    QTest::newRow("empty") << QByteArray() << true;
    // Begins like a good document and already names a version, but its elements are never closed,
    // so nothing of it may be applied.
    QTest::newRow("cut short") << QByteArray("<ConfigInfo configversion=\"4\"><Files>") << true;
}

void TestDeployerXml::unreadableFileLoadsNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    if (exists)
        QVERIFY(WriteFile(path("config.xml"), content));
    ZuLocalXmlConfig config;
    FillEveryKind(config, 0);
    const QString before = Describe(config);
    QVERIFY(!config.LoadFromFile(path("config.xml")));
    QCOMPARE(Describe(config), before);
}

// The file is replaced in one step: a second name of the old file keeps the old bytes.
void TestDeployerXml::storeReplacesTheFileWhole()
{
    ZuLocalXmlConfig config;
    QVERIFY(config.StoreToFile(path("config.xml")));
    const QByteArray old = ReadFile(path("config.xml"));
    // A hard link shares the file's inode. Writing in place would change link.xml too, whereas a
    // rename gives the name config.xml to a new inode and leaves the old one to the link.
    QCOMPARE(::link(QFile::encodeName(path("config.xml")).constData(), QFile::encodeName(path("link.xml")).constData()),
             0);
    FillEveryKind(config, 5);
    QVERIFY(config.StoreToFile(path("config.xml")));
    QCOMPARE(ReadFile(path("link.xml")), old);
    ZuLocalXmlConfig loaded;
    // Loading shows that the new content is complete under the old name, not merely that the link
    // was left alone.
    QVERIFY(loaded.LoadFromFile(path("config.xml")));
    QCOMPARE(Describe(loaded), Describe(config));
}

// A store that cannot write (here: the process may write no file longer than 64 bytes, which
// holds for root too) leaves the old file whole and no temporary file beside it.
void TestDeployerXml::failedStoreKeepsTheOldFile()
{
    ZuLocalXmlConfig config;
    FillEveryKind(config, 0);
    QVERIFY(config.StoreToFile(path("config.xml")));
    const QByteArray old = ReadFile(path("config.xml"));
    // Makes the next store differ from the first, so the comparison of bytes below would notice if
    // it had gone through.
    config.InsertFile(new ZuNormalFile("more", QString()));

    struct rlimit saved;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the store can return.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers the soft limit alone. The hard limit keeps its value, so the process may raise the
    // soft one again without special rights.
    small.rlim_cur = 64;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit is restored: a failing QVERIFY returns at
    // once and would leave the rest of the run unable to write longer files.
    const bool stored = config.StoreToFile(path("config.xml"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!stored);
    QCOMPARE(ReadFile(path("config.xml")), old);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"config.xml"});
}

void TestDeployerXml::storeMakesTheFolder()
{
    ZuLocalXmlConfig config;
    QVERIFY(config.StoreToFile(path("a/b/c/config.xml")));
    QVERIFY(QFileInfo(path("a/b/c/config.xml")).isFile());
    // A plain file where a folder is needed, so the path cannot be made and the store must answer
    // false.
    QVERIFY(WriteFile(path("blocker"), "x"));
    QVERIFY(!config.StoreToFile(path("blocker/config.xml")));
}

void TestDeployerXml::localInitializeClearsFirst()
{
    ZuWebXmlConfig stored;
    stored.InsertFile(new ZuNormalFile("only", QString()));
    // Raises the version from 0 to 1, which is the v=1 expected after loading.
    stored.updateConfigVersion();
    QVERIFY(stored.StoreToFile(path("config.xml")));

    ZuLocalXmlConfig config;
    FillEveryKind(config, 0);
    QVERIFY(config.Initialize(FolderInitHelper(m_dir->path())));
    // Nothing of the filled configuration is left. The adv=1 comes from the file, because clearing
    // does not touch that flag, as the next test shows.
    QCOMPARE(Describe(config),
             "v=1 web=1 pause=0 adv=1 project=; startup=-; update=-; transfer=-; before=[]; after=[]; "
             "files=[0:only:0]");
}

void TestDeployerXml::missingLocalFileLeavesAnEmptyConfiguration()
{
    ZuLocalXmlConfig config;
    FillEveryKind(config, 0);
    // Gives the configuration a version above 0, so that the reset to 0 can be seen.
    config.updateConfigVersion();
    // Answers false, but the clearing has happened by then. LoadFromFile differs: when it fails,
    // the old content stays.
    QVERIFY(!config.Initialize(FolderInitHelper(m_dir->path())));
    // Cleared with version 0; the kind of the published configuration and the flag stay.
    QCOMPARE(Describe(config),
             "v=0 web=1 pause=0 adv=0 project=; startup=-; update=-; transfer=-; before=[]; after=[]; files=[]");
}

void TestDeployerXml::publishedInitializeAsksFirst()
{
    ZuLocalXmlConfig source;
    source.InsertFile(new ZuNormalFile("new", QString()));
    QVERIFY(source.StoreToFile(path("web_config.xml")));

    ZuWebXmlConfig refused;
    refused.InsertFile(new ZuNormalFile("held", QString()));
    // The second argument is the helper's answer before the load, here a refusal.
    const FolderInitHelper no(m_dir->path(), false);
    QVERIFY(!refused.Initialize(no));
    QCOMPARE(no.beforeLoadCalls, 1);
    // The refusal comes before the path is even asked for, so the file is not touched and the held
    // entry stays.
    QCOMPARE(no.pathCalls, 0);
    QCOMPARE(DescribeFiles(refused.GetDownloadFiles()), "[0:held:0]");

    // Not cleared first: the file's content is added.
    const FolderInitHelper yes(m_dir->path());
    QVERIFY(refused.Initialize(yes));
    QCOMPARE(DescribeFiles(refused.GetDownloadFiles()), "[0:held:0,0:new:0]");
}

void TestDeployerXml::storeRaisesTheVersionOfAModifiedConfiguration()
{
    const FolderInitHelper helper(m_dir->path());
    ZuLocalXmlConfig config;
    // Storing an unmodified configuration does not count as a change: after two stores the version
    // is still 0.
    QVERIFY(config.Store(helper));
    QVERIFY(config.Store(helper));
    QCOMPARE(config.GetConfigVersion(), 0L);
    config.InsertFile(new ZuNormalFile("a", QString()));
    QVERIFY(config.isConfigModified());
    // The version goes up before the file is written, so the loaded copy below also has 1; the
    // store then clears the modified mark.
    QVERIFY(config.Store(helper));
    QCOMPARE(config.GetConfigVersion(), 1L);
    QVERIFY(!config.isConfigModified());
    ZuLocalXmlConfig loaded;
    QVERIFY(loaded.Initialize(helper));
    QCOMPARE(loaded.GetConfigVersion(), 1L);
    // With the mark cleared, a further store leaves the version at 1.
    QVERIFY(config.Store(helper));
    QCOMPARE(config.GetConfigVersion(), 1L);
}

void TestDeployerXml::publishedStoreAnswersWithTheHelper()
{
    ZuWebXmlConfig config;
    // The third argument is the helper's answer after the store, which becomes the result of
    // Store.
    const FolderInitHelper refusing(m_dir->path(), true, false);
    QVERIFY(!config.Store(refusing));
    QCOMPARE(refusing.afterStoreCalls, 1);
    // The file is on disk despite the false result, since the helper is asked after the writing is
    // done.
    QVERIFY(QFileInfo(path("web_config.xml")).isFile());
    const FolderInitHelper accepting(m_dir->path());
    QVERIFY(config.Store(accepting));
    // Names the file just written as the folder, so the write itself fails and the helper is not
    // asked afterwards.
    const FolderInitHelper blocked(path("web_config.xml"));
    QVERIFY(!config.Store(blocked));
    QCOMPARE(blocked.afterStoreCalls, 0);
}

void TestDeployerXml::publishedBecomesLocal()
{
    ZuWebXmlConfig published;
    FillEveryKind(published, 2);
    // Raises the version before the conversion. The equal descriptions below show that storing the
    // local copy does not raise it a second time.
    published.updateConfigVersion();
    // A separate configuration with the same content, which the shared pointer keeps alive.
    const QSharedPointer<ZuIConfig> local = published.ToLocal();
    const FolderInitHelper helper(m_dir->path());
    QVERIFY(local->Store(helper));
    // Reads back through the same helper, so the comparison covers the whole way from published to
    // installed.
    ZuLocalXmlConfig installed;
    QVERIFY(installed.Initialize(helper));
    QCOMPARE(Describe(installed), Describe(published));
    // Close, open and the text command that runs every time; the run-once commands ran already.
    QCOMPARE(published.GetFinalBeforeCommands(installed).size(), 3);
    // Each file, the ones nested in zips included, is already held at the published version, so
    // there is nothing to download.
    QVERIFY(published.GetFinalLeafDownloadFiles(installed).isEmpty());
}

// Nothing here needs a display, so the tests also run where there is none.
QTEST_GUILESS_MAIN(TestDeployerXml)
#include "tst_deployer_xml.moc"
