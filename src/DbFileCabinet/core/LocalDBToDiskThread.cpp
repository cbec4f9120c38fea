/*
 * Each pass hands one pending LocalDbToDisk task to RunOneTask, whose step writes the stored
 * content to disk and then advances the task; when the write fails, the task is not advanced.
 */
#include "LocalDBToDiskThread.h"

#include "CabinetLog.h"
#include "DBFile.h"
#include "DiskExchangeLocalDB.h"
#include "FileTask.h"
#include "FlowOperations.h"
#include "RunOneTask.h"

namespace file_browser {

LocalDBToDiskThread::LocalDBToDiskThread(IDataBaseLocal *local, IFileManager *manager)
    : IDBTaskThread(local, manager)
{
    start();
}

LocalDBToDiskThread::~LocalDBToDiskThread()
{
    // Ended here, while this class's RunDbLoop still exists; in the base destructor the override
    // would already be gone.
    EndAndWait();
}

bool LocalDBToDiskThread::RunDbLoop(const QUuid *fileId)
{
    return RunOneTask(*this, fileId, {}, LocalDbToDisk, [this](const DBFile &file, const FileTask &task) {
        ZU_CABINET_DEBUG() << QStringLiteral("开始从本地数据库释放文件到磁盘");
        if (!DiskExchangeLocalDB(GetLocal()).DbToFile(file, *GetManager()))
            return false;
        AdvanceTask(*MakeFlowNode(LocalDbToDisk), task, file.keyGuid, *GetManager(), &file, IdentityFlowMapping(),
                    0, 0, false);
        return true;
    });
}

} // namespace file_browser
