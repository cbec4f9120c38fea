#pragma once

#include "dbfilecabinet_global.h"
#include "FlowNode.h"

#include <QSharedPointer>
#include <QUuid>

#include <functional>

namespace file_browser {

class DBFile;
class FileTask;
class IFileManager;

// The flow of a file or folder lives in its task rows. The functions below start, finish and
// advance it through four operations of the manager (PushTask, DeleteTask, ModifyTaskKind,
// DeleteTasksByStatus), whose results they do not look at: the flow goes on from whatever rows
// exist. They take no lock of their own. New tasks get a fresh key and the current time.
//
// Successor table (kind: successors; side successors):
//   LocalChanged: DiskToLocalDb          DeleteChain: DeleteRequest
//   DiskToLocalDb: FlowEnd; UploadRequest UploadRequest: Upload
//   Upload: FlowEnd                      DeleteRequest: WebDelete
//   WebDelete: FlowEnd                   WebChanged: WebToLocal
//   WebDeleted: LocalDelete              WebToLocal: Download, Warning
//   Download: LocalDbToDisk              LocalDbToDisk: FlowEnd
//   LocalDelete: LocalDeleted            LocalDeleted: FlowEnd
//   Warning: FlowEnd
// Maps a successor to itself or to FlowEnd (which drops it).
using FlowKindMapping = std::function<FlowKind(FlowKind)>;

// The node of a kind; empty for FlowEnd and any value outside 0 to 14.
DBFILECABINET_EXPORT QSharedPointer<FlowNode> MakeFlowNode(FlowKind kind);
// Deletes the file's tasks of every kind reachable from the two lists (depth first, through
// successors and side successors).
DBFILECABINET_EXPORT void ClearDownstream(const QUuid &fileId, IFileManager &manager, const QList<FlowKind> &kinds,
                                          const QList<FlowKind> &sideKinds);
// Every kind reachable through successor lists (side lists not followed), depth first.
DBFILECABINET_EXPORT QList<FlowKind> ListDownstream(const FlowNode &node);
// Starts the file's flow at kind: with clear, deletes the file's tasks of kind and everything
// after it first; then stores a task of kind.
DBFILECABINET_EXPORT void StartFlow(const QUuid &fileId, FlowKind kind, IFileManager &manager, const DBFile *file,
                                    int allWorkload, int curWorkload, bool clear);
// A step of kind has ended for the file (task is null when none was stored): with clear, deletes
// what was pending after kind; then deletes the task when kind's successor is the end, or stores
// one task per successor.
DBFILECABINET_EXPORT void FinishStep(const FileTask *task, const QUuid &fileId, FlowKind kind, IFileManager &manager,
                                     const DBFile *file, int allWorkload, int curWorkload, bool clear);
// Moves a picked task of the node's kind on after its step succeeded: the first (mapped) successor
// decides the task's fate (deleted for FlowEnd, else it becomes that kind, keeping its key and
// date); later successors only add tasks. An empty mapping throws std::bad_function_call.
DBFILECABINET_EXPORT void AdvanceTask(const FlowNode &node, const FileTask &task, const QUuid &fileId,
                                      IFileManager &manager, const DBFile *file, const FlowKindMapping &mapping,
                                      int allWorkload, int curWorkload, bool clear);

// Every kind to itself.
DBFILECABINET_EXPORT FlowKindMapping IdentityFlowMapping();
// The mapping for advancing a WebToLocal task, from the local record (null when there is none), the
// remote one and the MD5 of the content stored locally (CabinetArchive::ContentMd5; empty when
// nothing is stored): Download ends when the stored content's MD5 text equals the remote one (the
// content is here already; the local record alone does not say so, since it may have been stored
// before its content came); Warning ends when the records differ in exactly RightCode and
// DownloadCount (only the counters changed).
DBFILECABINET_EXPORT FlowKindMapping WebToLocalFlowMapping(const DBFile *localFile, const DBFile &remoteFile,
                                                           const QString &storedContentMd5);

} // namespace file_browser
