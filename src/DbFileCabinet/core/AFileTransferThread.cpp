/*
 * Gives a transfer thread its start, its progress reports and its end. Prepare gets the record and
 * the client or reports the failure itself, so a caller that gets false has nothing left to
 * report. The listener's two flags tell finished from failed, and both are false for progress.
 */
#include "AFileTransferThread.h"

#include "CabinetLog.h"
#include "DBFile.h"
#include "IDataBaseLocal.h"
#include "IFileClient.h"
#include "IFileManager.h"
#include "ZuFileTransfer.h"
#include "file_browser/IFileTransListener.h"

namespace file_browser {

namespace {

constexpr int ClientTimeoutMs = 5000;
constexpr qint64 RowUpdateIntervalMs = 250;

} // namespace

AFileTransferThread::AFileTransferThread(IDataBase *web, IDataBaseLocal *local, IFileManager *manager,
                                         IFileTransListener *listener, const FileTask &task)
    : IDBAndWebTaskThread(web, local, manager)
    , m_listener(listener)
    , m_task(task)
{
}

AFileTransferThread::~AFileTransferThread() = default;

bool AFileTransferThread::Prepare(const QUuid &fileId, std::unique_ptr<DBFile> *file,
                                  std::unique_ptr<zuft::IFileClient> *client)
{
    // The reset takes ownership of the record, so the caller's pointer frees it even when a later
    // step here fails.
    file->reset(GetLocal()->GetDBFile(fileId, nullptr));
    if (!*file || (*file)->GetDiskFileName().isEmpty()) {
        ZU_CABINET_DEBUG() << QStringLiteral("传输的文件没有本地记录：") << fileId.toString();
        Fail();
        return false;
    }
    const zuft::FileServerAddress &server = GetManager()->GetFileServer();
    client->reset(zuft::ZuFileTransfer::CreateClient(server.host.toStdString(), server.tcpPort, server.udpPort,
                                                     server.sslPort, zuft::DeliveryTwoway, ClientTimeoutMs));
    if (!*client) {
        ZU_CABINET_DEBUG() << QString::fromStdString(zuft::ZuFileTransfer::message);
        Fail();
        return false;
    }
    return true;
}

zuft::File AFileTransferThread::RemoteIdentity(const DBFile &file, qint64 size)
{
    // DBFileDevice accepts this braced key and refuses a read whose verify text differs from its
    // record's MD5, so both must go over unchanged.
    return zuft::File(file.keyGuid.toString().toStdString(), file.GetDiskFileName().toStdString(), size,
                      file.md5.toStdString());
}

void AFileTransferThread::ReportProgress(qint64 total, qint64 done)
{
    // The timer is invalid before the first report, so that one writes the row. After a write at 0
    // ms, a report at 100 ms skips the row and one at 260 ms writes it. The listener hears of all
    // three.
    if (!m_sinceRowUpdate.isValid() || m_sinceRowUpdate.elapsed() >= RowUpdateIntervalMs || done >= total) {
        FileTask updated = m_task;
        updated.allWorkload = int(total);
        updated.curWorkload = int(done);
        GetLocal()->UpdateFileTask(m_task, updated);
        // Keeps the row as last written, because the next update passes it as the old state.
        m_task = updated;
        m_sinceRowUpdate.start();
    }
    m_listener->OnFileTransfer(total, done, false, false);
}

void AFileTransferThread::ReportFinished(qint64 size)
{
    m_listener->OnFileTransfer(size, size, true, false);
}

void AFileTransferThread::Fail()
{
    _End();
    m_listener->OnFileTransfer(0, 0, false, true);
}

} // namespace file_browser
