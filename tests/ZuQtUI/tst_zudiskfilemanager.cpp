// The disk file manager over real temporary folder trees: the tree it builds, what it hands to
// the fillers, and its file and folder operations, after each of which the disk and the tree
// agree and nothing outside the root has changed.
#include "ZuFileAutoLocker.h"
#include "ZuIUiTreeFiller.h"
#include "ZuOpenedUrls.h"
#include "ZuTestFileManager.h"
#include "ZuTestFolder.h"
#include "ZuUiFileFillerT.h"
#include "ZuUiTreeFillerT.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zufile_browser;
using zutest::DiskListing;
using zutest::MakeFolderTree;
using zutest::ReadFile;
using zutest::TreeListing;
using zutest::ZuTestFileManager;

namespace {

// root/ holds the browsed tree, src/ the files to copy in; nothing else may appear beside them.
class Fixture
{
public:
    Fixture()
    {
        root = m_dir.path() + "/root";
        src = m_dir.path() + "/src";
        // An entry is a path, with "=" before the file's content and a closing "/" for a folder.
        // The two files named b.txt differ in content, so an operation that takes the wrong one is
        // noticed.
        QVERIFY(MakeFolderTree(root, {"a/b.txt=a-b", "b.txt=root-b", "c.txt=c", "d/", "report.v1.txt=v1"}));
        // The sources are chosen for their clashes: c.txt has the name of a file in root but other
        // content, same/c.txt has the same name and content, and big is a folder where a file is
        // expected.
        QVERIFY(MakeFolderTree(src, {"x.txt=x", "report.v2.txt=v2", "c.txt=new c", "same/c.txt=c", "big/"}));
        manager = std::make_unique<ZuTestFileManager>(root);
        // Builds the tree from the disk, so the folders must be complete before this.
        manager->Initialize();
    }
    // Names what lies beside root and src, so a path such as "../c.txt" that got through would
    // show up here.
    QStringList outside() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    QString root;
    QString src;
    std::unique_ptr<ZuTestFileManager> manager;

private:
    QTemporaryDir m_dir;
};

} // namespace

// Each case works on temporary folders of its own, so the cases can run alone and in any order.
class TestZuDiskFileManager : public QObject
{
    Q_OBJECT

private slots:
    void treeFollowsTheDisk_data();
    void treeFollowsTheDisk();
    void fillers();
    void operations_data();
    void operations();
    void removedItemsAreRefused();
    void moveWhoseRemoveFails_data();
    void moveWhoseRemoveFails();
    void deleteFollowsTheDisk();
    void linkLoopsAreScannedOnce();
    void openAsksTheDesktop();
    void pathsAndSmallPieces();
};

void TestZuDiskFileManager::treeFollowsTheDisk_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QStringList>("listing");

    // Rules are regular expressions matched against the path relative to the root, and one has to
    // cover the whole path. That is why "b\.txt" leaves a/b.txt in the tree while "a/b\.txt"
    // removes it.
    QTest::newRow("no rules") << QStringList() << QStringList{"a/", "a/b.txt", "c.txt", "d/"};
    QTest::newRow("a file by its path") << QStringList{"a/b\\.txt"} << QStringList{"a/", "c.txt", "d/"};
    QTest::newRow("a rule matches whole paths only") << QStringList{"b\\.txt"}
                                                     << QStringList{"a/", "a/b.txt", "c.txt", "d/"};
    // A folder is matched without the "/" that closes its name in the listings.
    QTest::newRow("a folder") << QStringList{"d"} << QStringList{"a/", "a/b.txt", "c.txt"};
    // One matching rule of the list is enough; "x" matches nothing here. The ".*" also runs across
    // "/", so a/b.txt goes too and the folder a stays behind empty.
    QTest::newRow("a pattern") << QStringList{"x", ".*\\.txt"} << QStringList{"a/", "d/"};
}

void TestZuDiskFileManager::treeFollowsTheDisk()
{
    QFETCH(QStringList, rules);
    QFETCH(QStringList, listing);

    QTemporaryDir dir;
    QVERIFY(MakeFolderTree(dir.path(), {"c.txt", "d/", "a/b.txt"}));
    ZuTestFileManager manager(dir.path() + '/'); // a trailing "/" is dropped
    QCOMPARE(manager.GetDiskPath(), dir.path());
    // The rules must be in place before Initialize(), which scans the disk with them.
    manager.SetIgnoredRuleRegexpList(rules);
    manager.Initialize();
    QCOMPARE(TreeListing(manager), listing);

    // A rebuild sees what changed on disk since.
    QVERIFY(MakeFolderTree(dir.path(), {"e/f.txt"}));
    QVERIFY(QFile::remove(dir.path() + "/c.txt"));
    // With the rules gone, the rebuilt tree must equal the disk in full, including the entries
    // that the rule of this data row had hidden.
    manager.SetIgnoredRuleRegexpList({});
    manager.BuildTreeByDisk();
    QCOMPARE(TreeListing(manager), DiskListing(dir.path()));
}

// The fillers get the root row "文件根目录" with the folders below it, parents first, and per
// folder its subfolders, then its files in name order.
void TestZuDiskFileManager::fillers()
{
    QTemporaryDir dir;
    QVERIFY(MakeFolderTree(dir.path(), {"c.txt", "report.v2.txt", "d/", "a/b.txt", "a/e/"}));
    ZuTestFileManager manager(dir.path());
    manager.Initialize();

    QStringList rows;
    QMap<QString, unsigned long> folderIds;
    // The strings are held by pointer because the vector moves its elements when it grows, while
    // the addresses given out as handles must stay valid.
    std::vector<std::unique_ptr<QString>> handles; // a handle names its row by the row's title
    // The returned handle comes back as the parent of the rows below it. The root row has a null
    // parent, shown as "-".
    ZuUiTreeFillerT tree([&](void *parent, const QString &title, unsigned long id, int count) -> void * {
        rows << QString("%1 > %2 (%3)").arg(parent ? *static_cast<QString *>(parent) : "-", title).arg(count);
        folderIds.insert(title, id);
        handles.push_back(std::make_unique<QString>(title));
        return handles.back().get();
    });
    manager.FillTreeModel(tree);
    // The order is depth first: e comes directly after its parent a and before d, the next folder
    // on the level of a.
    QCOMPARE(rows, (QStringList{"- > 文件根目录 (0)", "文件根目录 > a (0)", "a > e (0)", "文件根目录 > d (0)"}));
    // The ids given to the filler must be the manager's own, since a view uses them later to name
    // the folder it means.
    QCOMPARE(folderIds.value("文件根目录"), manager.FolderId(""));
    QCOMPARE(folderIds.value("e"), manager.FolderId("a/e"));

    QStringList contents;
    manager.rowCmds = {ZuQuickCmd(3, "上传")};
    ZuUiFileFillerT files(
        [&](const QString &title, unsigned long id) {
            contents << "folder " + title;
            QCOMPARE(manager.FindTreeItem(id)->GetTitle(), title);
        },
        [&](const QString &path, const QString &name, const QString &ext, const QList<ZuQuickCmd> &cmds,
            unsigned long id, const ZuFileFillStatus &status) {
            // The path comes in absolute, which is checked below, and is made relative here so
            // that the expected text does not depend on the temporary folder.
            contents << QString("file %1 | %2 | %3%4")
                            .arg(QDir(dir.path()).relativeFilePath(path), name, ext, status.isWarning ? " | new" : "");
            QVERIFY(QFileInfo(path).isAbsolute());
            QCOMPARE(id, manager.FileId(QDir(dir.path()).relativeFilePath(path)));
            // The commands the manager offers for a file must reach each row unchanged.
            QCOMPARE(cmds, manager.rowCmds);
            QVERIFY(status.canDel && !status.hasProgress && status.total == 0 && status.done == 0);
        });
    manager.FillFileView(manager.FolderId(""), files);
    manager.FillFileView(manager.FolderId("a"), files);
    // The id 0 names no folder, so this call must add no rows to the list compared next.
    manager.FillFileView(0, files);
    // The name is split at its last dot: report.v2.txt gives the name "report.v2" and the
    // extension "txt".
    QCOMPARE(contents, (QStringList{"folder a", "folder d", "file c.txt | c | txt",
                                    "file report.v2.txt | report.v2 | txt", "folder e", "file a/b.txt | b | txt"}));

    // A file copied in gets a row marked new.
    QTemporaryDir src;
    QVERIFY(MakeFolderTree(src.path(), {"in.tar.gz"}));
    contents.clear();
    // Given a filler, InsertFile() adds the row for the new file itself, so the view need not be
    // filled again. The list was cleared before, so exactly one row is expected.
    QVERIFY(manager.InsertFile(manager.FolderId("d"), src.path() + "/in.tar.gz", &files));
    QCOMPARE(contents, QStringList{"file d/in.tar.gz | in.tar | gz | new"});
}

void TestZuDiskFileManager::operations_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("item");     // the file or folder acted on, relative to the root
    QTest::addColumn<QString>("argument"); // a source under src/, a name, or folders "from>to"
    QTest::addColumn<bool>("result");
    // added and removed are differences from the listing taken before the operation. Both are
    // empty in rows where nothing may appear or vanish, which covers the refused operations.
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("removed");
    // Files to read after the operation, as "path=content" with the path relative to the root.
    QTest::addColumn<QStringList>("contents");

    using L = QStringList;
    QTest::newRow("insert") << "insert" << "" << "x.txt" << true << L{"x.txt"} << L() << L{"x.txt=x"};
    QTest::newRow("insert into a folder") << "insert" << "a" << "x.txt" << true << L{"a/x.txt"} << L() << L();
    // The two report files differ only between their first and last dots, so a name cut at the
    // first dot would make them clash.
    QTest::newRow("insert keeps every dot") << "insert" << "" << "report.v2.txt" << true << L{"report.v2.txt"} << L()
                                            << L{"report.v1.txt=v1", "report.v2.txt=v2"};
    // The source holds "new c", so the old content "c" proves that the existing file was left
    // alone.
    QTest::newRow("insert never overwrites") << "insert" << "" << "c.txt" << false << L() << L() << L{"c.txt=c"};
    QTest::newRow("insert a missing file") << "insert" << "" << "none.txt" << false << L() << L() << L();
    QTest::newRow("insert a folder") << "insert" << "" << "big" << false << L() << L() << L();

    QTest::newRow("replace") << "replace" << "c.txt" << "c.txt" << true << L() << L() << L{"c.txt=new c"};
    // Replacing a file by identical content is reported as false, although the disk could not look
    // any different afterwards.
    QTest::newRow("replace by the same content") << "replace" << "c.txt" << "same/c.txt" << false << L() << L()
                                                 << L{"c.txt=c"};
    QTest::newRow("replace from a missing file") << "replace" << "c.txt" << "none.txt" << false << L() << L()
                                                 << L{"c.txt=c"};
    QTest::newRow("replace from a folder") << "replace" << "c.txt" << "big" << false << L() << L() << L{"c.txt=c"};

    // For a delete the argument is the folder the file is said to be in, and an empty one means
    // the root.
    QTest::newRow("delete") << "delete" << "c.txt" << "" << true << L() << L{"c.txt"} << L();
    QTest::newRow("delete the file asked for") << "delete" << "b.txt" << "" << true << L() << L{"b.txt"}
                                               << L{"a/b.txt=a-b"};
    // The file is in a, but the root is named as its folder. The call must be refused, and the
    // root's own b.txt must not be deleted in its place.
    QTest::newRow("delete from another folder") << "delete" << "a/b.txt" << "" << false << L() << L()
                                                << L{"a/b.txt=a-b", "b.txt=root-b"};

    QTest::newRow("rename") << "rename" << "c.txt" << "e.txt" << true << L{"e.txt"} << L{"c.txt"} << L{"e.txt=c"};
    QTest::newRow("rename onto a file") << "rename" << "c.txt" << "b.txt" << false << L() << L()
                                        << L{"b.txt=root-b", "c.txt=c"};
    QTest::newRow("rename onto a folder") << "rename" << "c.txt" << "d" << false << L() << L() << L();
    // The new name has to be a single name inside the same folder. Both kinds of slash and ".."
    // are refused, so a rename can neither leave the root nor turn into a move.
    QTest::newRow("rename out of the root") << "rename" << "c.txt" << "../c.txt" << false << L() << L() << L();
    QTest::newRow("rename into a folder") << "rename" << "c.txt" << "a/c.txt" << false << L() << L() << L();
    QTest::newRow("rename to a backslash path") << "rename" << "c.txt" << "..\\c.txt" << false << L() << L() << L();
    QTest::newRow("rename to dot-dot") << "rename" << "c.txt" << ".." << false << L() << L() << L();

    // The folders are written "from>to" and an empty side is the root: ">d" moves from the root
    // into d, and "d>" from d to the root.
    QTest::newRow("move") << "move" << "c.txt" << ">d" << true << L{"d/c.txt"} << L{"c.txt"} << L{"d/c.txt=c"};
    QTest::newRow("move onto a same-named file") << "move" << "b.txt" << ">a" << false << L() << L()
                                                 << L{"a/b.txt=a-b", "b.txt=root-b"};
    QTest::newRow("move from a wrong folder") << "move" << "a/b.txt" << "d>" << false << L() << L() << L();
    // A move to the folder the file is already in is refused, and the file must survive it.
    QTest::newRow("move into its own folder") << "move" << "c.txt" << ">" << false << L() << L() << L{"c.txt=c"};

    QTest::newRow("make a folder") << "mkdir" << "" << "e" << true << L{"e/"} << L() << L();
    QTest::newRow("make a folder in a folder") << "mkdir" << "a" << "e" << true << L{"a/e/"} << L() << L();
    // Files and folders share their names on disk, so a folder cannot take the name of a file.
    QTest::newRow("make a folder over a file") << "mkdir" << "" << "c.txt" << false << L() << L() << L{"c.txt=c"};
    QTest::newRow("make a folder outside the root") << "mkdir" << "" << "../e" << false << L() << L() << L();
    QTest::newRow("make a folder named dot-dot") << "mkdir" << "a" << ".." << false << L() << L() << L();

    QTest::newRow("remove an empty folder") << "rmdir" << "d" << "" << true << L() << L{"d/"} << L();
    // Only an empty folder can be removed; a full one stays with its files, and so does the root.
    QTest::newRow("remove a full folder") << "rmdir" << "a" << "" << false << L() << L() << L();
    QTest::newRow("remove the root") << "rmdir" << "" << "" << false << L() << L() << L();

    QTest::newRow("rename a folder") << "renameDir" << "d" << "f" << true << L{"f/"} << L{"d/"} << L();
    // The paths of the files below a folder change with its name, so the file is expected in both
    // lists, under its old and its new path.
    QTest::newRow("rename a full folder") << "renameDir" << "a" << "f" << true << L{"f/", "f/b.txt"}
                                          << L{"a/", "a/b.txt"} << L{"f/b.txt=a-b"};
    QTest::newRow("rename a folder onto a folder") << "renameDir" << "d" << "a" << false << L() << L() << L();
    QTest::newRow("rename a folder onto a file") << "renameDir" << "d" << "c.txt" << false << L() << L() << L();
    QTest::newRow("rename a folder out of the root") << "renameDir" << "d" << "../f" << false << L() << L() << L();
    QTest::newRow("rename the root") << "renameDir" << "" << "f" << false << L() << L() << L();
}

void TestZuDiskFileManager::operations()
{
    QFETCH(QString, op);
    QFETCH(QString, item);
    QFETCH(QString, argument);
    QFETCH(bool, result);
    QFETCH(QStringList, added);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, contents);

    // Made anew for each data row, so no operation sees what another one left behind.
    Fixture f;
    ZuTestFileManager &m = *f.manager;
    const QStringList before = DiskListing(f.root);
    const QStringList outside = f.outside();
    // Only insert and replace use this path; for the other operations the argument is a name or a
    // folder.
    const QString source = f.src + '/' + argument;
    bool done = false;
    if (op == "insert")
        done = m.InsertFile(m.FolderId(item), source, nullptr);
    else if (op == "replace")
        done = m.ReplaceFile(m.FileId(item), source, nullptr);
    else if (op == "delete")
        done = m.DeleteFile(m.FolderId(argument), m.FileId(item));
    else if (op == "rename")
        done = m.RenameFile(m.FileId(item), argument);
    else if (op == "move")
        done = m.MoveFile(m.FolderId(argument.section('>', 0, 0)), m.FolderId(argument.section('>', 1)), m.FileId(item));
    else if (op == "mkdir")
        done = m.InsertTreeItem(m.FolderId(item), argument);
    else if (op == "rmdir")
        done = m.DeleteTreeItem(m.FolderId(item));
    else if (op == "renameDir")
        done = m.RenameTreeItem(m.FolderId(item), argument);
    QCOMPARE(done, result);

    // The expected listing is the old one plus added and minus removed. For the plain rename,
    // e.txt is appended and c.txt is taken out; sorting then puts e.txt where the listings have
    // it.
    QStringList expected = before + added;
    for (const QString &entry : removed)
        expected.removeAll(entry);
    expected.sort();
    QCOMPARE(DiskListing(f.root), expected);
    // Compared with the same list as the disk, so a tree that was not updated, or was updated
    // although the operation failed, is caught.
    QCOMPARE(TreeListing(m), expected);
    QCOMPARE(f.outside(), outside);
    // The sources must all still be there, whatever the operation: inserting and replacing copy a
    // file and do not move it.
    QCOMPARE(DiskListing(f.src), (QStringList{"big/", "c.txt", "report.v2.txt", "same/", "same/c.txt", "x.txt"}));
    // Everything after the first "=" is content, so the text itself may hold that sign.
    for (const QString &content : contents)
        QCOMPARE(ReadFile(f.root + '/' + content.section('=', 0, 0)), content.section('=', 1).toUtf8());
}

// Ids are never handed out twice: an id kept after its item went is refused by every operation,
// also after a new item of the same name came.
void TestZuDiskFileManager::removedItemsAreRefused()
{
    Fixture f;
    ZuTestFileManager &m = *f.manager;
    const unsigned long root = m.FolderId("");
    const unsigned long d = m.FolderId("d");
    const unsigned long c = m.FileId("c.txt");
    const unsigned long ab = m.FileId("a/b.txt");

    QVERIFY(m.DeleteFile(root, c));
    QVERIFY(m.InsertFile(root, f.src + "/c.txt", nullptr));
    // The new file has the name and folder of the deleted one but must get another id. Otherwise
    // the old id would now act on a file its holder has never seen.
    QVERIFY(m.FileId("c.txt") != c);
    QVERIFY(!m.DeleteFile(root, c));
    QVERIFY(!m.ReplaceFile(c, f.src + "/x.txt", nullptr));
    QVERIFY(!m.RenameFile(c, "z.txt"));
    QVERIFY(!m.MoveFile(root, d, c));
    QVERIFY(!m.OpenFile(c));
    // Had one of the refused calls reached the new file, it would be gone, renamed, moved or hold
    // "x".
    QCOMPARE(ReadFile(f.root + "/c.txt"), QByteArray("new c"));

    // d is empty in the fixture, so it can be removed. Its old id is then tried as the parent of a
    // folder and as the target of a copy and of a move.
    QVERIFY(m.DeleteTreeItem(d));
    QVERIFY(!m.InsertTreeItem(d, "x"));
    QVERIFY(!m.InsertFile(d, f.src + "/x.txt", nullptr));
    // The file is a live one here, so only the removed target folder can be the reason for the
    // refusal.
    QVERIFY(!m.MoveFile(root, d, m.FileId("b.txt")));

    // A rebuild makes new items: the ids of the old ones are refused.
    m.BuildTreeByDisk();
    QVERIFY(!m.FindFileItem(ab));
    // FileId() gives 0 for a path that is not in the tree, so the first half makes sure the file
    // was found again before the ids are compared.
    QVERIFY(m.FileId("a/b.txt") != 0 && m.FileId("a/b.txt") != ab);
    QVERIFY(!m.FindTreeItem(d));
    QCOMPARE(m.FolderId(""), root); // the root stays
    QCOMPARE(TreeListing(m), DiskListing(f.root));
}

void TestZuDiskFileManager::moveWhoseRemoveFails_data()
{
    // Tells whether the file already copied to the target can be removed again when the move has
    // to be undone.
    QTest::addColumn<bool>("copyRemovable");
    QTest::addColumn<QStringList>("listing");

    QTest::newRow("the copy is taken back") << true << QStringList{"a/", "a/b.txt", "b.txt", "d/"};
    QTest::newRow("the copy stays") << false << QStringList{"a/", "a/b.txt", "b.txt", "d/", "d/b.txt"};
}

// A move to another device copies and removes; when the source cannot be removed the move
// fails, and the tree shows what the disk holds.
void TestZuDiskFileManager::moveWhoseRemoveFails()
{
    QFETCH(bool, copyRemovable);
    QFETCH(QStringList, listing);

    QTemporaryDir dir;
    QVERIFY(MakeFolderTree(dir.path(), {"a/b.txt", "b.txt", "d/"}));
    ZuTestFileManager m(dir.path());
    m.Initialize();
    // With renames failing, the manager has to move by copy and remove, as it would between two
    // devices.
    m.failRenames = true;
    // The source cannot be removed, so b.txt stays in the root in both data rows.
    m.failRemovals << dir.path() + "/b.txt";
    if (!copyRemovable)
        m.failRemovals << dir.path() + "/d/b.txt";
    QVERIFY(!m.MoveFile(m.FolderId(""), m.FolderId("d"), m.FileId("b.txt")));
    QCOMPARE(DiskListing(dir.path()), listing);
    QCOMPARE(TreeListing(m), listing);

    // Without a failing remove, the copy and the remove make the move.
    m.failRemovals.clear();
    // Makes room first, because a move onto a file of the same name is refused. Renames still fail
    // here, so the next move also goes by copy and remove.
    QVERIFY(m.DeleteFile(m.FolderId("a"), m.FileId("a/b.txt")));
    QVERIFY(m.MoveFile(m.FolderId(""), m.FolderId("a"), m.FileId("b.txt")));
    // Compared with the disk rather than a fixed list, since d/b.txt is still there in one data
    // row and not in the other.
    QCOMPARE(TreeListing(m), DiskListing(dir.path()));
    QVERIFY(m.FileId("a/b.txt") != 0 && m.FileId("b.txt") == 0);
}

void TestZuDiskFileManager::deleteFollowsTheDisk()
{
    QTemporaryDir dir;
    QVERIFY(MakeFolderTree(dir.path(), {"b.txt", "c.txt"}));
    ZuTestFileManager m(dir.path());
    m.Initialize();

    m.failRemovals << dir.path() + "/b.txt";
    QVERIFY(!m.DeleteFile(m.FolderId(""), m.FileId("b.txt")));
    // The file is still on disk, so its item has to stay in the tree.
    QVERIFY(m.FileId("b.txt") != 0);

    // A file removed by someone else leaves the tree when it is deleted.
    QVERIFY(QFile::remove(dir.path() + "/c.txt"));
    // The result is true although there was nothing left on disk to remove: the wanted state is
    // reached, and the tree has to follow it.
    QVERIFY(m.DeleteFile(m.FolderId(""), m.FileId("c.txt")));
    QCOMPARE(TreeListing(m), DiskListing(dir.path()));
}

// Each folder is scanned once: links to folders inside the root are left out (the folders show
// in their own places), links to folders outside are followed once, and loops end.
void TestZuDiskFileManager::linkLoopsAreScannedOnce()
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/root";
    const QString outside = dir.path() + "/outside";
    QVERIFY(MakeFolderTree(root, {"a/b.txt", "z/y.txt"}));
    QVERIFY(MakeFolderTree(outside, {"o.txt"}));
    // This link and the next lead back to folders that are still being scanned, the root and a
    // itself. Followed blindly, they would never end.
    QVERIFY(QFile::link(root, root + "/a/up"));
    QVERIFY(QFile::link(root + "/a", root + "/a/self"));
    QVERIFY(QFile::link(root + "/z", root + "/a/toz"));
    // Both out and out2 point to the same outside folder. It appears under the first one reached,
    // a/out, and z/out2 is left out.
    QVERIFY(QFile::link(outside, root + "/a/out"));
    QVERIFY(QFile::link(outside, root + "/z/out2"));
    // The outside folder links to itself and back to the root, so a loop must also be noticed
    // after the scan has left the root.
    QVERIFY(QFile::link(outside, outside + "/again"));
    QVERIFY(QFile::link(root, outside + "/back"));
    ZuTestFileManager m(root);
    m.Initialize();
    QCOMPARE(TreeListing(m), (QStringList{"a/", "a/b.txt", "a/out/", "a/out/o.txt", "z/", "z/y.txt"}));
}

void TestZuDiskFileManager::openAsksTheDesktop()
{
    Fixture f;
    // Has to exist before the first OpenFile(), as it collects the URLs that the desktop is asked
    // to open.
    zutest::ZuOpenedUrls opened;
    QVERIFY(f.manager->OpenFile(f.manager->FileId("a/b.txt")));
    QVERIFY(!f.manager->OpenFile(0));
    // Exactly one URL is expected, so the refused id 0 must not have reached the desktop.
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(f.root + "/a/b.txt")});
}

void TestZuDiskFileManager::pathsAndSmallPieces()
{
    Fixture f;
    ZuTestFileManager &m = *f.manager;
    TreeNode *a = m.FindTreeItem(m.FolderId("a"));
    QCOMPARE(ZuADiskFileManager::s_GetRelativePath(a, "x.txt"), QString("a/x.txt"));
    // An empty name still leaves the "/" after the folder, which makes the result usable as a
    // prefix.
    QCOMPARE(ZuADiskFileManager::s_GetRelativePath(a, ""), QString("a/"));
    // The root adds nothing to a relative path, not even a leading "/".
    QCOMPARE(ZuADiskFileManager::s_GetRelativePath(&m.GetRootItem(), "x.txt"), QString("x.txt"));
    QCOMPARE(m.GetFileDiskPath("b.txt"), f.root + "/b.txt");
    QVERIFY(f.root.startsWith('/'));
    // This manager is never initialized, so the path comes from joining strings and /data need not
    // exist.
    QCOMPARE(ZuTestFileManager("/data").GetFileDiskPath("b.txt"), QString("/data/b.txt"));

    // The search ignores case, but the item keeps its name as it is on disk, b.txt and not B.TXT.
    FileItem *found = m.FindFileByRelativePath("A/B.TXT");
    QVERIFY(found);
    QCOMPARE(found->GetTitle(), QString("b.txt"));
    QCOMPARE(found->GetParentTreeItem(), a);
    QCOMPARE(m.SortTreeItemFiles(nullptr), QList<FileItem *>());

    // The value is the done part of the total, 50 / 200 = 0.25. A total of zero or below gives 0.0
    // and is not divided by.
    QCOMPARE(ZuFileFillSize(0, 5).GetProcess(), 0.0);
    QCOMPARE(ZuFileFillSize(-3, 5).GetProcess(), 0.0);
    QCOMPARE(ZuFileFillSize(200, 50).GetProcess(), 0.25);

    const QUuid id = QUuid::createUuid();
    {
        // The lock is taken in the constructor and released at the end of the block. Comparing the
        // whole list of calls shows that there was exactly one until then.
        ZuFileAutoLocker lock(id, m);
        QCOMPARE(m.calls, QStringList{"lock " + id.toString() + " on"});
    }
    QCOMPARE(m.calls.last(), "lock " + id.toString() + " off");
}

QTEST_MAIN(TestZuDiskFileManager)
#include "tst_zudiskfilemanager.moc"
