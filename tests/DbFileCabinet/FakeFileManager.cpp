/*
 * Keeps flow tasks in a plain list and writes a line to calls before touching that list, so a test
 * can check both the order of operations and the resulting state. Pushing appends, deleting and
 * modifying match by task key, and the bulk delete matches by kind and optionally by file. The
 * four operations answer true even when nothing matched. There is no lock here, so the object
 * suits a single thread.
 */
#include "FakeFileManager.h"

using namespace file_browser;

FakeFileManager::FakeFileManager(const QString &folder)
    : m_folder(folder)
{
}

FakeFileManager::~FakeFileManager() = default;

QList<FlowKind> FakeFileManager::KindsOf(const QUuid &fileId) const
{
    QList<FlowKind> kinds;
    for (const FileTask &task : tasks) {
        if (task.fileGuid == fileId)
            kinds.append(task.flowKind);
    }
    return kinds;
}

bool FakeFileManager::PushTask(const FileTask &task, const DBFile *)
{
    calls.append(QStringLiteral("push %1").arg(int(task.flowKind)));
    tasks.append(task);
    return true;
}

bool FakeFileManager::DeleteTask(const FileTask &task, const DBFile *)
{
    calls.append(QStringLiteral("delete %1").arg(task.keyGuid.toString()));
    // The first task with this key goes and the loop ends at once, so the index is not used on the
    // shifted list.
    for (int i = 0; i < tasks.size(); ++i) {
        if (tasks.at(i).keyGuid == task.keyGuid) {
            tasks.removeAt(i);
            return true;
        }
    }
    return true;
}

bool FakeFileManager::ModifyTaskKind(const FileTask &task, FlowKind kind, const DBFile *)
{
    calls.append(QStringLiteral("modify %1 %2").arg(task.keyGuid.toString()).arg(int(kind)));
    for (FileTask &stored : tasks) {
        if (stored.keyGuid == task.keyGuid)
            stored.flowKind = kind;
    }
    return true;
}

bool FakeFileManager::DeleteTasksByStatus(const QUuid *fileId, FlowKind kind)
{
    calls.append(QStringLiteral("deleteByKind %1 %2").arg(fileId ? fileId->toString() : QStringLiteral("all")).arg(int(kind)));
    // Runs backwards because removeAt shifts the later entries down: with matches at 1 and 2,
    // removing 2 first leaves 1 in place, while a forward walk would skip the second match.
    for (int i = tasks.size() - 1; i >= 0; --i) {
        if (tasks.at(i).flowKind == kind && (!fileId || tasks.at(i).fileGuid == *fileId))
            tasks.removeAt(i);
    }
    return true;
}
