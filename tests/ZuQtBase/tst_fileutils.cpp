/*
 * Runs the MD5 helper, the recursive folder removal and the choice of a runtime folder against
 * real files in temporary folders. writeFile builds the trees, and the checks then look at what is
 * left on disk. Two cases depend on process-wide state: the read-only case reruns itself in a
 * child process when it finds itself root, and the runtime folder case swaps environment variables
 * and puts them back before it compares. That is why main is written by hand and deals with the
 * root rights before anything else.
 */
#include "FileMD5.h"
#include "ZuBaseFunction.h"
#include "ZuTestChild.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Missing parent folders are made first, so a caller can name a nested path directly. False means
// that the file did not open or took fewer bytes than given.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}
} // namespace

class TestFileUtils : public QObject
{
    Q_OBJECT

private slots:
    void md5_data();
    void md5();
    void md5OfMissingFile();
    void removeTree();
    void removeMissingFolder();
    void linksAreRemovedNotFollowed();
    void readOnlyFileStopsRemoval();
    void runtimeFolder_data();
    void runtimeFolder();
};

// MD5 works on 64-byte blocks: 4096 bytes fill 64 of them exactly, while 10000 bytes make 156
// blocks and leave 16 bytes over.
void TestFileUtils::md5_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("abc") << QByteArray("abc");
    QTest::newRow("one block") << QByteArray(4096, 'q');
    // The array starts with undefined bytes, so the loop has to write every one of them before the
    // row is stored.
    QByteArray random(10000, Qt::Uninitialized);
    for (char &c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    QTest::newRow("10000 random bytes") << random;
}

void TestFileUtils::md5()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    QVERIFY(writeFile(path, content));

    const FileMD5 md5(path);
    // Qt hashes the same bytes for comparison, so the random row needs no stored digest.
    QCOMPARE(md5.GetMD5(), QCryptographicHash::hash(content, QCryptographicHash::Md5));
    QCOMPARE(md5.GetMD5Str().size(), 32);
    // The two fixed texts also pin the lower-case hexadecimal form, which the comparison of raw
    // digests does not cover.
    if (content.isEmpty())
        QCOMPARE(md5.GetMD5Str(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    if (content == "abc")
        QCOMPARE(md5.GetMD5Str(), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

void TestFileUtils::md5OfMissingFile()
{
    const FileMD5 md5(QStringLiteral("/no/such/file"));
    // A null digest tells an unreadable file from an empty one, which has a real digest.
    QVERIFY(md5.GetMD5().isNull());
    QVERIFY(md5.GetMD5Str().isEmpty());
}

void TestFileUtils::removeTree()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("tree"));
    QVERIFY(writeFile(root + QStringLiteral("/a.txt"), "a"));
    // A default QDir listing leaves hidden files out, and one left behind would keep the folder
    // from being removed.
    QVERIFY(writeFile(root + QStringLiteral("/.hidden"), "h"));
    QVERIFY(writeFile(root + QStringLiteral("/one/b.txt"), "b"));
    QVERIFY(writeFile(root + QStringLiteral("/one/two/名字 c.txt"), "c"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/one/two/three")));

    QVERIFY(zubasefunction::RemoveDirWithContent(root));
    QVERIFY(!QFileInfo::exists(root));
}

void TestFileUtils::removeMissingFolder()
{
    // A folder that is not there counts as removed.
    QVERIFY(zubasefunction::RemoveDirWithContent(QStringLiteral("/no/such/folder")));
}

void TestFileUtils::linksAreRemovedNotFollowed()
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(writeFile(outside + QStringLiteral("/keep.txt"), "keep"));
    const QString root = dir.filePath(QStringLiteral("tree"));
    QVERIFY(writeFile(root + QStringLiteral("/x.txt"), "x"));
    // The target lies beside the tree, so keep.txt survives only if the link itself is deleted and
    // not what it leads to.
    QVERIFY(QFile::link(outside, root + QStringLiteral("/folder-link")));
    QVERIFY(QFile::link(outside + QStringLiteral("/keep.txt"), root + QStringLiteral("/file-link")));
    // QFileInfo::exists() is false for a link without a target, so a removal relying on it would
    // leave this entry and fail on the folder.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), root + QStringLiteral("/broken-link")));

    QVERIFY(zubasefunction::RemoveDirWithContent(root));
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
}

void TestFileUtils::readOnlyFileStopsRemoval()
{
    if (geteuid() == 0) {
        // Root may delete read-only files, so the case can only arise for another user: the
        // case runs again in a child that gives up root.
        const zutest::ZuTestChildOutcome child = zutest::RunTestFunctionWithoutRoot(QStringLiteral("readOnlyFileStopsRemoval"));
        // Only a child that could not be set up skips the case; any other trouble fails it with
        // the child's output.
        if (!child.ran && child.output.startsWith(QLatin1String("the child could not set itself up")))
            QSKIP("the system does not let this root give up its rights");
        QVERIFY2(child.passed, qPrintable(child.output));
        return;
    }
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("tree"));
    const QString locked = root + QStringLiteral("/sub/locked.txt");
    QVERIFY(writeFile(locked, "l"));
    // POSIX lets the owner unlink a read-only file in a writable folder, so the refusal must come
    // from a check that RemoveDirWithContent makes itself.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner));

    QVERIFY(!zubasefunction::RemoveDirWithContent(root));
    QVERIFY(QFileInfo::exists(locked));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner);
}

void TestFileUtils::runtimeFolder_data()
{
    // An empty text means nothing, "file" and "link" mean themselves, and anything else is an
    // octal mode for a folder.
    QTest::addColumn<QString>("before"); // what the temporary folder holds under the name
    QTest::addColumn<bool>("taken");
    QTest::newRow("nothing: made") << "" << true;
    QTest::newRow("a private folder") << "0700" << true;
    QTest::newRow("a folder others may enter") << "0755" << false;
    QTest::newRow("a file") << "file" << false;
    QTest::newRow("a link to a private folder") << "link" << false;
}

// Without XDG_RUNTIME_DIR a program takes "runtime-<uid>" in the temporary folder, made private,
// but nothing there that another user could have put in its way.
void TestFileUtils::runtimeFolder()
{
    QFETCH(QString, before);
    QFETCH(bool, taken);
    QTemporaryDir temp;
    // qgetenv gives a null array for an unset variable, which restore() below tells apart from an
    // empty one.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString folder = temp.filePath(QStringLiteral("runtime-") + QString::number(getuid()));
    if (before == QLatin1String("file")) {
        QVERIFY(writeFile(folder, "x"));
    } else if (before == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(temp.filePath(QStringLiteral("elsewhere"))));
        // The target gets mode 0700, so being a link is the one reason left to refuse it.
        QVERIFY(QFile::setPermissions(temp.filePath(QStringLiteral("elsewhere")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::link(temp.filePath(QStringLiteral("elsewhere")), folder));
    } else if (!before.isEmpty()) {
        QVERIFY(QDir().mkpath(folder));
        // mkpath is subject to the umask, so chmod sets the exact mode; "0755" read in base 8 is
        // 493.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), before.toUInt(nullptr, 8)) == 0);
    }

    const bool result = zubasefunction::EnsureRuntimeDirectory();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Taken, the variable stays for the next row: each row starts without it again.
    const bool kept = zubasefunction::EnsureRuntimeDirectory();
    const auto restore = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    // A failed QCOMPARE returns at once, so the environment is put back before the first one.
    restore("TMPDIR", oldTemp);
    restore("XDG_RUNTIME_DIR", oldRuntime);
    QCOMPARE(result, taken);
    QCOMPARE(runtime, taken ? folder : QString());
    QCOMPARE(kept, taken);
    struct stat status;
    // lstat does not follow links: the link row looks at the link itself, and refused entries must
    // still be there.
    QVERIFY(::lstat(QFile::encodeName(folder).constData(), &status) == 0);
    // The mask drops the file type bits: 040700 & 07777 is 0700.
    if (taken)
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
}

int main(int argc, char *argv[])
{
    // Comes before the application object, so Qt starts with the user rights the process goes on
    // with.
    zutest::GiveUpRootIfAsked();
    QCoreApplication app(argc, argv);
    TestFileUtils test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fileutils.moc"
