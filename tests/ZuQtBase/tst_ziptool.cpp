/*
 * Runs Qt Test cases against ZuZipTool and ZuZipFileTreeItem: packing lists and trees of files,
 * unpacking archives, and refusing ones that are broken or point outside the target folder. The
 * helpers write, read and list files on disk, and craft() builds archives through QuaZip directly,
 * so unpacking is also tested on input the tool did not produce. Rows from a _data slot reach the
 * test of the same name through QFETCH; for archives a row carries a function that makes one. Each
 * row works in its own temporary folder, set up by init() and removed by cleanup().
 */
#include "ZuZipTool.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

bool writeFile(const QString &path, const QByteArray &data)
{
    // QFile::open() does not create missing folders, so the parents have to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    // The marker keeps a missing file distinct from an empty one; with a plain empty result, a
    // lost empty.txt would pass the round trip.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns names in archive order, with folder entries keeping their trailing slash. An archive
// that cannot be opened gives an empty list, just like one without entries.
QStringList entryNames(const QString &zipPath)
{
    QuaZip zip(zipPath);
    QStringList names;
    if (zip.open(QuaZip::mdUnzip)) {
        for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile())
            names.append(zip.getCurrentFileName());
    }
    return names;
}

// Paths of every file (and, with folders, every folder) under root, relative to it.
QStringList listTree(const QString &root, bool folders = false)
{
    QStringList paths;
    // The flag switches the filter instead of widening it: with folders set, only folders are
    // listed, so a caller that wants both calls twice. Hidden entries are included so that
    // leftover dot files show up too.
    QDirIterator it(root, (folders ? QDir::Dirs : QDir::Files) | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(root).relativeFilePath(it.next()));
    // QDirIterator promises no order, and callers compare against fixed lists.
    paths.sort();
    return paths;
}

// One entry of an archive written byte by byte as another zip tool could have written it.
struct Entry
{
    QString name;
    QByteArray data;
    // 0 stores the data uncompressed.
    int method = Z_DEFLATED;
    // Raw entries go in as they are, with this checksum (the data's own unless told otherwise).
    bool raw = false;
    // Counts only for raw entries, where a value left at 0 is recorded as 0; otherwise the zip
    // library computes the checksum while writing.
    quint32 crc = 0;
};

// The name must end in a slash, since that is what marks a folder in a zip archive.
Entry folderEntry(const QString &name)
{
    return {name, QByteArray(), 0};
}

// Stored and raw: the bytes stay readable and only the recorded checksum is wrong. Without raw,
// the library would record the correct one.
Entry badChecksumEntry(const QString &name, const QByteArray &data)
{
    return {name, data, 0, true, 0xdeadbeef};
}

// Writes the entries in list order and gives up at the first failure. Names are not checked or
// normalised here, so "../evil.txt" goes in as it stands.
bool craft(const QString &zipPath, const QList<Entry> &entries)
{
    QuaZip zip(zipPath);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const Entry &entry : entries) {
        QuaZipNewInfo info(entry.name);
        // A raw entry records this size as given, because the library does not see the unpacked
        // data.
        info.uncompressedSize = entry.data.size();
        QuaZipFile file(&zip);
        // Level -1 is zlib's default compression; stored entries use 0.
        if (!file.open(QIODevice::WriteOnly, info, nullptr, entry.crc, entry.method, entry.method ? -1 : 0,
                       entry.raw)
            || file.write(entry.data) != entry.data.size())
            return false;
        // Closing completes the entry, so its error code is final only afterwards.
        file.close();
        if (file.getZipError() != ZIP_OK)
            return false;
    }
    // The central directory is written on close, so success can be judged only after it.
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

QByteArray randomBytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run. Random bytes hardly compress, so the
    // archive ends up about as large as the data, which the truncated archive row relies on.
    QRandomGenerator generator(42);
    for (char &c : data)
        c = char(generator.bounded(256));
    return data;
}

// Every archive path a tree gives its files.
void collectPaths(const ZuZipFileTreeItem &item, QStringList &paths)
{
    // An item keeps source paths; the archive path joins the folder titles with the bare file
    // name. Files come before sub-folders, so callers sort the result before comparing.
    for (const QString &file : item.GetFiles())
        paths.append(ZuZipFileTreeItem::s_GetRelativePath(&item, QFileInfo(file).fileName()));
    for (const ZuZipFileTreeItem *child : item.GetChildItems())
        collectPaths(*child, paths);
}

using ArchiveMaker = std::function<bool(const QString &zipPath, const QString &outside)>;

} // namespace

// Lets QVariant hold the function, which test columns require; it has to stand outside the unnamed
// namespace. Rows hold makers instead of finished archives because Qt Test runs _data slots before
// init(), when there is no temporary folder yet. The second argument is a work folder in
// archiveMadeElsewhere() and a folder outside the target in hostileArchives().
Q_DECLARE_METATYPE(ArchiveMaker)

class TestZipTool : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void treeRoundTrip_data();
    void treeRoundTrip();
    void flatArchive();
    void treeFromPaths_data();
    void treeFromPaths();
    void treeItems();
    void archiveMadeElsewhere_data();
    void archiveMadeElsewhere();
    void hostileArchives_data();
    void hostileArchives();

private:
    // Usable only between init() and cleanup(); m_dir is null outside that span.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestZipTool::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestZipTool::cleanup()
{
    m_dir.reset();
}

void TestZipTool::treeRoundTrip_data()
{
    // All three endings must unpack into the same folder. On Unix a backslash is a legal name
    // character, so the last row would otherwise end up in a folder called "nested\".
    QTest::addColumn<QString>("folderEnd");
    QTest::newRow("target without trailing separator") << QString();
    QTest::newRow("target with trailing /") << QStringLiteral("/");
    QTest::newRow("target with trailing \\") << QStringLiteral("\\");
}

void TestZipTool::treeRoundTrip()
{
    QFETCH(QString, folderEnd);
    const QString source = path(QStringLiteral("源 文件夹"));
    // QMap keeps its keys sorted, so files.keys() can be compared directly with sorted listings.
    // The big file has 3145728 + 17 = 3145745 bytes, an odd size that cannot end exactly on an
    // even block boundary.
    const QMap<QString, QByteArray> files = {
        {QStringLiteral("a b.txt"), "spaces"},
        {QStringLiteral("中文 名字.txt"), "中文内容"},
        {QStringLiteral("empty.txt"), QByteArray()},
        {QStringLiteral("子 目录/内 容.txt"), "inside"},
        {QStringLiteral("子 目录/深/big.bin"), randomBytes(3 * 1048576 + 17)}, // more than one block
    };
    QStringList sources;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QVERIFY(writeFile(source + QLatin1Char('/') + it.key(), it.value()));
        sources.append(source + QLatin1Char('/') + it.key());
    }

    QStringList outside;
    const auto tree = ZuZipFileTreeItem::s_CreateNewZuZipFileTree(sources, source, outside);
    QVERIFY(outside.isEmpty());
    const QString zipPath = path(QStringLiteral("树 tree.zip"));
    QVERIFY(ZuZipTool::s_ZipFiles(*tree, zipPath));
    QStringList names = entryNames(zipPath);
    names.sort();
    // Equality also shows that the tool writes no entries for folders, such as "子 目录/".
    QCOMPARE(names, files.keys());

    // Neither folder level exists yet, so unpacking has to create both.
    const QString target = path(QStringLiteral("目标 out/nested"));
    QVERIFY(ZuZipTool::s_UnZipFiles(zipPath, target + folderEnd));
    QCOMPARE(listTree(target), files.keys());
    // QVERIFY2 names the file that differs, where the contents themselves would tell little.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY2(readFile(target + QLatin1Char('/') + it.key()) == it.value(), qPrintable(it.key()));
}

void TestZipTool::flatArchive()
{
    const QString a = path(QStringLiteral("one/a.txt"));
    const QString b = path(QStringLiteral("two/b 乙.txt"));
    QVERIFY(writeFile(a, "a"));
    QVERIFY(writeFile(b, "b"));

    const QString zipPath = path(QStringLiteral("flat.zip"));
    // Entries follow the list order and lose their folders: two/b 乙.txt becomes "b 乙.txt".
    QVERIFY(ZuZipTool::s_ZipFiles(QStringList{a, b}, zipPath));
    QCOMPARE(entryNames(zipPath), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b 乙.txt")}));

    // A missing file stops the archive; what was written before it stays.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("无法打开现有文件")));
    // Reusing zipPath shows that the old archive is replaced: its "b 乙.txt" is gone, and b, listed
    // after the missing file, is not reached. The test also fails if the announced debug message
    // does not appear.
    QVERIFY(!ZuZipTool::s_ZipFiles(QStringList{a, path(QStringLiteral("missing.txt")), b}, zipPath));
    QCOMPARE(entryNames(zipPath), QStringList{QStringLiteral("a.txt")});

    // A tool: a file at the top and a folder holding another one.
    ZuZipTool tool;
    tool.AddFile(a);
    ZuZipFileTreeItem *sub = tool.AddFileTreeItem(new ZuZipFileTreeItem(QStringLiteral("sub")));
    QVERIFY(sub);
    // The folder in the archive comes from the item's title "sub", not from the source folder
    // "two".
    sub->AddFile(b);
    QVERIFY(tool.ZipFiles(zipPath));
    QCOMPARE(entryNames(zipPath), (QStringList{QStringLiteral("a.txt"), QStringLiteral("sub/b 乙.txt")}));
}

void TestZipTool::treeFromPaths_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("outside");

    // /database and /data2 begin with the text "/data" without lying inside it, so comparing bare
    // prefixes would wrongly accept them.
    const QStringList unixFiles = {QStringLiteral("/data/a.txt"),    QStringLiteral("/data/x/b.txt"),
                                   QStringLiteral("/data/X/c.txt"),  QStringLiteral("/e.txt"),
                                   QStringLiteral("/database/f.txt"), QStringLiteral("/data2/g.txt")};
    // Sorted by character code, as the test sorts its result: X (88), a (97), x (120).
    const QStringList unixPaths = {QStringLiteral("X/c.txt"), QStringLiteral("a.txt"), QStringLiteral("x/b.txt")};
    const QStringList unixOutside = {QStringLiteral("/e.txt"), QStringLiteral("/database/f.txt"),
                                     QStringLiteral("/data2/g.txt")};
    QTest::newRow("folder names differing in case stay apart")
        << QStringLiteral("/data") << unixFiles << unixPaths << unixOutside;
    QTest::newRow("base ending in a separator") << QStringLiteral("/data/") << unixFiles << unixPaths << unixOutside;
    // Archive paths use forward slashes whatever the input used, while files outside the base come
    // back spelled as given.
    QTest::newRow("backslash paths")
        << QStringLiteral("C:\\data")
        << QStringList{QStringLiteral("C:\\data\\a.txt"), QStringLiteral("C:\\data\\x\\b.txt"),
                       QStringLiteral("C:\\data\\x\\c.txt"), QStringLiteral("D:\\e.txt")}
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("x/b.txt"), QStringLiteral("x/c.txt")}
        << QStringList{QStringLiteral("D:\\e.txt")};
    // The base reduces to /data, and /data/x/../y/b.txt to y/b.txt inside it. /data/../etc/passwd
    // leads to /etc/passwd, so it is outside but returned unreduced. The base itself counts as
    // outside, too.
    QTest::newRow("dots and doubled separators")
        << QStringLiteral("/data/./sub/..//")
        << QStringList{QStringLiteral("/data//a.txt"), QStringLiteral("/data/x/../y/b.txt"),
                       QStringLiteral("/data/../etc/passwd"), QStringLiteral("/data")}
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("y/b.txt")}
        << QStringList{QStringLiteral("/data/../etc/passwd"), QStringLiteral("/data")};
}

void TestZipTool::treeFromPaths()
{
    QFETCH(QString, base);
    QFETCH(QStringList, files);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, outside);

    QStringList gotOutside;
    const auto tree = ZuZipFileTreeItem::s_CreateNewZuZipFileTree(files, base, gotOutside);
    // The untitled root keeps the base folder's own name out of the archive paths.
    QVERIFY(tree->GetTitle().isEmpty());
    QStringList gotPaths;
    collectPaths(*tree, gotPaths);
    gotPaths.sort();
    QCOMPARE(gotPaths, paths);
    // Not sorted, so the input order of the outside files is checked as well.
    QCOMPARE(gotOutside, outside);
}

void TestZipTool::treeItems()
{
    ZuZipFileTreeItem root;
    QCOMPARE(root.AddChildItem(nullptr), nullptr);
    ZuZipFileTreeItem *a = root.AddChildItem(new ZuZipFileTreeItem(QStringLiteral("a")));
    QCOMPARE(a->GetParent(), &root);
    QCOMPARE(root.GetChildItemByIndex(0), a);
    // With one child, this asks for index 1, just past the end.
    QCOMPARE(root.GetChildItemByIndex(root.GetChildCount()), nullptr);
    QCOMPARE(root.GetChildItemByIndex(-1), nullptr);
    // The path stops at the first folder without a title.
    ZuZipFileTreeItem *untitled = a->AddChildItem(new ZuZipFileTreeItem());
    // The chain is root, a, untitled, c. Going up from c ends at the untitled item, so "a" does
    // not appear in the path.
    ZuZipFileTreeItem *c = untitled->AddChildItem(new ZuZipFileTreeItem(QStringLiteral("c")));
    QCOMPARE(ZuZipFileTreeItem::s_GetRelativePath(c, QStringLiteral("f.txt")), QStringLiteral("c/f.txt"));
    QCOMPARE(ZuZipFileTreeItem::s_GetRelativePath(a, QStringLiteral("f.txt")), QStringLiteral("a/f.txt"));
}

void TestZipTool::archiveMadeElsewhere_data()
{
    QTest::addColumn<ArchiveMaker>("make");

    // Folder entries of their own, empty folders, a Windows path, a stored (not deflated) entry,
    // and a file whose folders have no entries.
    QTest::newRow("written entry by entry") << ArchiveMaker([](const QString &zipPath, const QString &) {
        return craft(zipPath, {folderEntry(QStringLiteral("empty folder/")), folderEntry(QStringLiteral("深 层/")),
                               folderEntry(QStringLiteral("深 层/空/")), {QStringLiteral("files\\win.txt"), "windows"},
                               {QStringLiteral("stored.txt"), "stored", 0},
                               {QStringLiteral("nested/a/b.txt"), "nested"}});
    });
    // Builds the same tree on disk as the crafted row, so one set of expected results serves both.
    QTest::newRow("made by the zip program") << ArchiveMaker([](const QString &zipPath, const QString &work) {
        const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
        if (zip.isEmpty())
            return false;
        const QString source = work + QStringLiteral("/zip source");
        QDir().mkpath(source + QStringLiteral("/empty folder"));
        QDir().mkpath(source + QStringLiteral("/深 层/空"));
        if (!writeFile(source + QStringLiteral("/files/win.txt"), "windows")
            || !writeFile(source + QStringLiteral("/stored.txt"), "stored")
            || !writeFile(source + QStringLiteral("/nested/a/b.txt"), "nested"))
            return false;
        QProcess process;
        // Running inside the source folder with "." keeps entry names relative to it. With -r the
        // program also adds entries for folders, which is how the empty ones get in.
        process.setWorkingDirectory(source);
        process.start(zip, {QStringLiteral("-r"), QStringLiteral("-q"), zipPath, QStringLiteral(".")});
        return process.waitForFinished(30000) && process.exitCode() == 0;
    });
}

void TestZipTool::archiveMadeElsewhere()
{
    QFETCH(ArchiveMaker, make);
    const QString zipPath = path(QStringLiteral("elsewhere.zip"));
    // A maker returns false both for a missing program and for a real failure. Only the former is
    // skipped, and it is recognised by the row's name, so renaming that row breaks the skip.
    if (!make(zipPath, m_dir->path())) {
        if (QByteArray(QTest::currentDataTag()).contains("zip program")
            && QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty())
            QSKIP("the zip program is not installed");
        QFAIL("could not make the archive");
    }
    // Makes sure the archive really has an entry for the empty folder, without which the folder
    // check below would prove nothing.
    QVERIFY(entryNames(zipPath).contains(QStringLiteral("empty folder/")));

    const QString target = path(QStringLiteral("target"));
    QVERIFY(ZuZipTool::s_UnZipFiles(zipPath, target));
    QCOMPARE(listTree(target, true),
             (QStringList{QStringLiteral("empty folder"), QStringLiteral("files"), QStringLiteral("nested"),
                          QStringLiteral("nested/a"), QStringLiteral("深 层"), QStringLiteral("深 层/空")}));
    QCOMPARE(listTree(target), (QStringList{QStringLiteral("files/win.txt"), QStringLiteral("nested/a/b.txt"),
                                            QStringLiteral("stored.txt")}));
    QCOMPARE(readFile(target + QStringLiteral("/files/win.txt")), QByteArray("windows"));
    QCOMPARE(readFile(target + QStringLiteral("/stored.txt")), QByteArray("stored"));
    QCOMPARE(readFile(target + QStringLiteral("/nested/a/b.txt")), QByteArray("nested"));
}

void TestZipTool::hostileArchives_data()
{
    QTest::addColumn<ArchiveMaker>("make");

    // Turns a function that lists entries into a maker. Captures inside makers are by value
    // because they run after this slot has returned.
    const auto entries = [](const std::function<QList<Entry>(const QString &outside)> &list) {
        return ArchiveMaker([list](const QString &zipPath, const QString &outside) { return craft(zipPath, list(outside)); });
    };
    // ok.txt comes first, so it may already be unpacked when the bad entry is met.
    const auto climbing = [&](const QString &name) {
        return entries([name](const QString &) { return QList<Entry>{{QStringLiteral("ok.txt"), "ok"}, {name, "evil"}}; });
    };
    QTest::newRow("parent folder") << climbing(QStringLiteral("../evil.txt"));
    QTest::newRow("climbing out from a sub-folder") << climbing(QStringLiteral("sub/../../evil.txt"));
    QTest::newRow("parent folder with backslashes") << climbing(QStringLiteral("sub\\..\\..\\evil.txt"));
    // The resolved path begins with the target's own path text, so a prefix test without a
    // separator would let it through.
    QTest::newRow("sibling folder with the same start") << climbing(QStringLiteral("../target2/evil.txt"));
    QTest::newRow("folder entry climbing out") << climbing(QStringLiteral("../made/"));
    QTest::newRow("drive letter") << climbing(QStringLiteral("C:\\evil.txt"));
    QTest::newRow("absolute path") << entries([](const QString &outside) {
        return QList<Entry>{{outside + QStringLiteral("/evil.txt"), "evil"}};
    });
    QTest::newRow("absolute folder entry") << entries([](const QString &outside) {
        return QList<Entry>{folderEntry(outside + QStringLiteral("/made/"))};
    });
    QTest::newRow("truncated archive") << ArchiveMaker([](const QString &zipPath, const QString &) {
        if (!craft(zipPath, {{QStringLiteral("ok.txt"), randomBytes(100000)}}))
            return false;
        QFile file(zipPath);
        // The directory at the end of the archive is lost: of slightly over 100000 bytes about
        // 60000 remain, and the cut falls inside the file data.
        return file.resize(file.size() * 6 / 10);
    });
    // "new content" is neither of the two results the test accepts for ok.txt, so the old file
    // must survive the checksum failure.
    QTest::newRow("bad checksum") << entries([](const QString &) {
        return QList<Entry>{badChecksumEntry(QStringLiteral("ok.txt"), "new content")};
    });
    // Raw mode writes random bytes unchanged but labels them as deflated, so decompression itself
    // has to fail.
    QTest::newRow("damaged deflate stream") << entries([](const QString &) {
        return QList<Entry>{{QStringLiteral("ok.txt"), randomBytes(4096), Z_DEFLATED, true, 0}};
    });
}

void TestZipTool::hostileArchives()
{
    QFETCH(ArchiveMaker, make);
    const QString outside = path(QStringLiteral("outside"));
    const QString target = path(QStringLiteral("target"));
    // These folders exist beforehand so that a stray write would succeed and be noticed, not fail
    // for want of a folder.
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(QDir().mkpath(path(QStringLiteral("target2"))));
    // An existing file shows whether a failed unpack damages what was there.
    QVERIFY(writeFile(target + QStringLiteral("/ok.txt"), "old content"));
    const QString zipPath = path(QStringLiteral("hostile.zip"));
    QVERIFY(make(zipPath, outside));

    QVERIFY(!ZuZipTool::s_UnZipFiles(zipPath, target));

    // Nothing outside the target folder, and no half-written file inside it.
    QCOMPARE(listTree(m_dir->path(), true),
             (QStringList{QStringLiteral("outside"), QStringLiteral("target"), QStringLiteral("target2")}));
    QCOMPARE(listTree(m_dir->path()), (QStringList{QStringLiteral("hostile.zip"), QStringLiteral("target/ok.txt")}));
    const QByteArray ok = readFile(target + QStringLiteral("/ok.txt"));
    // ok.txt must be whole, either old or new. "ok" can occur only in rows where a good entry
    // precedes the bad one.
    QVERIFY2(ok == "old content" || ok == "ok", ok.constData());
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc include must follow
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestZipTool)
#include "tst_ziptool.moc"
