/*
 * Builds configurations, files, commands and modes in memory and checks the answers they give. The
 * comparison tests fill a published ZuWebXmlConfig and an installed ZuLocalXmlConfig, then ask the
 * published one, with the local one as argument, which files to fetch and which commands to run.
 * Normal, Advantage and Zip return raw pointers that go into a configuration, a zip or a
 * unique_ptr; once an object is taken out with a Remove call, the test deletes it itself. Kinds
 * travel through the tables as plain numbers and are cast to their enums, so that numbers without
 * a kind can be tried too.
 */
#include "DeployerTestSupport.h"
#include "ZuAdvantageFile.h"
#include "ZuCommandClose.h"
#include "ZuCommandOpen.h"
#include "ZuCommandRegister.h"
#include "ZuCommandRemove.h"
#include "ZuCommandTextCommand.h"
#include "ZuCommandUnRegister.h"
#include "ZuDeployerFactories.h"
#include "ZuDiskFileTransfer.h"
#include "ZuHttpFileTransfer.h"
#include "ZuIceFileTransfer.h"
#include "ZuICommandUserDefine_CloseCmd.h"
#include "ZuIConfig.h"
#include "ZuIStartup.h"
#include "ZuIUpdate.h"
#include "ZuLocalXmlConfig.h"
#include "ZuNormalFile.h"
#include "ZuSingletonFactory.h"
#include "ZuStartupActive.h"
#include "ZuStartupUnactive.h"
#include "ZuWebXmlConfig.h"
#include "ZuZipFile.h"

#include <QTemporaryDir>
#include <QtTest>

// The model of the deployer: kinds and factories, the comparison of two configurations, the
// file kinds, the commands' identity and the start-up and update modes.
using namespace zudeployer;
using deployertest::CurrentFolder;
using deployertest::FakeUpdateUser;

namespace {

// The MD5 stays empty because the comparisons in these tests go by name, kind and version; no file
// is downloaded or checked here.
ZuNormalFile *Normal(const QString &name, long version)
{
    auto *file = new ZuNormalFile(name, QString());
    file->SetVersion(version);
    return file;
}

ZuAdvantageFile *Advantage(const QString &name, long version, long order = 0)
{
    auto *file = new ZuAdvantageFile(name, QString(), order);
    file->SetVersion(version);
    return file;
}

// The children are handed over to the zip, and their order is the order in which the leaves are
// reported later.
ZuZipFile *Zip(const QString &name, long version, const QList<ZuIFile *> &children)
{
    auto *zip = new ZuZipFile(name);
    zip->SetVersion(version);
    for (ZuIFile *child : children)
        zip->AddChildFile(child);
    return zip;
}

// Keeps the order of the list, so comparing the result checks the order of the files as well as
// their presence.
QStringList Names(const QList<ZuIFile *> &files)
{
    QStringList names;
    for (const ZuIFile *file : files)
        names.append(file->GetName());
    return names;
}

// A new object of kind from the family's process-wide factory.
template <typename Kind, typename Interface>
std::unique_ptr<Interface> Make(void (*registerFunction)(ZuFactory<Kind, Interface> &), long kind)
{
    // The cast lets a number outside the enum reach Create; the unique_ptr is then empty, which is
    // how callers see that nothing was made.
    return std::unique_ptr<Interface>(ZuSingletonFactory<Kind, Interface>::Instance(registerFunction).Create(Kind(kind)));
}

} // namespace

class TestDeployerModel : public QObject
{
    Q_OBJECT

private slots:
    void kindTitles_data();
    void kindTitles();
    void factoriesMakeEveryKind_data();
    void factoriesMakeEveryKind();
    void registeringTwiceKeepsOneCreatorPerKind();

    void leafComparison_data();
    void leafComparison();
    void newerZipChildFetchesTheWholeZipOnce();
    void emptyPublicationGivesNothing();
    void finalCommands_data();
    void finalCommands();
    void insertingACommandReplacesItsNamesake();
    void editingTheLists();
    void copiesAreDeep();

    void fileKinds();
    void zipTree();
    void autoCommands();

    void commandIdentity();
    void commandFileNames_data();
    void commandFileNames();

    void startupStopsAtTheFirstFailure();
    void startupModeEditing();
    void updateModes_data();
    void updateModes();
};

void TestDeployerModel::kindTitles_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<long>("kind");
    QTest::addColumn<QString>("title");
    // The position in the list is the kind's number, so these rows also pin the numeric values:
    // the title at index 2 must belong to kind 2.
    const QStringList commands = {"关闭", "打开", "删除", "注册", "撤销注册", "文本命令"};
    for (int i = 0; i < commands.size(); ++i)
        QTest::addRow("command %d", i) << "command" << long(i) << commands.at(i);
    // One past the last command kind and one below the first: both must fall back to the title for
    // an unknown kind.
    QTest::newRow("command 6") << "command" << 6L << "未知类型";
    QTest::newRow("command -1") << "command" << -1L << "未知类型";
    const QStringList transfers = {"ICE传输", "FTP传输", "HTTP传输", "本地复制"};
    for (int i = 0; i < transfers.size(); ++i)
        QTest::addRow("transfer %d", i) << "transfer" << long(i) << transfers.at(i);
    QTest::newRow("transfer 4") << "transfer" << 4L << "未知类型";
    QTest::newRow("startup 0") << "startup" << 0L << "被动启动";
    QTest::newRow("startup 1") << "startup" << 1L << "主动启动";
    QTest::newRow("startup 2") << "startup" << 2L << "未知类型";
    QTest::newRow("update 0") << "update" << 0L << "等待更新";
    QTest::newRow("update 1") << "update" << 1L << "后台更新";
    QTest::newRow("update 2") << "update" << 2L << "选择更新";
    QTest::newRow("update -5") << "update" << -5L << "未知类型";
}

void TestDeployerModel::kindTitles()
{
    QFETCH(QString, family);
    QFETCH(long, kind);
    QFETCH(QString, title);
    QString actual;
    // The last branch takes every family not named before it, so a new family in the table needs a
    // branch of its own, or it is tested as an update.
    if (family == "command")
        actual = ZuICommand::s_GetCommandKindTitle(CommandKind(kind));
    else if (family == "transfer")
        actual = ZuIFileTransfer::s_GetTransferKindTitle(TransferKind(kind));
    else if (family == "startup")
        actual = ZuIStartup::s_GetStratupKindTitle(StartupKind(kind));
    else
        actual = ZuIUpdate::s_GetUpdateKindTitle(UpdateKind(kind));
    QCOMPARE(actual, title);
}

void TestDeployerModel::factoriesMakeEveryKind_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<long>("kind");
    QTest::addColumn<bool>("made");
    // Each family is paired with the number of its kinds; a kind added to a factory needs its
    // count raised here.
    const QList<QPair<QString, int>> families = {{"command", 6}, {"transfer", 4}, {"startup", 2},
                                                 {"update", 3},  {"config", 2},   {"file", 3}};
    for (const auto &family : families) {
        // Runs from one below the first kind to one past the last. For "startup" with 2 kinds that
        // gives -1, 0, 1 and 2, of which 0 and 1 must make an object.
        for (long kind = -1; kind <= family.second; ++kind)
            QTest::addRow("%s %ld", qPrintable(family.first), kind)
                << family.first << kind << (kind >= 0 && kind < family.second);
    }
}

// Each registered kind makes an object that reports that kind; other numbers make nothing.
void TestDeployerModel::factoriesMakeEveryKind()
{
    QFETCH(QString, family);
    QFETCH(long, kind);
    QFETCH(bool, made);
    // No row uses this number, so a made object passes only if its own kind was read.
    long actual = -100;
    bool created = false;
    // Generic because each family returns its own interface type. The object is taken by value and
    // dies with the call, so its kind is read inside.
    const auto check = [&](auto object, auto kindOf) {
        created = bool(object);
        if (object)
            actual = kindOf(*object);
    };
    if (family == "command")
        check(Make(&g_RegisterCommands, kind), [](const ZuICommand &o) { return o.GetCommandKind(); });
    else if (family == "transfer")
        check(Make(&g_RegisterTransfers, kind), [](const ZuIFileTransfer &o) { return o.GetTransferKind(); });
    else if (family == "startup")
        check(Make(&g_RegisterStartups, kind), [](const ZuIStartup &o) { return o.GetStartupKind(); });
    else if (family == "update")
        check(Make(&g_RegisterUpdates, kind), [](const ZuIUpdate &o) { return o.GetUpdateKind(); });
    else if (family == "config")
        check(Make(&g_RegisterConfigs, kind), [](const ZuIConfig &o) { return o.GetConfigKind(); });
    else
        check(Make(&g_RegisterFiles, kind), [](const ZuIFile &o) { return o.GetFileKind(); });
    QCOMPARE(created, made);
    // For a number without a kind there is no object to ask, and actual still holds its starting
    // value.
    if (made)
        QCOMPARE(actual, kind);
}

void TestDeployerModel::registeringTwiceKeepsOneCreatorPerKind()
{
    // A factory of its own, so the second registration does not touch the process-wide one that
    // Make uses.
    ZuTransferFactory factory;
    g_RegisterTransfers(factory);
    g_RegisterTransfers(factory);
    for (long kind = 0; kind < 4; ++kind) {
        std::unique_ptr<ZuIFileTransfer> transfer(factory.Create(TransferKind(kind)));
        QVERIFY(transfer);
        QCOMPARE(long(transfer->GetTransferKind()), kind);
    }
    // The temporary unique_ptr lives until the end of the full expression, so the cast pointer is
    // still valid when it is tested. The check goes beyond the reported kind and looks at the
    // actual class.
    QVERIFY(dynamic_cast<ZuHttpFileTransfer *>(std::unique_ptr<ZuIFileTransfer>(factory.Create(TransferHttp)).get()));
    QVERIFY(!factory.Create(TransferKind(4)));
}

void TestDeployerModel::leafComparison_data()
{
    QTest::addColumn<bool>("localHasIt");
    QTest::addColumn<QString>("localName");
    QTest::addColumn<bool>("localIsAdvantage");
    QTest::addColumn<long>("localVersion");
    QTest::addColumn<bool>("downloaded");
    // The published leaf is the normal file "App.exe" of version 5.
    QTest::newRow("same version") << true << "App.exe" << false << 5L << false;
    QTest::newRow("older installed") << true << "App.exe" << false << 4L << true;
    QTest::newRow("newer installed") << true << "App.exe" << false << 6L << false;
    // Names match regardless of letter case, so "app.EXE" counts as the installed "App.exe" and
    // the version alone decides.
    QTest::newRow("letter case differs, same version") << true << "app.EXE" << false << 5L << false;
    QTest::newRow("letter case differs, older") << true << "app.EXE" << false << 4L << true;
    // The version is the same, but an advantage file is no match for a normal one, so the
    // published file counts as not installed.
    QTest::newRow("other kind, same name") << true << "App.exe" << true << 5L << true;
    QTest::newRow("other name") << true << "App2.exe" << false << 5L << true;
    // The name and version columns are not used in this row, because nothing is inserted into the
    // local configuration.
    QTest::newRow("not installed") << false << "" << false << 0L << true;
}

void TestDeployerModel::leafComparison()
{
    QFETCH(bool, localHasIt);
    QFETCH(QString, localName);
    QFETCH(bool, localIsAdvantage);
    QFETCH(long, localVersion);
    QFETCH(bool, downloaded);
    ZuWebXmlConfig published;
    published.InsertFile(Normal("App.exe", 5));
    ZuLocalXmlConfig local;
    if (localHasIt)
        local.InsertFile(localIsAdvantage ? static_cast<ZuIFile *>(Advantage(localName, localVersion))
                                          : Normal(localName, localVersion));
    // The published object is what gets listed, so the name is "App.exe" even where the installed
    // file is called "app.EXE".
    const QStringList expected = downloaded ? QStringList{"App.exe"} : QStringList();
    QCOMPARE(Names(published.GetFinalLeafDownloadFiles(local)), expected);
    // A leaf outside any zip is fetched as itself, so the leaf list and the download list agree
    // here; they differ once a zip is involved.
    QCOMPARE(Names(published.GetFinalDownloadFiles(local)), expected);
    // Each leaf to be fetched brings one close command for its name, so that the file is not in
    // use when it is replaced.
    const auto autoCommands = published.GetAutoCommands(local);
    QCOMPARE(autoCommands.size(), downloaded ? 1 : 0);
    if (downloaded) {
        QCOMPARE(long(autoCommands.first()->GetCommandKind()), long(CommandClose));
        QCOMPARE(autoCommands.first()->GetFileName(), QString("App.exe"));
    }
}

void TestDeployerModel::newerZipChildFetchesTheWholeZipOnce()
{
    ZuWebXmlConfig published;
    published.InsertFile(Normal("first.txt", 1));
    // Against the local zip, a.dll is newer (2 over 1), b.dll is equal (3 and 3) and c.dll is
    // newer (1 over 0). The zip's own version is 1 on both sides, so only the children cause the
    // download.
    published.InsertFile(Zip("pack.zip", 1, {Normal("a.dll", 2), Normal("b.dll", 3), Normal("c.dll", 1)}));
    published.InsertFile(Normal("last.txt", 2));
    ZuLocalXmlConfig local;
    local.InsertFile(Normal("first.txt", 1));
    local.InsertFile(Zip("pack.zip", 1, {Normal("a.dll", 1), Normal("b.dll", 3), Normal("c.dll", 0)}));
    local.InsertFile(Normal("last.txt", 2));

    QCOMPARE(Names(published.GetFinalLeafDownloadFiles(local)), QStringList({"a.dll", "c.dll"}));
    // Two leaves ask for the download, but they arrive in one archive, so the zip is listed once
    // and its leaves are not.
    QCOMPARE(Names(published.GetFinalDownloadFiles(local)), QStringList({"pack.zip"}));
    QStringList closed;
    for (const auto &command : published.GetAutoCommands(local))
        closed.append(command->GetFileName());
    // The close commands follow the leaves, not the archive: what may be running is a.dll or
    // c.dll, not pack.zip.
    QCOMPARE(closed, QStringList({"a.dll", "c.dll"}));
}

void TestDeployerModel::emptyPublicationGivesNothing()
{
    ZuWebXmlConfig published;
    ZuLocalXmlConfig local;
    // Installed here but not published: a surplus local file leads to no download and no command.
    local.InsertFile(Normal("a.txt", 1));
    QVERIFY(published.GetFinalLeafDownloadFiles(local).isEmpty());
    QVERIFY(published.GetFinalDownloadFiles(local).isEmpty());
    QVERIFY(published.GetAutoCommands(local).isEmpty());
}

void TestDeployerModel::finalCommands_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("listed");
    // The published before-list holds one command; the local one holds a copy of it, changed so.
    QTest::newRow("remove, same key and name") << "remove" << false;
    // A command built anew gets a key of its own, so the same kind and file name do not make it
    // the command that already ran.
    QTest::newRow("remove, new key") << "remove new key" << true;
    QTest::newRow("remove, new name") << "remove new name" << true;
    QTest::newRow("remove, not there") << "remove absent" << true;
    QTest::newRow("register, same") << "register" << false;
    QTest::newRow("unregister, same") << "unregister" << false;
    // Close and open are not execute-once commands, so they are listed although the local
    // configuration holds an equal copy.
    QTest::newRow("close, same") << "close" << true;
    QTest::newRow("open, same") << "open" << true;
    QTest::newRow("text once, same") << "text once" << false;
    QTest::newRow("text once, new text") << "text once new text" << true;
    // The flag given to the constructor decides for text commands: the same text with "once" set
    // is left out.
    QTest::newRow("text every time, same") << "text" << true;
}

void TestDeployerModel::finalCommands()
{
    QFETCH(QString, change);
    QFETCH(bool, listed);
    ZuICommand *command = nullptr;
    if (change.startsWith("remove"))
        command = new ZuCommandRemove("data/x.db");
    else if (change == "register")
        command = new ZuCommandRegister("a.dll");
    else if (change == "unregister")
        command = new ZuCommandUnRegister("a.dll");
    else if (change == "close")
        command = new ZuCommandClose("app");
    else if (change == "open")
        command = new ZuCommandOpen("app");
    else
        command = new ZuCommandTextCommand("sh -c true", change.startsWith("text once"));

    ZuWebXmlConfig published;
    published.InsertBeforeCommand(command);
    // Each list gets its own object; the clone equals the original, so both lists must come to the
    // same result.
    published.InsertAfterCommand(command->Clone());
    ZuLocalXmlConfig local;
    if (change != "remove absent") {
        ZuICommand *copy = nullptr;
        if (change == "remove new key")
            copy = new ZuCommandRemove("data/x.db");
        else if (change == "remove new name")
            copy = new ZuCommandRemove("data/y.db");
        else if (change == "text once new text")
            copy = new ZuCommandTextCommand("sh -c false", true);
        else
            copy = command->Clone();
        // The copy was built anew and so has another key. Assigning the CommandData part gives it
        // the published one, so that the row differs by name or text alone and not by key as well.
        if (change == "remove new name" || change == "text once new text")
            *static_cast<CommandData *>(dynamic_cast<ZuACommand *>(copy)) = *dynamic_cast<ZuACommand *>(command);
        local.InsertBeforeCommand(copy);
        local.InsertAfterCommand(copy->Clone());
    }
    // Compares pointers: the list must hold the very object that was inserted, not a copy of it.
    const QList<ZuICommand *> expected = listed ? QList<ZuICommand *>{command} : QList<ZuICommand *>();
    QCOMPARE(published.GetFinalBeforeCommands(local), expected);
    // The after-list was filled with a clone whose pointer is not kept, so only the number of
    // commands is compared.
    QCOMPARE(published.GetFinalAfterCommands(local).size(), expected.size());
}

void TestDeployerModel::insertingACommandReplacesItsNamesake()
{
    ZuLocalXmlConfig config;
    // Replaced further down by the command for "a/b.dll": the match goes by kind and by the file
    // name without its folder. The remove command has another kind and the text command has no
    // file name, so both stay.
    auto *old = new ZuCommandRegister("b.dll");
    config.InsertBeforeCommand(old);
    config.InsertBeforeCommand(new ZuCommandRemove("b.dll"));
    config.InsertBeforeCommand(new ZuCommandTextCommand("run b.dll", false));
    auto *replacing = new ZuCommandRegister("a/b.dll");
    QCOMPARE(config.InsertBeforeCommand(replacing), replacing);
    QCOMPARE(config.GetBeforeCommands().size(), 3);
    // The replacement goes to the end of the list and does not take the old place, so the remove
    // command is now first.
    QCOMPARE(config.GetBeforeCommands().last(), replacing);
    QCOMPARE(long(config.GetBeforeCommands().first()->GetCommandKind()), long(CommandRemove));
    QVERIFY(config.isConfigModified());
    // A null command is turned down with a null result and leaves the list as it was.
    QVERIFY(!config.InsertAfterCommand(nullptr));
    QVERIFY(config.GetAfterCommands().isEmpty());
}

void TestDeployerModel::editingTheLists()
{
    ZuLocalXmlConfig config;
    auto *transfer = new ZuIceFileTransfer();
    QCOMPARE(config.SetTransfer(transfer), transfer);
    // Null is refused and does not clear the transfer that was set before. Setting a transfer does
    // not mark the configuration as modified either.
    QVERIFY(!config.SetTransfer(nullptr));
    QCOMPARE(config.GetTransfer(), transfer);
    QVERIFY(!config.isConfigModified());

    auto *inner = Normal("inner.txt", 1);
    auto *zip = Zip("outer.zip", 1, {Zip("nested.zip", 1, {inner, Normal("keep.txt", 1)})});
    config.InsertFile(zip);
    auto *top = Normal("top.txt", 1);
    config.InsertFile(top);
    // Settles the pending changes: the version now reads 1 and the modified flag is down again, so
    // that the next check can show that RemoveFile raises it.
    config.updateConfigVersion();
    QCOMPARE(config.GetConfigVersion(), 1L);
    QVERIFY(!config.isConfigModified());

    // A nested file is taken out through the zips and stays alive for the caller.
    QVERIFY(config.RemoveFile(inner));
    QVERIFY(config.isConfigModified());
    QVERIFY(!config.FindFileByName("INNER.TXT"));
    QCOMPARE(inner->GetName(), QString("inner.txt"));
    // RemoveFile gives the object back to the caller, who has to delete it; DeleteFileByName
    // further down leaves nothing to delete.
    delete inner;
    QVERIFY(config.RemoveFile(top));
    delete top;
    QVERIFY(!config.RemoveFile(top));

    // Finds the file two zips deep and ignores letter case. Afterwards both zips are still there
    // but empty, so no leaf is left to fetch, even against an empty local configuration.
    QVERIFY(config.DeleteFileByName("Keep.txt"));
    QCOMPARE(Names(config.GetFinalLeafDownloadFiles(ZuLocalXmlConfig())), QStringList());
    QVERIFY(!config.DeleteFileByName("keep.txt"));

    auto *command = new ZuCommandOpen("app");
    config.InsertAfterCommand(command);
    QVERIFY(config.RemoveAfterCommand(command));
    QVERIFY(!config.RemoveAfterCommand(command));
    delete command;

    config.SetProjectName("p");
    config.PauseUpdate(true);
    config.ShowAdvantage(false);
    config.SetWebConfigKind(ConfigLocal);
    config.SetStartup(new ZuStartupActive());
    // Drops the transfer, the start-up mode, the files, the project name and the pause. The
    // version, the advantage setting and the kind of the web configuration survive, and the
    // configuration counts as modified.
    config.Clear();
    QVERIFY(!config.GetTransfer() && !config.GetStartup() && !config.GetUpdateKind());
    QVERIFY(config.GetDownloadFiles().isEmpty());
    QVERIFY(config.GetProjectName().isEmpty());
    QVERIFY(!config.IsPauseUpdate());
    QCOMPARE(config.GetConfigVersion(), 1L);
    QVERIFY(!config.IsShowAdvantage());
    QCOMPARE(long(config.GetWebConfigKind()), long(ConfigLocal));
    QVERIFY(config.isConfigModified());
}

void TestDeployerModel::copiesAreDeep()
{
    ZuWebXmlConfig published;
    published.SetProjectName("p");
    // SetStartup returns the object it was given, so the command goes into the mode now held by
    // the configuration.
    published.SetStartup(new ZuStartupUnactive())->InsertCommand(new ZuCommandOpen("app"));
    auto *http = new ZuHttpFileTransfer();
    http->setUploadTransfer(new ZuDiskFileTransfer());
    published.SetTransfer(http);
    auto *command = new ZuCommandRemove("old.txt");
    published.InsertBeforeCommand(command);
    published.InsertFile(Zip("z.zip", 2, {Normal("a", 1)}));

    // The conversion makes an object of the other kind with copies of the contents; the checks
    // below compare pointers to show that nothing is shared.
    const QSharedPointer<ZuIConfig> local = published.ToLocal();
    QVERIFY(local);
    QCOMPARE(long(local->GetConfigKind()), long(ConfigLocal));
    // A configuration converts only into the other kind; asking for its own kind gives null.
    QVERIFY(!published.ToWeb() && !local->ToLocal());
    QVERIFY(local->ToWeb());
    QCOMPARE(local->GetProjectName(), QString("p"));
    QVERIFY(local->GetBeforeCommands().first() != command);
    // A clone keeps the key, so it is another object yet still equal. Without that, finalCommands
    // could not recognise a command that ran before.
    QVERIFY(local->GetBeforeCommands().first()->IsEqual(*command));
    QVERIFY(local->GetTransfer() != http);
    // The transfer inside the HTTP transfer must be copied along, not dropped.
    QVERIFY(dynamic_cast<const ZuHttpFileTransfer *>(local->GetTransfer())->getUploadTranfer());
    QVERIFY(local->GetStartup() != published.GetStartup());
    QCOMPARE(const_cast<ZuIStartup *>(local->GetStartup())->GetCommands().size(), 1);
    // Removes the file from inside the published zip; the local copy must still find its own.
    QVERIFY(published.DeleteFileByName("a"));
    QVERIFY(local->FindFileByName("a"));
}

void TestDeployerModel::fileKinds()
{
    std::unique_ptr<ZuNormalFile> published(Normal("Setup.EXE", 3));
    std::unique_ptr<ZuNormalFile> older(Normal("setup.exe", 2));
    std::unique_ptr<ZuNormalFile> same(Normal("setup.exe", 3));
    std::unique_ptr<ZuNormalFile> newer(Normal("setup.exe", 4));
    QVERIFY(published->IsNeedDownload(*older));
    QVERIFY(!published->IsNeedDownload(*same));
    QVERIFY(!published->IsNeedDownload(*newer));
    QVERIFY(published->IsNameEqual("SETUP.exe"));
    // A plain file stands for a tree of one: on a match it returns itself, it is its own single
    // leaf, and it has no child that could be removed.
    QCOMPARE(published->MatchFile(*older), published.get());
    QCOMPARE(published->FindFileByName("setup.exe"), published.get());
    QCOMPARE(published->GetLeafFiles(), QList<ZuIFile *>{published.get()});
    QVERIFY(!published->RemoveFile(older.get()));

    std::unique_ptr<ZuAdvantageFile> advantage(Advantage("setup.exe", 3, 7));
    // Name and version agree, yet neither side matches, because the kind is part of a file's
    // identity.
    QVERIFY(!published->MatchFile(*advantage));
    QVERIFY(!advantage->MatchFile(*published));
    std::unique_ptr<ZuIFile> clone(advantage->Clone());
    QCOMPARE(dynamic_cast<ZuAdvantageFile *>(clone.get())->GetOrderIndex(), 7L);
    QCOMPARE(clone->GetVersion(), 3L);
}

void TestDeployerModel::zipTree()
{
    ZuNormalFile *first = Normal("a.txt", 1);
    ZuNormalFile *nested = Normal("b.txt", 1);
    // Both zips have the same name apart from letter case, which sets up the lookup below: the
    // outer one must answer first.
    std::unique_ptr<ZuZipFile> zip(Zip("Z.zip", 1, {first, Zip("z.zip", 1, {nested, Normal("c.txt", 1)})}));
    // Counts a.txt, b.txt and c.txt; the zips themselves are not leaves.
    QCOMPARE(zip->GetLeafFiles().size(), 3);
    QVERIFY(ZuZipFile("empty.zip").GetLeafFiles().isEmpty());
    // The zip answers for itself before a child of the same name.
    QCOMPARE(zip->FindFileByName("z.ZIP"), zip.get());
    QCOMPARE(zip->FindFileByName("B.TXT"), nested);
    std::unique_ptr<ZuNormalFile> probe(Normal("b.txt", 0));
    QCOMPARE(zip->MatchFile(*probe), nested);
    // False although the nested b.txt has version 1 and the probe 0: the zip answers for itself,
    // so the question has to go to the leaf that MatchFile returns.
    QVERIFY(!zip->IsNeedDownload(*probe));

    std::unique_ptr<ZuIFile> copy(zip->Clone());
    QCOMPARE(copy->GetLeafFiles().size(), 3);
    QVERIFY(copy->FindFileByName("b.txt") != nested);

    // Removal reaches into the nested zip and gives the object back. The zip is left with 2 leaves
    // while its earlier clone keeps all 3.
    QVERIFY(zip->RemoveFile(nested));
    QVERIFY(!zip->FindFileByName("b.txt"));
    QCOMPARE(nested->GetName(), QString("b.txt"));
    delete nested;
    QCOMPARE(zip->GetLeafFiles().size(), 2);
    QCOMPARE(copy->GetLeafFiles().size(), 3);
}

void TestDeployerModel::autoCommands()
{
    std::unique_ptr<ZuNormalFile> file(Normal("bin/App.exe", 3));
    // Null stands for a file that is not installed, which calls for the close command just as an
    // older version does.
    const auto commands = file->GetAutoCommands(nullptr);
    QCOMPARE(commands.size(), 1);
    QCOMPARE(long(commands.first()->GetCommandKind()), long(CommandClose));
    // The command keeps the whole path, while GetFileName would give only "App.exe".
    QCOMPARE(dynamic_cast<ZuCommandClose *>(commands.first().get())->GetStoredFileName(), QString("bin/App.exe"));
    std::unique_ptr<ZuNormalFile> installed(Normal("bin/app.exe", 3));
    QVERIFY(file->GetAutoCommands(installed.get()).isEmpty());
    // Published 3 against installed 3 gave no command; lowering the installed version to 2 brings
    // it back.
    installed->SetVersion(2);
    QCOMPARE(file->GetAutoCommands(installed.get()).size(), 1);
    // A zip has no close command of its own, even when nothing is installed; its leaves supply
    // them when a configuration is compared.
    std::unique_ptr<ZuZipFile> zip(Zip("z.zip", 3, {Normal("a.exe", 1)}));
    QVERIFY(zip->GetAutoCommands(nullptr).isEmpty());
}

void TestDeployerModel::commandIdentity()
{
    ZuCommandTextCommand text("sh -c true", true);
    std::unique_ptr<ZuICommand> clone(text.Clone());
    QVERIFY(clone->IsEqual(text) && text.IsEqual(*clone));
    dynamic_cast<ZuCommandTextCommand *>(clone.get())
        ->UserDefine(ZuICommandUserDefine_CloseCmd("ignored")); // (false, "") for a text command
    // UserDefine changed the flag and the text, and either difference is enough to end the
    // equality that held right after cloning.
    QVERIFY(!clone->IsEqual(text));
    QVERIFY(!clone->IsExecuteOnce());
    QVERIFY(clone->GetCommandText().isEmpty());

    ZuCommandRegister first("x.dll");
    ZuCommandRegister second("x.dll");
    // Same kind and file, but each constructor call gives a new key; only a clone, which carries
    // the key over, is equal.
    QVERIFY(!first.IsEqual(second));
    std::unique_ptr<ZuICommand> firstClone(first.Clone());
    QVERIFY(first.IsEqual(*firstClone));
    ZuCommandUnRegister other("x.dll");
    *static_cast<CommandData *>(&other) = first;
    QVERIFY(!first.IsEqual(other)); // same key and file, another kind
    QVERIFY(!first.IsNeedTip() && first.GetTipText().isEmpty());

    // The commands marked true are the ones a comparison leaves out when the local configuration
    // already holds an equal one. The text command shows the flag passed to it, here false.
    const QList<QPair<ZuICommand *, bool>> once = {
        {new ZuCommandClose("a"), false},    {new ZuCommandOpen("a"), false},
        {new ZuCommandRemove("a"), true},    {new ZuCommandRegister("a"), true},
        {new ZuCommandUnRegister("a"), true}, {new ZuCommandTextCommand("a", false), false}};
    for (const auto &entry : once) {
        QCOMPARE(entry.first->IsExecuteOnce(), entry.second);
        delete entry.first;
    }
}

void TestDeployerModel::commandFileNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << "x.db" << "x.db";
    QTest::newRow("folder") << "data/x.db" << "x.db";
    // A backslash separates folders just as a slash does, so a Windows path is cut correctly on
    // every platform.
    QTest::newRow("backslash") << "bin\\App.exe" << "App.exe";
    QTest::newRow("empty") << "" << "";
}

void TestDeployerModel::commandFileNames()
{
    QFETCH(QString, stored);
    QFETCH(QString, fileName);
    ZuCommandRemove remove(stored);
    QCOMPARE(remove.GetFileName(), fileName);
    QVERIFY(remove.GetCommandText().isEmpty());
    // A text command never reports a file name, even if its text looks like a path, so it cannot
    // be taken for the namesake of a file command.
    QVERIFY(ZuCommandTextCommand(stored, false).GetFileName().isEmpty());
}

// Start-up commands are never retried: the second fails, the third never runs.
void TestDeployerModel::startupStopsAtTheFirstFailure()
{
    QTemporaryDir dir;
    // The commands below write to the relative path "ran.txt", so the working folder must be dir.
    // Being declared after dir, this object is destroyed first.
    CurrentFolder current(dir.path());
    ZuStartupActive startup;
    // With no commands there is nothing that could fail, so the result is success.
    QVERIFY(startup.Execute());
    startup.InsertCommand(new ZuCommandTextCommand("sh -c \"echo one >> ran.txt\"", false));
    startup.InsertCommand(new ZuCommandTextCommand("no-such-program-of-the-deployer", false));
    startup.InsertCommand(new ZuCommandTextCommand("sh -c \"echo three >> ran.txt\"", false));
    QVERIFY(!startup.Execute());
    // One line shows both halves of the rule: the first command ran exactly once, and the third
    // did not run after the failure.
    QCOMPARE(deployertest::ReadFile(dir.filePath("ran.txt")), QByteArray("one\n"));
}

void TestDeployerModel::startupModeEditing()
{
    ZuStartupUnactive startup;
    QVERIFY(!startup.InsertCommand(nullptr));
    auto *open = startup.InsertCommand(new ZuCommandOpen("app"));
    ZuCommandOpen stranger("app");
    // Commands are looked up by identity, so one with the same kind and file that was never
    // inserted is neither removed nor deleted.
    QVERIFY(!startup.RemoveCommand(&stranger));
    QVERIFY(!startup.DeleteCommand(&stranger));
    std::unique_ptr<ZuIStartup> clone(startup.Clone());
    QCOMPARE(long(clone->GetStartupKind()), long(StartupUnactive));
    QCOMPARE(clone->GetCommands().size(), 1);
    // The clone holds its own commands, so emptying the original below leaves the clone's list of
    // one intact.
    QVERIFY(clone->GetCommands().first() != open);
    QVERIFY(clone->GetCommands().first()->IsEqual(*open));
    QVERIFY(startup.RemoveCommand(open));
    QVERIFY(startup.GetCommands().isEmpty());
    // RemoveCommand passes the object to the caller, who frees it; DeleteCommand on the clone
    // below does that itself.
    delete open;
    QVERIFY(clone->DeleteCommand(clone->GetCommands().first()));
    QVERIFY(clone->GetCommands().isEmpty());
}

void TestDeployerModel::updateModes_data()
{
    QTest::addColumn<long>("kind");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("startupAfter");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("asked");
    // The answer column matters only for kind 2. Kinds 0 and 1 confirm the update although the
    // user would say no, and they must not ask.
    QTest::newRow("wait") << 0L << false << true << true << false;
    QTest::newRow("force") << 1L << false << false << true << false;
    QTest::newRow("could, yes") << 2L << true << false << true << true;
    QTest::newRow("could, no") << 2L << false << false << false << true;
}

void TestDeployerModel::updateModes()
{
    QFETCH(long, kind);
    QFETCH(bool, answer);
    QFETCH(bool, startupAfter);
    QFETCH(bool, confirmed);
    QFETCH(bool, asked);
    const std::unique_ptr<ZuIUpdate> update = Make(&g_RegisterUpdates, kind);
    QVERIFY(update);
    const FakeUpdateUser user("p", answer);
    QCOMPARE(update->IsStartupAfterUpdate(user), startupAfter);
    QCOMPARE(update->ConfirmUpdate(user), confirmed);
    // Both calls above were made with the same user, so one recorded question means that only one
    // of them asks and that it asks once.
    QCOMPARE(user.questions, asked ? QStringList{"p有新版本，是否关闭并立即更新？"} : QStringList());
    std::unique_ptr<ZuIUpdate> clone(update->Clone());
    QCOMPARE(long(clone->GetUpdateKind()), kind);
}

// Starts a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDeployerModel)
#include "tst_deployer_model.moc"
