// The local cabinet database, run twice: as the cabinet's database file (DataBaseLocalMdb, an SQLite
// file through Qt's own driver) and as the SQL Server back end (DataBaseLocalSqlServer through Qt's
// ODBC driver, with the SQLite ODBC driver registered as "SQL SERVER"), both on a file made from
// the cabinet's schema.
#include "CabinetSchema.h"
#include "DataBaseLocalMdb.h"
#include "DataBaseLocalSqlServer.h"
#include "ZuSmartList.h"
#include "ZuTestOdbc.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace file_browser;

namespace {

// A fixed start in whole seconds. Dates in the tests are offsets from it, so the order by date is
// known in advance and a date read back can be compared exactly.
const QDateTime kBase(QDate(2020, 5, 6), QTime(7, 0, 0));

// Keeps the order of the list, so comparing the result with a list of expected keys checks the
// sorting as well as the selection. T needs a keyGuid member.
template <typename T>
QList<QUuid> keysOf(const QList<T *> &records)
{
    QList<QUuid> keys;
    for (const T *record : records)
        keys.append(record->keyGuid);
    return keys;
}

// The names of the fields in which two records differ.
QStringList differences(const ZuFieldsObject &a, const ZuFieldsObject &b)
{
    // An empty result means DiffrentFields found nothing to report, which is how the tests assert
    // that a stored record came back whole.
    QStringList names;
    for (const ZuFieldPtr &field : a.DiffrentFields(b))
        names.append(field->GetName() + QLatin1Char('=') + field->ToString());
    return names;
}

QStringList fileNames(const QList<DBFile *> &files)
{
    QStringList names;
    for (const DBFile *file : files)
        names.append(file->fileName);
    return names;
}

// Each call draws a new key, so two files with the same name are still two rows. The second is the
// offset from kBase and decides the place in date-ordered selections.
DBFile makeFile(const QUuid &folder, const QString &name, int second, int size = 0, int status = 0)
{
    return DBFile(QUuid::createUuid(), folder, name, QStringLiteral("txt"), kBase.addSecs(second), size, status,
                  QStringLiteral("md5"), 0, 0);
}

// The date is set after construction, because the constructor is not given one. The picking order
// then depends on the offset alone and not on the clock. The tests tell tasks apart by the keyGuid
// the constructor leaves in them.
FileTask makeTask(const QUuid &file, FlowKind kind, int second)
{
    FileTask task(file, kind, 0, 0);
    task.registerDate = kBase.addSecs(second);
    return task;
}

} // namespace

// Each test function runs once per driver row, and once per row of its own data within that.
// init() and cleanup() surround every such run, so no test sees rows left by another and the tests
// may run in any order.
class TestCabinetLocalDb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void paging_data();
    void paging();
    void fileSelections();
    void folders();
    void quotedTexts_data();
    void quotedTexts();
    void updateFile_data();
    void updateFile();
    void deletes();
    void storedContent();
    void missingRows();
    void countsAndSizes_data();
    void countsAndSizes();
    void warnings();
    void taskSelection_data();
    void taskSelection();
    void moveTaskLast();
    void taskTableTwice();
    void taskUpdates();
    void failuresAnswerWithoutThrowing();

private:
    // Works only while a test or its init() is running, since it reads the current global data
    // row.
    bool odbc() const;
    // The caller owns the result. It comes back as the common base class, so a test states one
    // expectation that has to hold for both back ends.
    std::unique_ptr<DataBaseLocalQSql> makeDatabase(const QString &path) const;
    // A statement on the file through a connection of the test's own.
    bool raw(const QString &statement);

    // Lives as long as the test object. Being declared first, it is also destroyed last, after the
    // directory and the database.
    zutest::ZuTestOdbcDrivers m_odbc;
    // Removes the directory and the database file in it when it is reset.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    // Opened on m_path by init(). It has to be let go before m_dir.
    std::unique_ptr<DataBaseLocalQSql> m_db;
};

// Global data: the rows added here repeat the whole set of tests. They have to supply the "driver"
// column that init() and odbc() fetch.
void TestCabinetLocalDb::initTestCase_data()
{
    zutest::ZuTestOdbcDrivers::AddDriverRows();
}

// A failure here makes Qt Test give up on all test functions, so none of them runs against drivers
// that were not installed.
void TestCabinetLocalDb::initTestCase()
{
    QVERIFY(m_odbc.Install());
}

// Builds everything anew for each run: an empty directory, a file with the cabinet's schema, and a
// database object on it.
void TestCabinetLocalDb::init()
{
    QFETCH_GLOBAL(QString, driver);
    const QString missing = m_odbc.MissingDriver(driver);
    // A driver that is absent on this machine skips the run with the reason as its text, instead
    // of failing it.
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("cabinet.mdb"));
    QString error;
    QVERIFY2(CabinetSchema::CreateDatabaseFile(m_path, &error), qPrintable(error));
    m_db = makeDatabase(m_path);
    // Tests push tasks straight after init(), so the task table has to exist by now. The failure
    // test makes its own database objects and leaves this call out.
    m_db->MakesureTaskTable();
}

// The order matters: the database object goes first, so that its file is no longer in use when the
// directory is deleted. Windows refuses to delete a file that is still open. Resetting an empty
// pointer does nothing, so a run that was skipped early is no problem here.
void TestCabinetLocalDb::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

bool TestCabinetLocalDb::odbc() const
{
    QFETCH_GLOBAL(QString, driver);
    return driver == QLatin1String("QODBC");
}

// The one place where the two back ends are told apart. Both get the same path, because the SQL
// Server class also ends up on an SQLite file here.
std::unique_ptr<DataBaseLocalQSql> TestCabinetLocalDb::makeDatabase(const QString &path) const
{
    if (odbc())
        return std::make_unique<DataBaseLocalSqlServer>(QStringLiteral("S"), path, QString(), QString());
    return std::make_unique<DataBaseLocalMdb>(path, QString(), QString());
}

// Goes through Qt's SQLite driver in the ODBC runs too, since the file is SQLite either way. It
// serves for states the tests set up past the database class, such as a null parent or a renamed
// table. False means the file did not open or the statement failed.
bool TestCabinetLocalDb::raw(const QString &statement)
{
    bool ok = false;
    {
        // The connection and the query live in an inner block because removeDatabase() may only be
        // called once no object uses the connection any more. Otherwise Qt warns that it is still
        // in use, and the name "raw" is needed again by the next call.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        database.setDatabaseName(m_path);
        if (database.open()) {
            QSqlQuery query(database);
            ok = query.exec(statement);
            if (!ok)
                qWarning() << query.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return ok;
}

// Pages count from 1, and firstRow counts from 0 in the newest-first list. Size 10 and page 3 skip
// (3 - 1) * 10 = 20 rows, which leaves 5 of the 25.
void TestCabinetLocalDb::paging_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("pageIndex");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("rows");
    // 25 files, newest first: row r is the file registered at second 24 - r.
    QTest::newRow("size 10, page 3") << 10 << 3 << 20 << 5;
    // A page past the end is empty; it does not fall back to the last page.
    QTest::newRow("size 10, page 4") << 10 << 4 << 0 << 0;
    // A size of 0 or less turns paging off: all rows come back, whatever the page index says.
    QTest::newRow("size 0, page 0") << 0 << 0 << 0 << 25;
    QTest::newRow("size 10, page 1") << 10 << 1 << 0 << 10;
    QTest::newRow("size 20, page 2") << 20 << 2 << 20 << 5;
    // With a real page size, an index of 0 or less means the first page.
    QTest::newRow("size 5, page 0") << 5 << 0 << 0 << 5;
    QTest::newRow("size 5, page -1") << 5 << -1 << 0 << 5;
    QTest::newRow("size 0, page 2") << 0 << 2 << 0 << 25;
    QTest::newRow("size -1, page 0") << -1 << 0 << 0 << 25;
}

void TestCabinetLocalDb::paging()
{
    QFETCH(int, pageSize);
    QFETCH(int, pageIndex);
    QFETCH(int, firstRow);
    QFETCH(int, rows);
    const QUuid folder = QUuid::createUuid();
    // Inserted oldest first, the reverse of the expected order, so rows returned in the order of
    // insertion would fail. Each file is named after its second.
    for (int second = 0; second < 25; ++second)
        QVERIFY(m_db->InsertDBFile(makeFile(folder, QString::number(second), second)));

    QStringList expected;
    // For firstRow 20 and 5 rows this gives the names 4, 3, 2, 1, 0.
    for (int row = firstRow; row < firstRow + rows; ++row)
        expected.append(QString::number(24 - row));
    ZuSmartList<DBFile> all(m_db->GetDBFiles(nullptr, pageSize, pageIndex, {}, nullptr));
    QCOMPARE(fileNames(all.list), expected);
    // All files are in this folder, so adding the folder condition must not change which rows the
    // page holds.
    ZuSmartList<DBFile> inFolder(m_db->GetDBFiles(&folder, pageSize, pageIndex, {}, nullptr));
    QCOMPARE(fileNames(inFolder.list), expected);
}

void TestCabinetLocalDb::fileSelections()
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const DBFile a1 = makeFile(a, QStringLiteral("a1"), 1);
    const DBFile a2 = makeFile(a, QStringLiteral("a2"), 2);
    const DBFile a3 = makeFile(a, QStringLiteral("a3"), 3);
    const DBFile b1 = makeFile(b, QStringLiteral("b1"), 4);
    const DBFile root = makeFile(QUuid(), QStringLiteral("root"), 5);
    for (const DBFile *file : {&a1, &a2, &a3, &b1, &root})
        QVERIFY(m_db->InsertDBFile(*file));

    const QUuid null;
    ZuSmartList<DBFile> all(m_db->GetDBFiles(nullptr, 0, 0, {}, nullptr));
    QCOMPARE(fileNames(all.list), QStringList({"root", "b1", "a3", "a2", "a1"}));
    // For files, a null key means the same as no key: no folder condition at all. It does not
    // select just the files whose folder is null, as the "root" file shows by being one of five.
    // The task selections treat a null key differently.
    ZuSmartList<DBFile> allByNullKey(m_db->GetDBFiles(&null, 0, 0, {}, nullptr));
    QCOMPARE(fileNames(allByNullKey.list), fileNames(all.list));
    // The skipped keys also work without a folder condition.
    ZuSmartList<DBFile> skipped(m_db->GetDBFiles(&null, 0, 0, {a2.keyGuid, root.keyGuid}, nullptr));
    QCOMPARE(fileNames(skipped.list), QStringList({"b1", "a3", "a1"}));
    // The folder is bound first, then the skipped keys.
    ZuSmartList<DBFile> inA(m_db->GetDBFiles(&a, 0, 0, {a1.keyGuid, b1.keyGuid}, nullptr));
    // Were the values bound the other way round, the folder would be compared with a file's key
    // and nothing would be found. The key of b1 is in the skipped list but in another folder, so
    // it has no effect.
    QCOMPARE(fileNames(inA.list), QStringList({"a3", "a2"}));
    ZuSmartList<DBFile> inB(m_db->GetDBFiles(&b, 0, 0, {}, nullptr));
    QCOMPARE(fileNames(inB.list), QStringList({"b1"}));

    // Every field comes back as stored.
    std::unique_ptr<DBFile> read(m_db->GetDBFile(a2.keyGuid, nullptr));
    QVERIFY(read);
    QCOMPARE(differences(*read, a2), QStringList());
    // The local database answers the questions about deleted files with an empty list or null, not
    // with an error.
    ZuSmartList<DBFile> deleted(m_db->GetDeletedDBFiles(nullptr, 0, 0, {}, nullptr));
    QVERIFY(deleted.list.isEmpty());
    QCOMPARE(m_db->GetDeletedDBFile(a2.keyGuid, nullptr), nullptr);
    ZuSmartList<FlowTable> deletedHistory(m_db->GetDeletedFlowTables(a2.keyGuid, nullptr));
    QVERIFY(deletedHistory.list.isEmpty());
}

void TestCabinetLocalDb::folders()
{
    // The insert order (second, first) is the opposite of the SortIndex order, so the lists below
    // can only be right if they are sorted by SortIndex.
    const CatalogTreeItem second(QUuid::createUuid(), QUuid(), QStringLiteral("second"), 2);
    const CatalogTreeItem first(QUuid::createUuid(), QUuid(), QStringLiteral("first"), 1);
    const CatalogTreeItem child(QUuid::createUuid(), first.keyGuid, QStringLiteral("child"), 0);
    for (const CatalogTreeItem *folder : {&second, &first, &child})
        QVERIFY(m_db->InsertDBTree(*folder));
    // A top-level folder whose parent is null in the database (made by another program).
    const QUuid outside = QUuid::createUuid();
    QVERIFY(raw(QStringLiteral("insert into dbf_tree (KeyGuid, ParentGuid, Title, SortIndex) values ('%1', null, 'outside', 0)")
                    .arg(outside.toString())));

    const QUuid null;
    // For folders, null pointer and null key both ask for the top level, and a parent stored as
    // SQL null has to be found along with one stored as the null key. The cast is needed because a
    // braced list must have elements of one type.
    for (const QUuid *parent : {static_cast<const QUuid *>(nullptr), &null}) {
        ZuSmartList<CatalogTreeItem> top(m_db->GetTreeList(parent, nullptr));
        // Sorted by SortIndex: outside 0, first 1, second 2. The child also has index 0 but
        // belongs to another parent.
        QCOMPARE(keysOf(top.list), QList<QUuid>({outside, first.keyGuid, second.keyGuid}));
    }
    ZuSmartList<CatalogTreeItem> children(m_db->GetTreeList(&first.keyGuid, nullptr));
    QCOMPARE(keysOf(children.list), QList<QUuid>({child.keyGuid}));
    QCOMPARE(children.list.first()->parentGuid, first.keyGuid);

    CatalogTreeItem renamed(child.keyGuid, child.parentGuid, QStringLiteral("renamed"), 0);
    // Takes the record as it was and as it should become; the file and task updates work the same
    // way.
    QVERIFY(m_db->UpdateDBTree(child, renamed));
    std::unique_ptr<CatalogTreeItem> read(m_db->GetDBTree(child.keyGuid));
    QVERIFY(read);
    QCOMPARE(read->title, QStringLiteral("renamed"));
    QVERIFY(read->HasNoChildren());

    // Removes the one row without touching the folders below it, so a caller that wants the whole
    // branch gone has to delete the children itself.
    QVERIFY(m_db->DeleteDBTree(first.keyGuid));
    QCOMPARE(m_db->GetDBTree(first.keyGuid), nullptr);
    std::unique_ptr<CatalogTreeItem> orphan(m_db->GetDBTree(child.keyGuid)); // children stay
    QVERIFY(orphan);
}

// Texts that would change or break a statement if they were pasted into it instead of being bound
// as values.
void TestCabinetLocalDb::quotedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << "It's mine";
    QTest::newRow("double quotes") << "say \"hi\"";
    QTest::newRow("injection") << "x' or '1'='1";
    QTest::newRow("comment and semicolon") << "a; drop table dbf_File; --";
    // These are markers in their own right: %1 for QString::arg, ? and :name for bound values. A
    // text holding them must not be filled in a second time.
    QTest::newRow("placeholders") << "%1 %2 ? :name";
    // The literal is read as UTF-8, so this source file has to stay in that encoding.
    QTest::newRow("Chinese") << "文件 \"名称\" '退回'";
}

void TestCabinetLocalDb::quotedTexts()
{
    // The same text goes through four columns (folder title, file name, MD5 and history reason),
    // each with its own insert and select.
    QFETCH(QString, text);
    const CatalogTreeItem folder(QUuid::createUuid(), QUuid(), text, 0);
    QVERIFY(m_db->InsertDBTree(folder));
    DBFile file = makeFile(folder.keyGuid, text, 1);
    file.md5 = text;
    QVERIFY(m_db->InsertDBFile(file));
    const FlowTable entry(file.keyGuid, kBase, text, 0);
    QVERIFY(m_db->InsertFlowTable(entry));

    std::unique_ptr<CatalogTreeItem> readFolder(m_db->GetDBTree(folder.keyGuid));
    QVERIFY(readFolder);
    QCOMPARE(readFolder->title, text);
    ZuSmartList<DBFile> files(m_db->GetDBFiles(&folder.keyGuid, 0, 0, {}, nullptr));
    QCOMPARE(fileNames(files.list), QStringList{text});
    QCOMPARE(files.list.first()->md5, text);
    ZuSmartList<FlowTable> history(m_db->GetFlowTables(file.keyGuid, nullptr));
    QCOMPARE(history.list.size(), 1);
    QCOMPARE(history.list.first()->reason, text);
    // The date shares the row with the text, so it is checked as well: it has to come back to the
    // second through both drivers.
    QCOMPARE(history.list.first()->registerDate, kBase);
    std::unique_ptr<FlowTable> one(m_db->GetFlowTable(entry.keyGuid, nullptr));
    QVERIFY(one);
    QCOMPARE(one->reason, text);

    // Updated to the text and back: matched by key, stored unchanged.
    DBFile renamed = file;
    // Doubling the text makes the new name differ from the old one, so the update really has
    // something to write.
    renamed.fileName = text + text;
    QVERIFY(m_db->UpdateDBFile(file, renamed));
    std::unique_ptr<DBFile> read(m_db->GetDBFile(file.keyGuid, nullptr));
    QCOMPARE(read->fileName, text + text);
    QCOMPARE(m_db->GetFileCount(nullptr, nullptr), qint64(1)); // nothing else happened
}

// The stored RightCode starts at 7. A change of name or content raises it by one, to 8.
void TestCabinetLocalDb::updateFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("rightCode");
    QTest::newRow("equal records: nothing runs") << "none" << false << 7;
    QTest::newRow("FileName: the counter goes up") << "name" << true << 8;
    // Two fields change in one update, yet the counter rises by one and not by one per field.
    QTest::newRow("MD5 and FileSize: the counter goes up once") << "content" << true << 8;
    // When the new record brings its own RightCode, that value is stored as it is: 3, and not 4 or
    // 8.
    QTest::newRow("RightCode and FlowStatus: set as given") << "counter" << true << 3;
}

void TestCabinetLocalDb::updateFile()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);
    QFETCH(int, rightCode);
    DBFile before = makeFile(QUuid::createUuid(), QStringLiteral("old"), 1, 10);
    before.rightCode = 7;
    QVERIFY(m_db->InsertDBFile(before));
    DBFile after = before;
    if (change == QLatin1String("name")) {
        after.fileName = QStringLiteral("new");
    } else if (change == QLatin1String("content")) {
        after.md5 = QStringLiteral("other");
        after.fileSize = 20;
    } else if (change == QLatin1String("counter")) {
        after.rightCode = 3;
        after.flowStatus = DBFile::StatusUploaded;
    }
    if (!changed) {
        // Equal records run no statement: not even a missing table is noticed.
        QVERIFY(raw(QStringLiteral("alter table dbf_File rename to moved")));
        QVERIFY(m_db->UpdateDBFile(before, after));
        // The table has to get its name back before the record is read below.
        QVERIFY(raw(QStringLiteral("alter table moved rename to dbf_File")));
    } else {
        QVERIFY(m_db->UpdateDBFile(before, after));
    }
    std::unique_ptr<DBFile> read(m_db->GetDBFile(before.keyGuid, nullptr));
    QVERIFY(read);
    QCOMPARE(read->rightCode, rightCode);
    // The raised counter is expected in the database, so it is put into the record to compare
    // with. After that, any difference left is a field the update should not have touched or
    // failed to write.
    after.rightCode = rightCode;
    QCOMPARE(differences(*read, after), QStringList());
}

void TestCabinetLocalDb::deletes()
{
    QList<QUuid> keys;
    for (int i = 0; i < 4; ++i) {
        const DBFile file = makeFile(QUuid(), QString::number(i), i);
        QVERIFY(m_db->InsertDBFile(file));
        keys.append(file.keyGuid);
    }
    QVERIFY(m_db->DeleteDbFile(keys.at(0)));
    // An empty list succeeds and removes nothing; it must not turn into a delete without a
    // condition. Files 1 to 3 are still there afterwards.
    QVERIFY(m_db->DeleteDbFiles({}));
    // A key that matches no row does not keep the others from being deleted. Only file 3 is left.
    QVERIFY(m_db->DeleteDbFiles({keys.at(1), keys.at(2), QUuid::createUuid()}));
    ZuSmartList<DBFile> left(m_db->GetDBFiles(nullptr, 0, 0, {}, nullptr));
    QCOMPARE(keysOf(left.list), QList<QUuid>{keys.at(3)});

    const FlowTable kept(keys.at(3), kBase, QStringLiteral("kept"), 0);
    const FlowTable gone(keys.at(3), kBase.addSecs(1), QStringLiteral("gone"), 0);
    QVERIFY(m_db->InsertFlowTable(kept));
    QVERIFY(m_db->InsertFlowTable(gone));
    // Removes one history entry by its own key, not the whole history of the file.
    QVERIFY(m_db->DeleteFlowTable(gone.keyGuid));
    ZuSmartList<FlowTable> history(m_db->GetFlowTables(keys.at(3), nullptr));
    QCOMPARE(keysOf(history.list), QList<QUuid>{kept.keyGuid});
    // Deleting what is not there is no failure.
    QVERIFY(m_db->DeleteDbFile(QUuid::createUuid()));
}

void TestCabinetLocalDb::storedContent()
{
    const DBFile file = makeFile(QUuid(), QStringLiteral("f"), 1);
    QVERIFY(m_db->InsertDBFile(file));
    QVERIFY(m_db->IsFileDataEmpty(file.keyGuid)); // a new row has no content

    // One MiB, so that a size limit on a bound or fetched value would show.
    QByteArray data(1 << 20, Qt::Uninitialized);
    // Seven is odd, so the pattern runs through all 256 byte values before it repeats: index 0
    // gives 0, 1 gives 7, 37 gives 259 & 255 = 3. Content cut at a NUL or converted as text would
    // not compare equal.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 7) & 0xff); // NUL bytes included
    QVERIFY(m_db->WriteFileData(file, data));
    QVERIFY(!m_db->IsFileDataEmpty(file.keyGuid));
    // The buffer starts with other bytes to show that reading replaces them and does not append.
    // The content arrives both as the return value and in the buffer.
    QByteArray read("old");
    QCOMPARE(m_db->ReadFileData(file, read), data);
    QCOMPARE(read, data);

    // The content column is never part of the record's select.
    std::unique_ptr<DBFile> record(m_db->GetDBFile(file.keyGuid, nullptr));
    QVERIFY(record);
    QCOMPARE(differences(*record, file), QStringList());
}

void TestCabinetLocalDb::missingRows()
{
    const DBFile missing;
    // Has to be announced before the call that logs it. Each announcement covers one message,
    // hence the second one below, and Qt Test fails the run if the message does not come.
    QTest::ignoreMessage(QtDebugMsg, "无数据");
    // A missing row counts as empty, so a true answer does not prove that the file exists.
    QVERIFY(m_db->IsFileDataEmpty(missing.keyGuid));
    QByteArray untouched("keep");
    QTest::ignoreMessage(QtDebugMsg, "无数据");
    // Without a row the buffer is left as it was, so a caller cannot tell from its content alone
    // that nothing was read.
    m_db->ReadFileData(missing, untouched);
    QCOMPARE(untouched, QByteArray("keep"));
    QCOMPARE(m_db->GetDBFile(missing.keyGuid, nullptr), nullptr);
    QCOMPARE(m_db->GetFlowTable(missing.keyGuid, nullptr), nullptr);
    QCOMPARE(m_db->GetDBTree(missing.keyGuid), nullptr);
    QCOMPARE(m_db->GetWarningCountByFileGuid(missing.keyGuid), 0);
    QCOMPARE(m_db->GetFileCount(nullptr, nullptr), qint64(0));
    // In SQL the sum over no rows is null and not 0, so the answer for an empty table needs a
    // check of its own.
    QCOMPARE(m_db->GetFileSize(nullptr, nullptr), qint64(0));
    QCOMPARE(m_db->PickTaskByStatus(nullptr, Download, {}), nullptr);
}

void TestCabinetLocalDb::countsAndSizes_data()
{
    // The marker for "no status" is -99 because -1 is itself tested as a status, one that matches
    // no row.
    QTest::addColumn<int>("status"); // -99: no status
    QTest::addColumn<int>("dataNull"); // -1: no flag, 0: with content, 1: without
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("size");
    // The largest 32-bit int, kept in 64 bits here so that the expected sums do not overflow: 3 *
    // 2147483647 + 10 = 6442450951.
    const qint64 big = 2147483647;
    QTest::newRow("all") << -99 << -1 << qint64(4) << 3 * big + 10;
    QTest::newRow("status 0") << 0 << -1 << qint64(2) << 2 * big;
    QTest::newRow("status 0 without content") << 0 << 1 << qint64(1) << big;
    QTest::newRow("status 0 with content") << 0 << 0 << qint64(1) << big;
    QTest::newRow("without content") << -99 << 1 << qint64(2) << 2 * big;
    // Files b and d have content: 2147483647 + 10.
    QTest::newRow("with content") << -99 << 0 << qint64(2) << big + 10;
    QTest::newRow("status 1") << 1 << -1 << qint64(1) << qint64(10);
    QTest::newRow("status -1: no row") << -1 << -1 << qint64(0) << qint64(0);
}

void TestCabinetLocalDb::countsAndSizes()
{
    QFETCH(int, status);
    QFETCH(int, dataNull);
    QFETCH(qint64, count);
    QFETCH(qint64, size);
    const int big = 2147483647;
    // By status and content: a is 0 without, b is 0 with, c is 2 without, d is 1 with.
    const DBFile files[] = {makeFile(QUuid(), QStringLiteral("a"), 1, big, 0), makeFile(QUuid(), QStringLiteral("b"), 2, big, 0),
                            makeFile(QUuid(), QStringLiteral("c"), 3, big, 2), makeFile(QUuid(), QStringLiteral("d"), 4, 10, 1)};
    for (const DBFile &file : files)
        QVERIFY(m_db->InsertDBFile(file));
    // Three bytes are stored, yet the expected sizes still count b with its full recorded size:
    // GetFileSize adds up the FileSize field, not the length of the content.
    QVERIFY(m_db->WriteFileData(files[1], "zip"));
    QVERIFY(m_db->WriteFileData(files[3], "zip"));

    const auto fileStatus = DBFile::FileStatus(status);
    const bool flag = dataNull == 1;
    // A null pointer leaves the condition out, which is why a status of 0 and a flag of false can
    // still be asked for. The two filters work alone or together.
    const DBFile::FileStatus *statusFilter = status == -99 ? nullptr : &fileStatus;
    const bool *flagFilter = dataNull < 0 ? nullptr : &flag;
    QCOMPARE(m_db->GetFileCount(statusFilter, flagFilter), count);
    QCOMPARE(m_db->GetFileSize(statusFilter, flagFilter), size);
}

void TestCabinetLocalDb::warnings()
{
    const CatalogTreeItem folder(QUuid::createUuid(), QUuid(), QStringLiteral("folder"), 0);
    const CatalogTreeItem sub(QUuid::createUuid(), folder.keyGuid, QStringLiteral("sub"), 0);
    QVERIFY(m_db->InsertDBTree(folder));
    QVERIFY(m_db->InsertDBTree(sub));
    const DBFile f1 = makeFile(folder.keyGuid, QStringLiteral("f1"), 1);
    const DBFile f2 = makeFile(folder.keyGuid, QStringLiteral("f2"), 2);
    const DBFile f3 = makeFile(sub.keyGuid, QStringLiteral("f3"), 3);
    for (const DBFile *file : {&f1, &f2, &f3})
        QVERIFY(m_db->InsertDBFile(*file));
    // The first file also has a Download task, which must not be counted as a warning.
    for (const FileTask &task : {makeTask(f1.keyGuid, Warning, 1), makeTask(f2.keyGuid, Warning, 2),
                                 makeTask(f1.keyGuid, Download, 3), makeTask(f3.keyGuid, Warning, 4),
                                 makeTask(QUuid::createUuid(), Warning, 5)})
        QVERIFY(m_db->PushFileTask(task));

    QCOMPARE(m_db->GetWarningCount(folder.keyGuid), 2); // not the sub-folder's, not a file-less task
    QCOMPARE(m_db->GetWarningCount(sub.keyGuid), 1);
    QCOMPARE(m_db->GetWarningCount(QUuid::createUuid()), 0);
    // The file key only serves to find the folder: f2 has one warning of its own, and the answer
    // is the 2 of all files in its folder.
    QCOMPARE(m_db->GetWarningCountByFileGuid(f2.keyGuid), 2);
    QCOMPARE(m_db->GetWarningCountByFileGuid(f3.keyGuid), 1);
}

void TestCabinetLocalDb::taskSelection_data()
{
    // Tasks (by index, each one second older than the next): 0 A Upload, 1 A Download, 2 B Upload,
    // 3 A Warning, 4 null-key file Upload.
    QTest::addColumn<QString>("file"); // "", "A", "B" or "null"
    // Kinds are passed as plain ints and cast back to FlowKind in the test. An empty list stands
    // for every kind.
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QList<int>>("excluded");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("one kind, unbound") << "" << QList<int>{Download} << QList<int>{} << QList<int>{1};
    QTest::newRow("two kinds, file, one skipped") << "A" << QList<int>{Upload, Download} << QList<int>{1} << QList<int>{0};
    QTest::newRow("two kinds, skipped only") << "" << QList<int>{Upload, Download} << QList<int>{0} << QList<int>{1, 2, 4};
    // Unlike the folder in GetDBFiles, a null file key is a real condition here and finds only the
    // task stored with that key. Leaving the condition out takes a null pointer.
    QTest::newRow("null key is a given key") << "null" << QList<int>{Upload} << QList<int>{} << QList<int>{4};
    QTest::newRow("file, every kind") << "A" << QList<int>{} << QList<int>{} << QList<int>{0, 1, 3};
    QTest::newRow("everything") << "" << QList<int>{} << QList<int>{} << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("file, its only task skipped") << "B" << QList<int>{Upload} << QList<int>{2} << QList<int>{};
    // Task 2 belongs to B, so skipping it changes nothing; 3 is the one that drops out of A's
    // tasks 0, 1 and 3.
    QTest::newRow("file and two skipped, file bound first")
        << "A" << QList<int>{Upload, Download, Warning} << QList<int>{2, 3} << QList<int>{0, 1};
}

void TestCabinetLocalDb::taskSelection()
{
    QFETCH(QString, file);
    QFETCH(QList<int>, kinds);
    QFETCH(QList<int>, excluded);
    QFETCH(QList<int>, expected);
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid null;
    const QList<FileTask> tasks = {makeTask(a, Upload, 0), makeTask(a, Download, 1), makeTask(b, Upload, 2),
                                   makeTask(a, Warning, 3), makeTask(null, Upload, 4)};
    // Stored newest first, so that only the order by date gives the expected order.
    for (int i = tasks.size() - 1; i >= 0; --i)
        QVERIFY(m_db->PushFileTask(tasks.at(i)));

    // An empty name ends in a null pointer, which means any file, while "null" passes the address
    // of a null key.
    const QUuid *fileId = file == QLatin1String("A") ? &a
                          : file == QLatin1String("B") ? &b
                          : file == QLatin1String("null") ? &null
                                                          : nullptr;
    QList<FlowKind> kindList;
    for (const int kind : kinds)
        kindList.append(FlowKind(kind));
    // The data rows hold indexes because the keys are new in every run; here they are turned into
    // keys.
    QList<QUuid> skipped;
    for (const int index : excluded)
        skipped.append(tasks.at(index).keyGuid);
    QList<QUuid> wanted;
    for (const int index : expected)
        wanted.append(tasks.at(index).keyGuid);

    ZuSmartList<FileTask> picked(m_db->PickTasksByStatus(fileId, kindList, skipped));
    QCOMPARE(keysOf(picked.list), wanted);
    // The count has to follow the same conditions as the list, skipped keys included.
    QCOMPARE(m_db->GetTaskCountByStatus(fileId, kindList, skipped), wanted.size());
    // The calls that take a single kind have to agree with the list version.
    if (kindList.size() == 1) {
        ZuSmartList<FileTask> oneKind(m_db->PickTasksByStatus(fileId, kindList.first(), skipped));
        QCOMPARE(keysOf(oneKind.list), wanted);
        std::unique_ptr<FileTask> first(m_db->PickTaskByStatus(fileId, kindList.first(), skipped));
        // PickTaskByStatus gives the oldest match. If nothing matches, both sides become the null
        // key: no task on the left, and value(0) of an empty list on the right.
        QCOMPARE(first ? first->keyGuid : QUuid(), wanted.value(0));
        if (first)
            QCOMPARE(differences(*first, tasks.at(expected.first())), QStringList());
        // Deleting by status takes no skipped keys, so its result matches the expected list only
        // when none were given. It comes last because it removes the rows the checks above need.
        // For the single Download task, 5 - 1 = 4 tasks remain.
        if (skipped.isEmpty()) {
            QVERIFY(m_db->DeleteTasksByStatus(fileId, kindList.first()));
            QCOMPARE(m_db->GetTaskCountByStatus(nullptr, {}, {}), tasks.size() - wanted.size());
            QCOMPARE(m_db->GetTaskCountByStatus(fileId, kindList, {}), 0);
        }
    }
}

void TestCabinetLocalDb::moveTaskLast()
{
    const QUuid file = QUuid::createUuid();
    const FileTask first = makeTask(file, Download, 0);
    const FileTask second = makeTask(file, Download, 1);
    const FileTask other = makeTask(file, Upload, 2);
    for (const FileTask *task : {&first, &second, &other})
        QVERIFY(m_db->PushFileTask(*task));

    // Moving to the end means giving the task the current time as its date, which is later than
    // the 2020 dates of the others.
    m_db->MoveTaskLast(first.keyGuid);
    std::unique_ptr<FileTask> picked(m_db->PickTaskByStatus(nullptr, Download, {}));
    QCOMPARE(picked->keyGuid, second.keyGuid);
    QCOMPARE(picked->registerDate, second.registerDate); // the others keep their dates
    // The list type is written out because a bare {} would also fit the overload that takes a
    // single kind.
    ZuSmartList<FileTask> all(m_db->PickTasksByStatus(nullptr, QList<FlowKind>{}, {}));
    QCOMPARE(keysOf(all.list), QList<QUuid>({second.keyGuid, other.keyGuid, first.keyGuid}));
    // The clock moves on between the update and this check, so two seconds of difference are
    // allowed.
    QVERIFY(qAbs(all.list.last()->registerDate.secsTo(QDateTime::currentDateTime())) <= 2);
    QCOMPARE(all.list.at(1)->registerDate, other.registerDate);
}

void TestCabinetLocalDb::taskTableTwice()
{
    const FileTask task = makeTask(QUuid::createUuid(), Upload, 0);
    QVERIFY(m_db->PushFileTask(task));
    // Asking for the table when it is already there must neither fail nor empty it: the task
    // pushed before is still counted.
    m_db->MakesureTaskTable();
    m_db->MakesureTaskTable();
    QCOMPARE(m_db->GetTaskCountByStatus(nullptr, {}, {}), 1);
    QVERIFY(m_db->PushFileTask(makeTask(QUuid::createUuid(), Upload, 1)));
    QCOMPARE(m_db->GetTaskCountByStatus(nullptr, {}, {}), 2);
}

void TestCabinetLocalDb::taskUpdates()
{
    const FileTask task = makeTask(QUuid::createUuid(), Download, 0);
    QVERIFY(m_db->PushFileTask(task));
    FileTask progressed = task;
    progressed.allWorkload = 1000;
    progressed.curWorkload = 250;
    QVERIFY(m_db->UpdateFileTask(task, progressed));
    // Updating a record to itself counts as success.
    QVERIFY(m_db->UpdateFileTask(progressed, progressed));
    std::unique_ptr<FileTask> read(m_db->PickTaskByStatus(&task.fileGuid, Download, {}));
    QVERIFY(read);
    QCOMPARE(differences(*read, progressed), QStringList());

    // Changes the kind and nothing else. The task vanishes from the old kind's selection and turns
    // up in the new one with the same key and date, so it keeps its age among the waiting tasks.
    QVERIFY(m_db->ModifyTaskFlowKind(task.keyGuid, LocalDbToDisk));
    QCOMPARE(m_db->PickTaskByStatus(&task.fileGuid, Download, {}), nullptr);
    read.reset(m_db->PickTaskByStatus(&task.fileGuid, LocalDbToDisk, {}));
    QVERIFY(read);
    QCOMPARE(read->keyGuid, task.keyGuid);
    QCOMPARE(read->registerDate, task.registerDate);

    const FileTask more = makeTask(QUuid::createUuid(), Upload, 1);
    const FileTask rest = makeTask(QUuid::createUuid(), Upload, 2);
    QVERIFY(m_db->PushFileTask(more));
    QVERIFY(m_db->PushFileTask(rest));
    QVERIFY(m_db->DeleteFileTask(task.keyGuid));
    // As with files, an empty list deletes nothing: both Upload tasks must survive it.
    QVERIFY(m_db->DeleteFileTasks({}));
    QVERIFY(m_db->DeleteFileTasks({more.keyGuid}));
    ZuSmartList<FileTask> left(m_db->PickTasksByStatus(nullptr, QList<FlowKind>{}, {}));
    QCOMPARE(keysOf(left.list), QList<QUuid>{rest.keyGuid});
}

void TestCabinetLocalDb::failuresAnswerWithoutThrowing()
{
    // A database whose file cannot be opened, and one without the cabinet's tables.
    const QString empty = m_dir->filePath(QStringLiteral("empty.mdb"));
    // The first path lies in a folder that does not exist, so SQLite cannot create the file. The
    // second is created empty on opening, so the connection works and the statements fail for want
    // of tables.
    for (const QString &path : {m_dir->filePath(QStringLiteral("no folder/cabinet.mdb")), empty}) {
        const std::unique_ptr<DataBaseLocalQSql> db = makeDatabase(path);
        const DBFile file = makeFile(QUuid(), QStringLiteral("f"), 0);
        if (path == empty) {
            // Expected for the second path only, since an announced message that never comes fails
            // the test. The pattern leaves the column list open, and the plus signs are escaped
            // because they are part of the text.
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(QStringLiteral("^执行sql\\+select KeyGuid,.* from dbf_File Order by "
                                                                   "RegisterDate desc\\+失败$")));
        }
        ZuSmartList<DBFile> files(db->GetDBFiles(nullptr, 0, 0, {}, nullptr));
        QVERIFY(files.list.isEmpty());
        // Writes report a failure as false, while reads give the same answer as for no data: an
        // empty list, 0 or null. A caller cannot tell a broken database from an empty one by the
        // reads.
        QVERIFY(!db->InsertDBFile(file));
        QVERIFY(!db->WriteFileData(file, "x"));
        // A failed query also answers "empty", just like a missing row.
        QVERIFY(db->IsFileDataEmpty(file.keyGuid));
        QCOMPARE(db->GetFileCount(nullptr, nullptr), qint64(0));
        QCOMPARE(db->GetWarningCount(QUuid()), 0);
        QCOMPARE(db->PickTaskByStatus(nullptr, Upload, {}), nullptr);
    }
}

// Makes a main() with a QCoreApplication, which is enough for the SQL drivers without a display.
// The moc file is included because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCabinetLocalDb)
#include "tst_cabinet_localdb.moc"
