// The flow kinds: successor table, clearing downstream work, and starting, finishing and advancing
// a file's flow, against a file manager that keeps its tasks in memory and notes every call.
#include "DBFile.h"
#include "FakeFileManager.h"
#include "FlowOperations.h"

#include <QtTest>

using namespace file_browser;

namespace {

using Kinds = QList<int>;

// Plain ints let kinds be compared with the data columns, which hold QList<int>.
Kinds ints(const QList<FlowKind> &kinds)
{
    Kinds result;
    for (const FlowKind kind : kinds)
        result.append(int(kind));
    return result;
}

// The kinds of the manager's deleteByKind calls, in order (all for one file).
Kinds deletedKinds(const FakeFileManager &manager, const QUuid &fileId)
{
    // A call is noted as words separated by blanks, such as "deleteByKind {key} 4": the second
    // word is the file, the third the kind as a number. Calls of another sort or for another file
    // are passed over, so a test that must rule those out has to look at manager.calls as well.
    Kinds kinds;
    for (const QString &call : manager.calls) {
        const QStringList parts = call.split(QLatin1Char(' '));
        if (parts.first() == QLatin1String("deleteByKind") && parts.at(1) == fileId.toString())
            kinds.append(parts.at(2).toInt());
    }
    return kinds;
}

// The key is static, so all records made here stand for one and the same file, and date and sizes
// are fixed too. Two records therefore differ only in the arguments: MD5, the two counters and the
// name.
DBFile recordWith(const QString &md5, int rightCode, int downloadCount, const QString &name = QStringLiteral("f"))
{
    static const QUuid key = QUuid::createUuid();
    return DBFile(key, QUuid(), name, QStringLiteral("txt"), QDateTime(QDate(2020, 1, 1), QTime(1, 1, 1)), 10, 2, md5,
                  rightCode, downloadCount);
}

} // namespace

// Needed before DBFile can be the type of a data column and be fetched with QFETCH. Kinds needs no
// such line, as Qt knows QList of int by itself.
Q_DECLARE_METATYPE(DBFile)

class TestCabinetFlow : public QObject
{
    Q_OBJECT

private slots:
    void successorTable_data();
    void successorTable();
    void nodesOutsideTheTable();
    void clearDownstream_data();
    void clearDownstream();
    void listDownstream_data();
    void listDownstream();
    void startFlowClearsFirst();
    void finishStep_data();
    void finishStep();
    void finishWebDeleteWithoutTaskCallsNothing();
    void advanceTask_data();
    void advanceTask();
    void webToLocalMapping_data();
    void webToLocalMapping();
};

void TestCabinetFlow::successorTable_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Kinds>("successors");
    QTest::addColumn<Kinds>("sideSuccessors");
    QTest::newRow("LocalChanged") << int(LocalChanged) << Kinds{DiskToLocalDb} << Kinds{};
    QTest::newRow("DeleteChain") << int(DeleteChain) << Kinds{DeleteRequest} << Kinds{};
    // The one row with a side successor: storing ends the main flow, while the upload hangs on the
    // side list. This is why the tests below treat the two lists differently.
    QTest::newRow("DiskToLocalDb") << int(DiskToLocalDb) << Kinds{FlowEnd} << Kinds{UploadRequest};
    QTest::newRow("UploadRequest") << int(UploadRequest) << Kinds{Upload} << Kinds{};
    QTest::newRow("Upload") << int(Upload) << Kinds{FlowEnd} << Kinds{};
    QTest::newRow("DeleteRequest") << int(DeleteRequest) << Kinds{WebDelete} << Kinds{};
    QTest::newRow("WebDelete") << int(WebDelete) << Kinds{FlowEnd} << Kinds{};
    QTest::newRow("WebChanged") << int(WebChanged) << Kinds{WebToLocal} << Kinds{};
    QTest::newRow("WebDeleted") << int(WebDeleted) << Kinds{LocalDelete} << Kinds{};
    // The order of the two counts: AdvanceTask turns the picked task into the first successor and
    // adds the second as a new task.
    QTest::newRow("WebToLocal") << int(WebToLocal) << Kinds{Download, Warning} << Kinds{};
    QTest::newRow("Download") << int(Download) << Kinds{LocalDbToDisk} << Kinds{};
    QTest::newRow("LocalDbToDisk") << int(LocalDbToDisk) << Kinds{FlowEnd} << Kinds{};
    QTest::newRow("LocalDelete") << int(LocalDelete) << Kinds{LocalDeleted} << Kinds{};
    QTest::newRow("LocalDeleted") << int(LocalDeleted) << Kinds{FlowEnd} << Kinds{};
    QTest::newRow("Warning") << int(Warning) << Kinds{FlowEnd} << Kinds{};
}

void TestCabinetFlow::successorTable()
{
    QFETCH(int, kind);
    QFETCH(Kinds, successors);
    QFETCH(Kinds, sideSuccessors);
    // The kinds travel as int through the data table and are cast back here. The pointer is
    // checked before use because kinds without a node give a null one.
    const QSharedPointer<FlowNode> node = MakeFlowNode(FlowKind(kind));
    QVERIFY(node);
    QCOMPARE(int(node->kind), kind);
    QCOMPARE(ints(node->successors), successors);
    QCOMPARE(ints(node->sideSuccessors), sideSuccessors);
}

void TestCabinetFlow::nodesOutsideTheTable()
{
    // FlowEnd is a successor in the table but has no node of its own, so whoever walks the
    // successors has to stop there instead of using the null pointer.
    QVERIFY(!MakeFlowNode(FlowEnd));
    QVERIFY(!MakeFlowNode(FlowKind(16)));
    QVERIFY(!MakeFlowNode(FlowKind(-1)));
}

void TestCabinetFlow::clearDownstream_data()
{
    // Clearing what follows a kind (its node's two lists), as FinishStep and AdvanceTask do.
    QTest::addColumn<int>("start");
    QTest::addColumn<Kinds>("deleted");
    // The walk passes through DiskToLocalDb into its side list: first DiskToLocalDb itself, then
    // UploadRequest from the side, then its successor Upload.
    QTest::newRow("LocalChanged") << int(LocalChanged) << Kinds{DiskToLocalDb, UploadRequest, Upload};
    // The starting kind is not among the deleted ones, since the walk begins with what follows it.
    QTest::newRow("UploadRequest") << int(UploadRequest) << Kinds{Upload};
    // Shows the order: each branch is followed to its end before the next begins, so
    // LocalDbToDisk, which follows Download, goes before Warning.
    QTest::newRow("WebChanged") << int(WebChanged) << Kinds{WebToLocal, Download, LocalDbToDisk, Warning};
    QTest::newRow("WebDeleted") << int(WebDeleted) << Kinds{LocalDelete, LocalDeleted};
    // The main list holds only the end here, so both deletions come from the side list.
    QTest::newRow("DiskToLocalDb (side list)") << int(DiskToLocalDb) << Kinds{UploadRequest, Upload};
    QTest::newRow("DeleteChain") << int(DeleteChain) << Kinds{DeleteRequest, WebDelete};
    QTest::newRow("WebToLocal") << int(WebToLocal) << Kinds{Download, LocalDbToDisk, Warning};
    // The kinds followed by FlowEnd alone. The end is no task, so no deletion may be asked for it.
    for (const FlowKind end : {Upload, WebDelete, LocalDbToDisk, LocalDeleted, Warning})
        QTest::newRow(qPrintable(QStringLiteral("only the end after %1").arg(int(end)))) << int(end) << Kinds{};
}

void TestCabinetFlow::clearDownstream()
{
    QFETCH(int, start);
    QFETCH(Kinds, deleted);
    FakeFileManager manager;
    const QUuid file = QUuid::createUuid();
    const QSharedPointer<FlowNode> node = MakeFlowNode(FlowKind(start));
    ClearDownstream(file, manager, node->successors, node->sideSuccessors);
    // Compares the order as well as the kinds, because the calls are collected in the order they
    // were made.
    QCOMPARE(deletedKinds(manager, file), deleted);
    QCOMPARE(manager.calls.size(), deleted.size()); // nothing but deletions of this file
}

void TestCabinetFlow::listDownstream_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Kinds>("downstream");
    QTest::newRow("DeleteChain") << int(DeleteChain) << Kinds{DeleteRequest, WebDelete};
    QTest::newRow("WebToLocal") << int(WebToLocal) << Kinds{Download, LocalDbToDisk, Warning};
    // DiskToLocalDb has UploadRequest on its side list, yet it is left out here. ClearDownstream,
    // given the same start, deletes UploadRequest and Upload too, so one cannot stand in for the
    // other.
    QTest::newRow("LocalChanged (side list not followed)") << int(LocalChanged) << Kinds{DiskToLocalDb};
    QTest::newRow("Warning") << int(Warning) << Kinds{};
}

void TestCabinetFlow::listDownstream()
{
    QFETCH(int, kind);
    QFETCH(Kinds, downstream);
    // The node is used without a null check, so a row may only name a kind that has a node. The
    // pointer lives until the whole expression is done.
    QCOMPARE(ints(ListDownstream(*MakeFlowNode(FlowKind(kind)))), downstream);
}

void TestCabinetFlow::startFlowClearsFirst()
{
    FakeFileManager manager;
    const QUuid file = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    // The first task has workloads other than 0 to show that the new task does not inherit them.
    // The other file's Upload and this file's Warning are there to survive.
    manager.tasks = {FileTask(file, Upload, 5, 3), FileTask(file, UploadRequest, 0, 0), FileTask(other, Upload, 0, 0),
                     FileTask(file, Warning, 0, 0)};

    // With clear set, the started kind itself is deleted (3) and then what follows it (4), and
    // only then the new task is pushed. Pushing first would let the deletion of kind 3 take the
    // new task as well.
    StartFlow(file, UploadRequest, manager, nullptr, 0, 0, true);
    QCOMPARE(manager.calls, QStringList({QStringLiteral("deleteByKind %1 3").arg(file.toString()),
                                         QStringLiteral("deleteByKind %1 4").arg(file.toString()), QStringLiteral("push 3")}));
    // The Warning does not follow UploadRequest and keeps its place; the new task is appended at
    // the end.
    QCOMPARE(ints(manager.KindsOf(file)), (Kinds{Warning, UploadRequest}));
    QCOMPARE(ints(manager.KindsOf(other)), Kinds{Upload});
    // A reference into the manager's list, good only until the list changes. It is used up before
    // the second StartFlow.
    const FileTask &added = manager.tasks.last();
    QVERIFY(!added.keyGuid.isNull());
    QCOMPARE(added.allWorkload + added.curWorkload, 0);

    // Without clear nothing is deleted.
    manager.calls.clear();
    StartFlow(file, LocalDbToDisk, manager, nullptr, 0, 0, false);
    // The new kind is the only call: without clear, the tasks of this file stay beside the new
    // one, whatever their kind.
    QCOMPARE(manager.calls, QStringList{QStringLiteral("push 11")});
}

// The before column lists the file's pending tasks, the after column those left when the step is
// finished. Tasks that survive keep their order and the new one comes last, so {Upload} before and
// after means one deleted and one pushed.
void TestCabinetFlow::finishStep_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Kinds>("before");
    QTest::addColumn<Kinds>("after");
    // The user added or replaced a file: pending storing and uploading are replaced by one store.
    QTest::newRow("LocalChanged") << int(LocalChanged) << Kinds{DiskToLocalDb, UploadRequest, Upload, Warning}
                                  << Kinds{Warning, DiskToLocalDb};
    // A folder was added: its upload request is finished at once.
    QTest::newRow("UploadRequest") << int(UploadRequest) << Kinds{Upload} << Kinds{Upload};
    // The web scan found a newer file: the pending warning goes with the rest, a WebToLocal comes.
    QTest::newRow("WebChanged") << int(WebChanged) << Kinds{WebToLocal, Download, LocalDbToDisk, Warning, Upload}
                                << Kinds{Upload, WebToLocal};
    // Both pending steps of the local deletion go and a single LocalDelete is put in, so the chain
    // starts again from its first step.
    QTest::newRow("WebDeleted") << int(WebDeleted) << Kinds{LocalDelete, LocalDeleted} << Kinds{LocalDelete};
}

void TestCabinetFlow::finishStep()
{
    QFETCH(int, kind);
    QFETCH(Kinds, before);
    QFETCH(Kinds, after);
    FakeFileManager manager;
    const QUuid file = QUuid::createUuid();
    for (const int pending : before)
        manager.tasks.append(FileTask(file, FlowKind(pending), 0, 0));
    // No task is passed, so there is none to delete by key; what disappears here goes through the
    // deletion by kind.
    FinishStep(nullptr, file, FlowKind(kind), manager, nullptr, 0, 0, true);
    QCOMPARE(ints(manager.KindsOf(file)), after);
}

void TestCabinetFlow::finishWebDeleteWithoutTaskCallsNothing()
{
    FakeFileManager manager;
    const QUuid file = QUuid::createUuid();
    manager.tasks = {FileTask(file, WebDelete, 0, 0)};
    // WebDelete is followed only by the end, so there is nothing to clear and nothing to push.
    // Without a task the stored WebDelete stays, although file and kind match.
    FinishStep(nullptr, file, WebDelete, manager, nullptr, 0, 0, true);
    QVERIFY(manager.calls.isEmpty());
    QCOMPARE(manager.tasks.size(), 1);

    // With its task, the task is deleted.
    const FileTask task = manager.tasks.first();
    FinishStep(&task, file, WebDelete, manager, nullptr, 0, 0, true);
    QCOMPARE(manager.calls, QStringList{QStringLiteral("delete %1").arg(task.keyGuid.toString())});
    QVERIFY(manager.tasks.isEmpty());
}

void TestCabinetFlow::advanceTask_data()
{
    // The first two columns say which successor the mapping turns into FlowEnd; taskKept says
    // whether the picked task lives on under its key.
    QTest::addColumn<bool>("endDownload");
    QTest::addColumn<bool>("endWarning");
    QTest::addColumn<Kinds>("after");
    QTest::addColumn<bool>("taskKept");
    // A WebToLocal task with the four outcomes of the web-to-local mapping.
    QTest::newRow("becomes Download, a Warning added") << false << false << Kinds{Download, Warning} << true;
    QTest::newRow("becomes Download, no Warning") << false << true << Kinds{Download} << true;
    // The Warning is a new task here. The picked one does not turn into it, because only the first
    // successor takes over the picked task; when that is mapped to the end, the task is deleted.
    QTest::newRow("deleted, a Warning added") << true << false << Kinds{Warning} << false;
    QTest::newRow("deleted, nothing added") << true << true << Kinds{} << false;
}

void TestCabinetFlow::advanceTask()
{
    QFETCH(bool, endDownload);
    QFETCH(bool, endWarning);
    QFETCH(Kinds, after);
    QFETCH(bool, taskKept);
    FakeFileManager manager;
    const QUuid file = QUuid::createUuid();
    const FileTask task(file, WebToLocal, 0, 0);
    manager.tasks = {task};
    // Stands in for the real mapping, so that the outcomes can be chosen one by one. Kinds that
    // are not to be ended come back unchanged.
    const FlowKindMapping mapping = [endDownload, endWarning](FlowKind kind) {
        if ((kind == Download && endDownload) || (kind == Warning && endWarning))
            return FlowEnd;
        return kind;
    };
    AdvanceTask(*MakeFlowNode(WebToLocal), task, file, manager, nullptr, mapping, 0, 0, false);
    QCOMPARE(ints(manager.KindsOf(file)), after);
    // The task is looked for by its key, not by kind or position, as its kind changes when it
    // moves on.
    bool kept = false;
    for (const FileTask &stored : manager.tasks) {
        if (stored.keyGuid == task.keyGuid) {
            kept = true;
            QCOMPARE(stored.registerDate, task.registerDate); // the picked task keeps key and date
            QCOMPARE(stored.flowKind, Download);
        }
    }
    QCOMPARE(kept, taskKept);
}

void TestCabinetFlow::webToLocalMapping_data()
{
    QTest::addColumn<bool>("hasLocal");
    QTest::addColumn<DBFile>("local");
    QTest::addColumn<DBFile>("remote");
    QTest::addColumn<QString>("stored"); // the MD5 of the stored content; empty: nothing stored
    QTest::addColumn<Kinds>("after");
    // The remote side is the same in every row: MD5 "new" and counters 5 and 2. In these rows
    // Download is left out exactly when the stored text equals "new", whatever the local record
    // says.
    const DBFile remote = recordWith(QStringLiteral("new"), 5, 2);
    const QString content = QStringLiteral("new");
    // The empty DBFile only fills the column; hasLocal is false, so the test passes a null pointer
    // in its place.
    QTest::newRow("no local record") << false << DBFile() << remote << QString() << Kinds{Download, Warning};
    QTest::newRow("content changed") << true << recordWith(QStringLiteral("old"), 4, 1) << remote << "old"
                                     << Kinds{Download, Warning};
    // The contents agree, so nothing has to be fetched, but the name differs and the change is
    // still reported by a Warning.
    QTest::newRow("same content, other fields changed")
        << true << recordWith(QStringLiteral("new"), 4, 1, QStringLiteral("renamed")) << remote << content << Kinds{Warning};
    // Both counters differ, 4 against 5 and 1 against 2, and nothing else does. This is the only
    // row in which the task ends without a successor.
    QTest::newRow("same content, only the counters") << true << recordWith(QStringLiteral("new"), 4, 1) << remote
                                                     << content << Kinds{};
    // Only the first counter moved, 4 against 5, while the second is 2 on both sides. That does
    // not count as a mere change of counters, so the Warning stays.
    QTest::newRow("same content, one counter") << true << recordWith(QStringLiteral("new"), 4, 2) << remote << content
                                               << Kinds{Warning};
    // MD5 texts are compared with regard to case: "NEW" is not "new", so the content is fetched
    // again.
    QTest::newRow("MD5 differs in case only") << true << recordWith(QStringLiteral("NEW"), 4, 1) << remote << "NEW"
                                              << Kinds{Download, Warning};
    // A record stored by a pass that was cut short before its task moved on: the record is the
    // remote one, the content is not.
    QTest::newRow("record stored, nothing stored") << true << remote << remote << QString() << Kinds{Download, Warning};
    QTest::newRow("record stored, old content stored") << true << remote << remote << "old" << Kinds{Download, Warning};
    // Two equal records do not silence the Warning. It is dropped only where both counters differ,
    // so a pass that is repeated after the record was stored still gives its Warning.
    QTest::newRow("record stored, content stored") << true << remote << remote << content << Kinds{Warning};
}

void TestCabinetFlow::webToLocalMapping()
{
    QFETCH(bool, hasLocal);
    QFETCH(DBFile, local);
    QFETCH(DBFile, remote);
    QFETCH(QString, stored);
    QFETCH(Kinds, after);
    FakeFileManager manager;
    const FileTask task(remote.keyGuid, WebToLocal, 0, 0);
    manager.tasks = {task};
    // The test runs the real mapping through AdvanceTask and judges it by the tasks that are left,
    // not by the kinds it returns. The local record is passed as a null pointer when there is
    // none.
    AdvanceTask(*MakeFlowNode(WebToLocal), task, remote.keyGuid, manager, &remote,
                WebToLocalFlowMapping(hasLocal ? &local : nullptr, remote, stored), 0, 0, false);
    QCOMPARE(ints(manager.KindsOf(remote.keyGuid)), after);
}

// Runs with a core application only, so this test needs no display.
QTEST_GUILESS_MAIN(TestCabinetFlow)
#include "tst_cabinet_flow.moc"
