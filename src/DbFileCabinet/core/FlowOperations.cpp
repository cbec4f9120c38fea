/*
 * Moves a file's work along a fixed graph of flow kinds; the only lasting state is the task rows
 * reached through the manager. MakeFlowNode holds the graph, and the other functions ask it for
 * each next step. StartFlow stores the first task, while FinishStep and AdvanceTask replace a
 * finished step with its successors. With clear set, all three delete stale downstream rows before
 * they store anything. AdvanceTask also sends each successor through a mapping that can cut off a
 * branch.
 */
#include "FlowOperations.h"

#include "DBFile.h"
#include "FileTask.h"
#include "IFileManager.h"
#include "SqlPieces.h"

#include <QSet>

namespace file_browser {

QSharedPointer<FlowNode> MakeFlowNode(FlowKind kind)
{
    QList<FlowKind> successors;
    QList<FlowKind> sideSuccessors;
    switch (kind) {
    case LocalChanged: successors = {DiskToLocalDb}; break;
    case DeleteChain: successors = {DeleteRequest}; break;
    case DiskToLocalDb:
        // The upload is a side successor, so finishing this step makes no upload request, yet
        // clearing still finds one. StartFlow at LocalChanged with clear thus deletes the
        // LocalChanged, DiskToLocalDb, UploadRequest and Upload tasks.
        successors = {FlowEnd};
        sideSuccessors = {UploadRequest};
        break;
    case UploadRequest: successors = {Upload}; break;
    case Upload: successors = {FlowEnd}; break;
    case DeleteRequest: successors = {WebDelete}; break;
    case WebDelete: successors = {FlowEnd}; break;
    case WebChanged: successors = {WebToLocal}; break;
    case WebDeleted: successors = {LocalDelete}; break;
    case WebToLocal: successors = {Download, Warning}; break;
    case Download: successors = {LocalDbToDisk}; break;
    case LocalDbToDisk: successors = {FlowEnd}; break;
    case LocalDelete: successors = {LocalDeleted}; break;
    case LocalDeleted: successors = {FlowEnd}; break;
    case Warning: successors = {FlowEnd}; break;
    default: return {};
    }
    auto node = QSharedPointer<FlowNode>::create();
    node->kind = kind;
    node->successors = successors;
    node->sideSuccessors = sideSuccessors;
    return node;
}

// Recurses through the graph and ends because the table has no cycle; a new edge that closes a
// loop would make this and ListDownstream recurse without end.
void ClearDownstream(const QUuid &fileId, IFileManager &manager, const QList<FlowKind> &kinds,
                                     const QList<FlowKind> &sideKinds)
{
    for (const QList<FlowKind> *list : {&kinds, &sideKinds}) {
        for (const FlowKind kind : *list) {
            if (kind == FlowEnd)
                continue;
            manager.DeleteTasksByStatus(&fileId, kind);
            if (const QSharedPointer<FlowNode> node = MakeFlowNode(kind))
                ClearDownstream(fileId, manager, node->successors, node->sideSuccessors);
        }
    }
}

// For WebToLocal this gives Download, LocalDbToDisk, Warning: each branch is followed to its end
// before the next successor. A kind reachable by two paths would be listed twice.
QList<FlowKind> ListDownstream(const FlowNode &node)
{
    QList<FlowKind> kinds;
    for (const FlowKind kind : node.successors) {
        if (kind == FlowEnd)
            continue;
        kinds.append(kind);
        if (const QSharedPointer<FlowNode> next = MakeFlowNode(kind))
            kinds += ListDownstream(*next);
    }
    return kinds;
}

void StartFlow(const QUuid &fileId, FlowKind kind, IFileManager &manager, const DBFile *file,
                               int allWorkload, int curWorkload, bool clear)
{
    // Must come before the push: the cleared list includes kind itself, so the new task would
    // otherwise be deleted too.
    if (clear)
        ClearDownstream(fileId, manager, {kind}, {});
    manager.PushTask(FileTask(fileId, kind, allWorkload, curWorkload), file);
}

// Unlike AdvanceTask, this stores successors as new rows and does not turn the task into one of
// them, so it also works when task is null.
void FinishStep(const FileTask *task, const QUuid &fileId, FlowKind kind, IFileManager &manager,
                                const DBFile *file, int allWorkload, int curWorkload, bool clear)
{
    const QSharedPointer<FlowNode> node = MakeFlowNode(kind);
    if (!node)
        return;
    if (clear)
        ClearDownstream(fileId, manager, node->successors, node->sideSuccessors);
    if (node->successors.isEmpty())
        return;
    // Looking at the first successor is enough, because in the table FlowEnd only appears as a
    // sole successor.
    if (node->successors.first() == FlowEnd) {
        if (task)
            manager.DeleteTask(*task, file);
        return;
    }
    for (const FlowKind next : node->successors)
        manager.PushTask(FileTask(fileId, next, allWorkload, curWorkload), file);
}

void AdvanceTask(const FlowNode &node, const FileTask &task, const QUuid &fileId,
                                 IFileManager &manager, const DBFile *file, const FlowKindMapping &mapping,
                                 int allWorkload, int curWorkload, bool clear)
{
    // Clearing has to precede the loop, which creates rows of the same kinds that are deleted
    // here.
    if (clear)
        ClearDownstream(fileId, manager, node.successors, node.sideSuccessors);
    bool first = true;
    for (const FlowKind kind : node.successors) {
        const FlowKind mapped = mapping(kind);
        // For WebToLocal, if the mapping drops Download, the task is deleted and Warning is pushed
        // as a new row. If it drops Warning instead, the task becomes Download and nothing is
        // added.
        if (mapped == FlowEnd) {
            if (first)
                manager.DeleteTask(task, file);
        } else if (first) {
            manager.ModifyTaskKind(task, mapped, file);
        } else {
            manager.PushTask(FileTask(fileId, mapped, allWorkload, curWorkload), file);
        }
        // Marks the position in the list, not the first successor that survives the mapping: once
        // the first one has settled the task's row, later ones must not touch it.
        first = false;
    }
}

FlowKindMapping IdentityFlowMapping()
{
    return [](FlowKind kind) { return kind; };
}

FlowKindMapping WebToLocalFlowMapping(const DBFile *localFile, const DBFile &remoteFile,
                                      const QString &storedContentMd5)
{
    const bool hasLocal = localFile != nullptr;
    // The empty check keeps two missing MD5 texts from counting as equal content. The comparison
    // is case-sensitive.
    const bool sameContent = !storedContentMd5.isEmpty() && storedContentMd5 == remoteFile.md5;
    bool onlyCounters = false;
    if (hasLocal) {
        QSet<QString> changed;
        for (const ZuFieldPtr &field : localFile->DiffrentFields(remoteFile))
            changed.insert(field->GetName());
        // The size test rules out any further difference. If only one of the two fields changed,
        // the set has one name and the Warning stays; it also stays when there is no local record.
        onlyCounters = changed.size() == 2
            && changed.contains(SqlPieces::FieldNameOf(remoteFile, &remoteFile.rightCode))
            && changed.contains(SqlPieces::FieldNameOf(remoteFile, &remoteFile.downloadCount));
    }
    // Captures two flags by value, so the mapping can be used after both records are gone.
    return [sameContent, onlyCounters](FlowKind kind) {
        if (kind == Download && sameContent)
            return FlowEnd;
        if (kind == Warning && onlyCounters)
            return FlowEnd;
        return kind;
    };
}

} // namespace file_browser
