// The cabinet's records: field lists, text forms, defaults, working-copy names and the folder
// tree's ownership.
#include "CatalogTree.h"
#include "DBFile.h"
#include "FakeFileManager.h"
#include "FileMD5.h"
#include "FileTask.h"
#include "FlowTable.h"
#include "QtSoapSimpleType.h"
#include "QtSoapStruct.h"
#include "ZuSmartList.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace file_browser;

namespace {

QStringList names(const ZuFieldsObject &record)
{
    return record.GetFieldNameList();
}

// Scans the fields in order and returns the first match, or a null pointer if no field has that
// name. Callers dereference the result unchecked, so a misspelt name crashes the test. The
// returned field works on the record itself: a FromString() on it changes the record's member,
// although the record is passed as const.
ZuFieldPtr fieldNamed(const ZuFieldsObject &record, const QString &name)
{
    for (const ZuFieldPtr &field : record.Fields()) {
        if (field->GetName() == name)
            return field;
    }
    return {};
}

// A folder that notes its destruction.
struct NotedFolder : CatalogTreeItem
{
    // The counter stays with the caller and must outlive the folder, since the destructor writes
    // through the pointer.
    explicit NotedFolder(int *destroyed)
        : m_destroyed(destroyed)
    {
    }
    // With override, this compiles only while the base destructor is virtual, which deletion
    // through a base pointer depends on.
    ~NotedFolder() override { ++*m_destroyed; }
    int *m_destroyed;
};

// A file that notes its destruction.
struct NotedFile : DBFile
{
    explicit NotedFile(int *destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~NotedFile() override { ++*m_destroyed; }
    int *m_destroyed;
};

} // namespace

// QTest::addColumn() and QFETCH handle values by metatype, so the type is declared here, at global
// scope and ahead of the first use.
Q_DECLARE_METATYPE(QSharedPointer<ZuFieldsObject>)

class TestCabinetRecords : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: it runs the _data slot first, then the plain slot once for each
    // row.
    void fieldOrder_data();
    void fieldOrder();
    void defaults();
    void integerTexts_data();
    void integerTexts();
    void soapRoundTripReplacesKey();
    void statusTexts_data();
    void statusTexts();
    void diskFileName_data();
    void diskFileName();
    void diskFileUnchanged();
    void diskFileInfoKeepsLow32Bits();
    void treeOwnership();
    void takeChildOfNonChild();
    void filesLoadedAroundAppendFile();
    void smartListDeletesRecords();
};

// Rows hold their record by shared pointer to the base, so one test body serves all five classes.
// Each list needs at least three names, because fieldOrder() stops a looper at the third field.
void TestCabinetRecords::fieldOrder_data()
{
    QTest::addColumn<QSharedPointer<ZuFieldsObject>>("record");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("DBFile") << QSharedPointer<ZuFieldsObject>(new DBFile)
                            << QStringList{"KeyGuid", "CatalogTreeGuid", "FileName", "ExtensionName", "RegisterDate",
                                           "FileSize", "FlowStatus", "MD5", "RightCode", "DownloadCount"};
    QTest::newRow("FileTask") << QSharedPointer<ZuFieldsObject>(new FileTask)
                              << QStringList{"KeyGuid", "FileGuid", "FlowKind", "RegisterDate", "AllWorkload", "CurWorkload"};
    QTest::newRow("FlowTable") << QSharedPointer<ZuFieldsObject>(new FlowTable)
                               << QStringList{"KeyGuid", "ParentGuid", "RegisterDate", "Reason", "RightCode"};
    QTest::newRow("CatalogTreeItem") << QSharedPointer<ZuFieldsObject>(new CatalogTreeItem)
                                     << QStringList{"KeyGuid", "ParentGuid", "Title", "SortIndex"};
    QTest::newRow("CatalogTree") << QSharedPointer<ZuFieldsObject>(new CatalogTree)
                                 << QStringList{"KeyGuid", "ParentGuid", "Title", "SortIndex"};
}

void TestCabinetRecords::fieldOrder()
{
    QFETCH(QSharedPointer<ZuFieldsObject>, record);
    QFETCH(QStringList, fields);
    QCOMPARE(names(*record), fields);

    // A looper that stops at the third field gets exactly three.
    int seen = 0;
    // Returning false ends the loop. The counter gives 1 < 3 and 2 < 3 as true, then 3 < 3 as
    // false; a loop that ignored the result would reach 10 for DBFile.
    FieldsLooperF looper([&seen](ZuFieldPtr &) { return ++seen < 3; });
    record->LoopFields(looper);
    QCOMPARE(seen, 3);

    // On SOAP the members are sorted by name.
    QtSoapStruct soap;
    record->ToQtSoapStruct(soap, QStringLiteral("d4p1:"));
    QStringList sorted = fields;
    // Sorting before the prefix is added gives the same order as sorting after it, since each name
    // gets the same prefix. For DBFile, KeyGuid moves from first place to seventh, behind
    // FlowStatus.
    std::sort(sorted.begin(), sorted.end());
    QStringList sent;
    for (int i = 0; i < soap.count(); ++i)
        sent.append(soap[i].name().name());
    for (QString &name : sorted)
        name.prepend(QStringLiteral("d4p1:"));
    QCOMPARE(sent, sorted);
}

void TestCabinetRecords::defaults()
{
    const DBFile file;
    // A new file record makes its own key at once, and two records never share one, as the
    // comparison with a second DBFile below checks.
    QVERIFY(!file.keyGuid.isNull());
    QVERIFY(file.catalogTreeGuid.isNull());
    QVERIFY(file.registerDate.isNull());
    QCOMPARE(file.fileSize + file.flowStatus + file.rightCode + file.downloadCount, 0);
    QVERIFY(DBFile().keyGuid != file.keyGuid);

    const FileTask task;
    // Unlike DBFile, a default task has no key; the constructor with arguments creates one.
    // FlowTable follows the same pattern.
    QVERIFY(task.keyGuid.isNull());
    QVERIFY(task.fileGuid.isNull());
    QCOMPARE(task.flowKind, FlowEnd);
    // The clock may pass into the next second between construction and this check, so a difference
    // of one second is accepted.
    QVERIFY(qAbs(task.registerDate.secsTo(QDateTime::currentDateTime())) <= 1);

    const QUuid fileId = QUuid::createUuid();
    const FileTask made(fileId, Download, 7, 3);
    QVERIFY(!made.keyGuid.isNull());
    QCOMPARE(made.fileGuid, fileId);
    QCOMPARE(made.flowKind, Download);
    QCOMPARE(made.allWorkload, 7);
    QCOMPARE(made.curWorkload, 3);
    // The field's text is the enumerator's number, not its name.
    QCOMPARE(fieldNamed(made, QStringLiteral("FlowKind"))->ToString(), QStringLiteral("10"));

    const FlowTable entry(fileId, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)), QStringLiteral("why"), 0);
    QVERIFY(!entry.keyGuid.isNull());
    QVERIFY(FlowTable().keyGuid.isNull());

    const CatalogTree root;
    // A tree root has a null key, while a plain CatalogTreeItem gets a fresh one.
    QVERIFY(root.keyGuid.isNull());
    QVERIFY(root.parentGuid.isNull());
    QVERIFY(root.title.isEmpty());
    QVERIFY(!CatalogTreeItem().keyGuid.isNull());

    // Copies carry all ten fields.
    DBFile source(QUuid::createUuid(), fileId, QStringLiteral("a"), QStringLiteral("b"), QDateTime::currentDateTime(),
                  1, 2, QStringLiteral("m"), 3, 4);
    // Starts with a key of its own, which the assignment has to overwrite. The copy constructor is
    // checked separately below.
    DBFile copy;
    copy = source;
    QVERIFY(copy.DiffrentFields(source).isEmpty());
    QVERIFY(DBFile(source).DiffrentFields(source).isEmpty());
}

// Fractions are cut towards zero, not rounded: 12.7 gives 12 rather than 13, and -2.5 gives -2
// rather than -3. Text that is no number, the empty text included, gives 0.
void TestCabinetRecords::integerTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("12.7") << "12.7" << 12;
    QTest::newRow("3.9") << "3.9" << 3;
    QTest::newRow("-2.5") << "-2.5" << -2;
    QTest::newRow("x") << "x" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("42") << "42" << 42;
}

void TestCabinetRecords::integerTexts()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    for (const QString &name : {QStringLiteral("FileSize"), QStringLiteral("FlowStatus"), QStringLiteral("RightCode"),
                                QStringLiteral("DownloadCount")}) {
        // A fresh record for each field, so no value carries over from the previous pass.
        DBFile file;
        fieldNamed(file, name)->FromString(text);
        // The field is looked up again, so the value must have reached the record and not just the
        // first field object.
        QCOMPARE(fieldNamed(file, name)->ToString(), QString::number(value));
    }
    FileTask task;
    fieldNamed(task, QStringLiteral("FlowKind"))->FromString(text);
    // The number is stored without a range check: -2 and 42 arrive in the enum member as they are.
    QCOMPARE(int(task.flowKind), value);
}

void TestCabinetRecords::soapRoundTripReplacesKey()
{
    const DBFile sent(QUuid::createUuid(), QUuid::createUuid(), QStringLiteral("名 \"q\" 'x'"), QStringLiteral("txt"),
                      QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)), 123, DBFile::StatusUploaded, QStringLiteral("abc"), 4, 5);
    QtSoapStruct soap;
    // The empty prefix lets the members be looked up by their plain names. QUuid::toString() gives
    // 38 characters, and mid(1, 36) drops the brace at each end.
    sent.ToQtSoapStruct(soap, QString());
    // Keys travel without braces.
    QCOMPARE(soap[QStringLiteral("KeyGuid")].toString(), sent.keyGuid.toString().mid(1, 36));
    // The text is ISO 8601 to whole seconds with no zone suffix. The date sent has no
    // milliseconds, so it survives the round trip unchanged.
    QCOMPARE(soap[QStringLiteral("RegisterDate")].toString(), QStringLiteral("2021-03-04T05:06:07"));

    // Created with its own random key, so the key comparison passes only if reading the struct
    // replaces it.
    DBFile received;
    received.FromQtSoapStruct(soap);
    QCOMPARE(received.keyGuid, sent.keyGuid);
    QVERIFY(received.DiffrentFields(sent).isEmpty());
}

// The values -1 to 2 have their own texts, and others share a fallback, tried here on both sides
// of the range with 5 and -2. The literals are converted as UTF-8, so the source must stay saved
// in that encoding.
void TestCabinetRecords::statusTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("-1") << -1 << "退回";
    QTest::newRow("0") << 0 << "未上传";
    QTest::newRow("1") << 1 << "上传中";
    QTest::newRow("2") << 2 << "已上传";
    QTest::newRow("5") << 5 << "无";
    QTest::newRow("-2") << -2 << "无";
}

void TestCabinetRecords::statusTexts()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    DBFile file;
    file.flowStatus = status;
    QCOMPARE(file.GetFlowStatusText(), text);
}

void TestCabinetRecords::diskFileName_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("safe");
    QTest::newRow("txt") << "txt" << true;
    // An empty extension is accepted, and the disk name then ends in a bare dot.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("Chinese") << "文档" << true;
    QTest::newRow("../x") << "../x" << false;
    QTest::newRow("a/b") << "a/b" << false;
    // The backslash is refused on every platform, not just where it separates folders.
    QTest::newRow("a\\b") << "a\\b" << false;
    QTest::newRow("line feed") << "a\nb" << false;
    // Built from a QChar because a "\0" literal would convert to an empty string, which is
    // accepted.
    QTest::newRow("NUL") << QString(QChar(0)) << false;
    // Refused even though it contains no separator.
    QTest::newRow("..") << ".." << false;
}

void TestCabinetRecords::diskFileName()
{
    QFETCH(QString, extension);
    QFETCH(bool, safe);
    DBFile file;
    file.extensionName = extension;
    QCOMPARE(DBFile::IsSafeNamePart(extension), safe);
    // The key keeps its braces here, so the name has the form {key}.txt. A refused extension gives
    // an empty name instead of a cleaned one.
    if (safe)
        QCOMPARE(file.GetDiskFileName(), file.keyGuid.toString() + QLatin1Char('.') + extension);
    else
        QVERIFY(file.GetDiskFileName().isEmpty());

    FakeFileManager manager(QStringLiteral("/work"));
    QCOMPARE(manager.GetDiskPath(QStringLiteral("{k}.txt")), QStringLiteral("/work/{k}.txt"));
}

void TestCabinetRecords::diskFileUnchanged()
{
    QTemporaryDir folder;
    FakeFileManager manager(folder.path());
    DBFile file;
    // Must be set before the path is built, since the disk name is made from the key and the
    // extension.
    file.extensionName = QStringLiteral("txt");
    const QString path = manager.GetDiskPath(file.GetDiskFileName());
    QFile copy(path);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write("content");
    // Closing flushes the content, so the digest below is computed over the full file.
    copy.close();

    file.md5 = FileMD5(path).GetMD5Str();
    QVERIFY(file.IsDiskFileUnchanged(manager));
    file.md5 = file.md5.toUpper(); // exact text comparison
    QVERIFY(!file.IsDiskFileUnchanged(manager));
    // Restores the matching digest, so that only the refused extension can make the last check
    // fail.
    file.md5 = FileMD5(path).GetMD5Str();
    file.extensionName = QStringLiteral("../txt");
    QVERIFY(!file.IsDiskFileUnchanged(manager));
}

void TestCabinetRecords::diskFileInfoKeepsLow32Bits()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big"));
    QFile big(path);
    QVERIFY(big.open(QIODevice::WriteOnly));
    // The cast comes before the shift because 5 << 30 does not fit in a 32-bit int. The result is
    // 5368709243 bytes.
    const qint64 size = (qint64(5) << 30) + 123; // sparse: no disk space is used
    if (!big.resize(size))
        QSKIP("the file system cannot hold a sparse file of 5 GiB");
    big.close();

    DBFile file;
    file.SetDiskFileInfo(QFileInfo(path), QStringLiteral("md5"));
    QCOMPARE(file.md5, QStringLiteral("md5"));
    // Taking away 4 GiB, which is 2^32, from 5 GiB + 123 leaves 1 GiB + 123 = 1073741947, which is
    // still positive as an int.
    QCOMPARE(file.fileSize, (1 << 30) + 123);
}

void TestCabinetRecords::treeOwnership()
{
    // The counters live outside the inner block because the root's destructor still writes to them
    // when the block ends.
    int foldersGone = 0;
    int filesGone = 0;
    {
        CatalogTree root;
        auto *top = root.AddChild(new NotedFolder(&foldersGone));
        QCOMPARE(top->GetParent(), &root);
        auto *child = top->AddChild(new NotedFolder(&foldersGone));
        child->AppendFile(new NotedFile(&filesGone));
        top->AppendFile(new NotedFile(&filesGone));
        root.AddChild(new NotedFolder(&foldersGone));

        // Deletes top, so top and child are dangling from here on. The two folders counted are
        // these; the third still hangs under the root.
        root.RemoveChild(top); // with its subtree and files
        QCOMPARE(foldersGone, 2);
        QCOMPARE(filesGone, 2);
        QCOMPARE(root.GetChildren().size(), 1);
    }
    // Leaving the block destroyed the root and, with it, the one remaining folder.
    QCOMPARE(foldersGone, 3);
}

void TestCabinetRecords::takeChildOfNonChild()
{
    CatalogTree root;
    CatalogTreeItem *first = root.AddChild(new CatalogTreeItem);
    CatalogTreeItem *second = first->AddChild(new CatalogTreeItem);
    CatalogTreeItem stranger;

    // A refused take returns null and leaves the tree as it was, which the checks below confirm.
    QCOMPARE(root.TakeChild(&stranger), nullptr);
    QCOMPARE(root.TakeChild(second), nullptr); // a grandchild is no child
    QCOMPARE(root.GetChildren(), QList<CatalogTreeItem *>{first});
    QCOMPARE(second->GetParent(), first);

    // TakeChild() passes ownership to the caller, so the pointer is held here to be deleted. The
    // taken folder loses its parent but keeps its own subtree.
    std::unique_ptr<CatalogTreeItem> taken(root.TakeChild(first));
    QCOMPARE(taken.get(), first);
    QVERIFY(root.HasNoChildren());
    QCOMPARE(first->GetParent(), nullptr);
    QCOMPARE(second->GetParent(), first);
}

void TestCabinetRecords::filesLoadedAroundAppendFile()
{
    CatalogTreeItem folder;
    QVERIFY(!folder.IsFilesLoaded());
    // Null means not loaded yet, as distinct from an empty list, which means loaded with no files.
    QCOMPARE(folder.GetFiles(), nullptr);
    auto *file = new DBFile;
    QCOMPARE(folder.AppendFile(file), file);
    QVERIFY(folder.IsFilesLoaded());
    QCOMPARE(*folder.GetFiles(), QList<DBFile *>{file});

    // Files loaded as none count as loaded; replacing them destroys the old ones.
    CatalogTreeItem empty;
    empty.SetFiles({});
    QVERIFY(empty.IsFilesLoaded());
    QVERIFY(empty.GetFiles()->isEmpty());
    int gone = 0;
    // This replaces the list holding the first file, so that pointer is dangling afterwards. It
    // was a plain DBFile, so the counter stays at 0 until the next SetFiles() destroys these two.
    folder.SetFiles({new NotedFile(&gone), new NotedFile(&gone)});
    QCOMPARE(folder.GetFiles()->size(), 2);
    folder.SetFiles({});
    QCOMPARE(gone, 2);

    auto *kept = folder.AppendFile(new NotedFile(&gone));
    DBFile stranger;
    QVERIFY(!folder.RemoveFile(&stranger));
    // The file belongs to another folder, so the call returns false and must not delete it; the
    // next line still needs it.
    QVERIFY(!empty.RemoveFile(kept));
    QVERIFY(folder.RemoveFile(kept));
    QCOMPARE(gone, 3);
    // Removing the last file leaves an empty list, not a null one, so the folder still counts as
    // loaded.
    QVERIFY(folder.GetFiles()->isEmpty());
}

void TestCabinetRecords::smartListDeletesRecords()
{
    int gone = 0;
    {
        // The list takes ownership of the raw pointers and deletes them when the block ends.
        ZuSmartList<DBFile> list({new NotedFile(&gone), new NotedFile(&gone)});
        QCOMPARE(list.list.size(), 2);
    }
    QCOMPARE(gone, 2);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include must follow
// the class, as Q_OBJECT is used inside a .cpp file.
QTEST_GUILESS_MAIN(TestCabinetRecords)
#include "tst_cabinet_records.moc"
