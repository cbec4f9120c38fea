/*
 * Carries out DiskToLocalDb tasks: FileToDb packs the working copy into the local database, and
 * only a stored file moves its task along the flow.
 */
#include "DiskToLocalDBThread.h"

#include "CabinetLog.h"
#include "DBFile.h"
#include "DiskExchangeLocalDB.h"
#include "FileTask.h"
#include "FlowOperations.h"
#include "RunOneTask.h"

namespace file_browser {

DiskToLocalDBThread::DiskToLocalDBThread(IDataBaseLocal *local, IFileManager *manager)
    : IDBTaskThread(local, manager)
{
    start();
}

DiskToLocalDBThread::~DiskToLocalDBThread()
{
    // Must happen here, while the object is still whole: once the base destructor runs, this
    // class's RunDbLoop can no longer be called.
    EndAndWait();
}

bool DiskToLocalDBThread::RunDbLoop(const QUuid *fileId)
{
    return RunOneTask(*this, fileId, {}, DiskToLocalDb, [this](const DBFile &file, const FileTask &task) {
        ZU_CABINET_DEBUG() << QStringLiteral("开始存文件到本地数据库");
        if (!DiskExchangeLocalDB(GetLocal()).FileToDb(file, *GetManager()))
            return false;
        ZU_CABINET_DEBUG() << QStringLiteral("存文件到本地数据库结束");
        AdvanceTask(*MakeFlowNode(DiskToLocalDb), task, file.keyGuid, *GetManager(), &file, IdentityFlowMapping(),
                    0, 0, false);
        return true;
    });
}

} // namespace file_browser
