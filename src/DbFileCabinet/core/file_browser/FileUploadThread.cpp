/*
 * Sends one stored archive to the file server in blocks and recovers from refusals by itself.
 * RunDbLoop has two nested loops: the outer one opens or resumes the server's copy and counts
 * refusals, the inner one sends blocks from the current offset. The server's view of the offset
 * wins over the local one, so a mismatch moves the offset and does not end the upload. Success,
 * giving up and being told to end each leave by a different path, and only the first two report.
 */
#include "FileUploadThread.h"

#include "CabinetLog.h"
#include "DBFile.h"
#include "IDataBaseLocal.h"
#include "IFileClient.h"
#include "ZuFTException.h"

#include <memory>

namespace file_browser {

namespace {

// Refusals in a row (a block refused, or an offset the server cannot give) before the upload
// reports failed.
constexpr int MaxRefusals = 2;
// Offset mismatches in a row before they count as a refusal.
constexpr int MaxMismatches = 3;

} // namespace

FileUploadThread::FileUploadThread(IDataBase *web, IDataBaseLocal *local, IFileManager *manager,
                                   IFileTransListener *listener, const FileTask &task)
    : AFileTransferThread(web, local, manager, listener, task)
{
}

FileUploadThread::~FileUploadThread()
{
    EndAndWait();
}

bool FileUploadThread::RunDbLoop(const QUuid *fileId)
{
    std::unique_ptr<DBFile> file;
    std::unique_ptr<zuft::IFileClient> client;
    if (!fileId || !Prepare(*fileId, &file, &client))
        return true;
    QByteArray data;
    GetLocal()->ReadFileData(*file, data);
    const qint64 size = data.size();
    const auto remote = std::make_shared<zuft::File>(RemoteIdentity(*file, size));
    try {
        int refusals = 0;
        // Cleared after a refused block, so that the next round begins anew instead of resuming
        // the copy that was just removed.
        bool resume = true;
        while (refusals < MaxRefusals) {
            qint64 offset = 0;
            if (resume && client->IsBeginWrite(remote)) {
                offset = client->GetWritedSize(remote);
            } else if (!client->BeginWrite(remote)) {
                ++refusals;
                continue;
            }
            int mismatches = 0;
            bool refused = false;
            bool completed = false;
            while (!IsEnding() && !completed) {
                // The offset may come from the server, so its range is checked before it is used
                // to point into the data.
                if (offset < 0 || offset > size || mismatches >= MaxMismatches) {
                    refused = true;
                    break;
                }
                // For 25000 bytes the blocks are 10240, 10240 and 4520 long. Empty data still
                // sends one block of length 0, because completed is set only after a write.
                const qint64 length = qMin(BlockSize, size - offset);
                const auto begin = reinterpret_cast<const std::uint8_t *>(data.constData()) + offset;
                const zuft::Result result = client->Write(std::make_shared<zuft::Package>(
                    *remote, offset, std::vector<std::uint8_t>(begin, begin + length)));
                // Goes on where the server says its copy ends. A block that is taken sets the
                // count back to 0, so only mismatches in a row add up to a refusal.
                if (result == zuft::ResultOffsetMismatch) {
                    ++mismatches;
                    offset = client->GetWritedSize(remote);
                    continue;
                }
                if (result != zuft::ResultOk) {
                    refused = true;
                    break;
                }
                mismatches = 0;
                offset += length;
                completed = offset == size;
                ReportProgress(size, offset);
            }
            if (refused) {
                client->RemoveWrite(remote);
                ++refusals;
                resume = false;
                continue;
            }
            // Told to end, the inner loop stops with refused and completed both false, which leads
            // here and returns without a report.
            _End();
            if (completed)
                ReportFinished(size);
            return true;
        }
        ZU_CABINET_DEBUG() << QStringLiteral("服务器拒绝了上传：") << file->GetDiskFileName();
        Fail();
    } catch (const zuft::ZuFTException &e) {
        // The server's copy is not removed on this path, so a later upload can resume it.
        ZU_CABINET_DEBUG() << QString::fromStdString(e.Message());
        Fail();
    }
    return true;
}

} // namespace file_browser
