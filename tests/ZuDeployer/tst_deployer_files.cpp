/*
 * Puts files and small zip archives into a download folder inside a fresh temporary folder, calls
 * OnDownloaded on the matching ZuIFile object and compares its answer with the row's "accepted"
 * column. The single-file test varies kind, presence and listed MD5. The zip test builds a tree of
 * a ZuZipFile and its children, then looks at the disk as well: the files found in the download
 * folder must be the ones the row lists, and a snapshot taken before the call must still hold for
 * the rest. Expected hashes are computed from the same bytes that are written, so no hash is
 * spelled out.
 */
#include "DeployerTestSupport.h"
#include "ZuAdvantageFile.h"
#include "ZuNormalFile.h"
#include "ZuTestSupport.h"
#include "ZuZipFile.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>


// What a file does once it was downloaded: it must list an md5, be there and have that MD5; a
// zip unpacks into the download folder and checks its children the same way.
using namespace zudeployer;
using deployertest::FolderInfoHelper;
using deployertest::MakeZip;
using deployertest::ReadFile;
using deployertest::WriteFile;

namespace {

using Entries = QList<QPair<QString, QByteArray>>;

// Gives lower-case hex, as toHex does; the "capitals" rows upper-case it to show that the
// comparison ignores letter case.
QString Md5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The zip inside a zip, made once so that its MD5 holds for every row.
const QByteArray &InnerZip()
{
    static const QByteArray zip = MakeZip({{"c.txt", "c"}});
    return zip;
}

// Sets the MD5 through the setter and hands back the same pointer, so that a child can be made and
// configured inside an AddChildFile call.
ZuIFile *Child(ZuIFile *file, const QString &md5 = QString())
{
    file->SetFileMD5Str(md5);
    return file;
}

} // namespace

class TestDeployerFiles : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each data row, so no row sees files left by another.
    void init();
    void downloadedFileIsChecked_data();
    void downloadedFileIsChecked();
    void zipUnpacksAndChecks_data();
    void zipUnpacksAndChecks();

private:
    // An empty name gives the download folder itself. It lies one level below the temporary
    // folder, so an entry such as "../x" would land where the snapshot still sees it.
    QString download(const QString &name = QString()) const
    {
        return name.isEmpty() ? m_dir->filePath("download") : m_dir->filePath("download/" + name);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDeployerFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(download()));
}

void TestDeployerFiles::downloadedFileIsChecked_data()
{
    QTest::addColumn<bool>("advantage");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("md5");
    QTest::addColumn<bool>("accepted");
    const QString right = Md5("content");
    // Both kinds get the same six cases, since the MD5 check must not depend on the kind. A
    // present file without a listed MD5 is refused, not waved through.
    for (bool advantage : {false, true}) {
        const char *kind = advantage ? "advantage" : "normal";
        QTest::addRow("%s: right md5", kind) << advantage << true << right << true;
        QTest::addRow("%s: right md5, capitals", kind) << advantage << true << right.toUpper() << true;
        QTest::addRow("%s: wrong md5", kind) << advantage << true << Md5("other") << false;
        QTest::addRow("%s: no md5", kind) << advantage << true << QString() << false;
        QTest::addRow("%s: missing", kind) << advantage << false << QString() << false;
        QTest::addRow("%s: missing, with md5", kind) << advantage << false << right << false;
    }
}

void TestDeployerFiles::downloadedFileIsChecked()
{
    QFETCH(bool, advantage);
    QFETCH(bool, present);
    QFETCH(QString, md5);
    QFETCH(bool, accepted);
    if (present)
        QVERIFY(WriteFile(download("sub/a.txt"), "content"));
    // The cast gives both branches the common type ZuIFile *; two sibling pointer types would not
    // compile in one conditional expression.
    std::unique_ptr<ZuIFile> file(advantage ? static_cast<ZuIFile *>(new ZuAdvantageFile("sub/a.txt", md5, 1))
                                            : new ZuNormalFile("sub/a.txt", md5));
    QCOMPARE(file->OnDownloaded(FolderInfoHelper(download())), accepted);
}

void TestDeployerFiles::zipUnpacksAndChecks_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("archiveMd5");
    QTest::addColumn<QString>("childMd5");
    QTest::addColumn<bool>("nested");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("unpacked");
    const QByteArray plain = MakeZip({{"a.txt", "a"}, {"sub/b.txt", "b"}});
    const QByteArray withInner = MakeZip({{"a.txt", "a"}, {"sub/b.txt", "b"}, {"inner.zip", InnerZip()}});
    // Also expected where a child fails: children are checked after unpacking, so their files stay
    // on disk. A wrong or absent archive MD5 stops earlier and leaves nothing.
    const QStringList all = {"a.txt", "sub/b.txt"};
    // "=": the archive's own MD5.
    const QString right = QStringLiteral("=");
    QTest::newRow("unpacked and checked") << plain << right << Md5("b") << false << true << all;
    QTest::newRow("no md5 anywhere") << plain << QString() << QString() << false << false << QStringList();
    QTest::newRow("archive without md5") << plain << QString() << Md5("b") << false << false << QStringList();
    QTest::newRow("child without md5") << plain << right << QString() << false << false << all;
    QTest::newRow("archive md5 wrong") << plain << Md5("x") << Md5("b") << false << false << QStringList();
    QTest::newRow("child md5 wrong") << plain << right << Md5("x") << false << false << all;
    // The inner archive stays in the folder after unpacking, and its c.txt lands directly in the
    // download folder, not in a subfolder.
    QTest::newRow("a zip in the zip unpacks too")
        << withInner << right << Md5("b") << true << true << QStringList({"a.txt", "sub/b.txt", "inner.zip", "c.txt"});
    const QByteArray withoutB = MakeZip({{"a.txt", "a"}});
    QTest::newRow("child missing from the archive")
        << withoutB << right << Md5("b") << false << false << QStringList({"a.txt"});
    // Unpacking ends at the bad entry: a.txt, listed before it, stays, and sub/b.txt, listed after
    // it, never arrives.
    QTest::newRow("an entry leaving the folder")
        << MakeZip({{"a.txt", "a"}, {"../x", "x"}, {"sub/b.txt", "b"}}) << right << Md5("b") << false << false
        << QStringList({"a.txt"});
    // The MD5 is right here, so the refusal has to come from the unpacking itself.
    QTest::newRow("not a zip") << QByteArray("plain text") << right << Md5("b") << false << false << QStringList();
}

void TestDeployerFiles::zipUnpacksAndChecks()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, archiveMd5);
    QFETCH(QString, childMd5);
    QFETCH(bool, nested);
    QFETCH(bool, accepted);
    QFETCH(QStringList, unpacked);
    QVERIFY(!archive.isEmpty());
    QVERIFY(WriteFile(download("pack.zip"), archive));
    // Taken after pack.zip is written, so the archive belongs to the state that must not change.
    const auto outside = zutest::FolderSnapshot(m_dir->path());

    ZuZipFile zip("pack.zip");
    zip.SetFileMD5Str(archiveMd5 == QLatin1String("=") ? Md5(archive) : archiveMd5);
    zip.AddChildFile(Child(new ZuNormalFile("a.txt", QString()), Md5("a")));
    zip.AddChildFile(Child(new ZuAdvantageFile("sub/b.txt", QString(), 1), childMd5));
    if (nested) {
        // Child returns the base type, so the cast is needed to reach AddChildFile. The inner zip
        // gets its own child before it joins the outer one.
        auto *innerZip = static_cast<ZuZipFile *>(Child(new ZuZipFile("inner.zip"), Md5(InnerZip())));
        innerZip->AddChildFile(Child(new ZuNormalFile("c.txt", QString()), Md5("c")));
        zip.AddChildFile(innerZip);
    }
    QCOMPARE(zip.OnDownloaded(FolderInfoHelper(download())), accepted);

    QStringList found;
    QDirIterator it(download(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(download()).relativeFilePath(it.next()));
    // The test put pack.zip there itself. Both lists are sorted because a directory iterator
    // promises no order.
    found.removeOne("pack.zip");
    found.sort();
    unpacked.sort();
    QCOMPARE(found, unpacked);
    // Nothing appeared or changed beside the download folder.
    auto after = zutest::FolderSnapshot(m_dir->path());
    // Drops just the files that are new below the download folder, such as download/a.txt. A
    // changed pack.zip or a stray x beside the folder stays in the map and fails the comparison.
    // erase already returns the next iterator, so the loop header must not advance it.
    for (auto it = after.begin(); it != after.end();) {
        it = it.key().startsWith(download() + "/") && !outside.contains(it.key()) ? after.erase(it) : std::next(it);
    }
    QCOMPARE(after, outside);
}

QTEST_GUILESS_MAIN(TestDeployerFiles)
#include "tst_deployer_files.moc"
