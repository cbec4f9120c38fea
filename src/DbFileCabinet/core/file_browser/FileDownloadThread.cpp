/*
 * Fetches one archive block by block into a part file and moves it into the local database once it
 * is complete. RunDbLoop does the whole job: it takes the part's size as its starting offset,
 * appends what the server sends, then reads the part back and checks it before storing. The marker
 * file ties the part to one state of the server's copy, so wherever the part is given up the
 * marker goes with it. The helpers close or remove these files in the way each outcome needs.
 */
#include "FileDownloadThread.h"

#include "CabinetArchive.h"
#include "CabinetLog.h"
#include "DBFile.h"
#include "IDataBaseLocal.h"
#include "IFileClient.h"
#include "IFileManager.h"
#include "ZuFTException.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace file_browser {

namespace {

// A missing or unreadable file gives empty bytes, just as an empty one does; RunDbLoop takes an
// empty marker to mean that no server text is kept yet.
QByteArray readWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QSaveFile puts the new content in place only at commit, so an interrupted write cannot leave
// half a text, which would later differ from the server's and cost the part.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Closes the part file; an empty one goes (the next download begins at 0 all the same).
void closeKeepingData(QFile &part)
{
    part.close();
    if (part.size() == 0)
        part.remove();
}

// The callers close the part first, since Windows may refuse to remove an open file.
void discard(const QString &part, const QString &marker)
{
    QFile::remove(part);
    QFile::remove(marker);
}

} // namespace

FileDownloadThread::FileDownloadThread(IDataBase *web, IDataBaseLocal *local, IFileManager *manager,
                                       IFileTransListener *listener, const FileTask &task)
    : AFileTransferThread(web, local, manager, listener, task)
{
}

FileDownloadThread::~FileDownloadThread()
{
    // Done here and not left to the base class: once this destructor is through, a virtual call to
    // RunDbLoop no longer reaches this class.
    EndAndWait();
}

QString FileDownloadThread::PartPath(const QString &workingCopy)
{
    return workingCopy + QStringLiteral(".download");
}

QString FileDownloadThread::MarkerPath(const QString &workingCopy)
{
    return workingCopy + QStringLiteral(".download.txt");
}

bool FileDownloadThread::RunDbLoop(const QUuid *fileId)
{
    std::unique_ptr<DBFile> file;
    std::unique_ptr<zuft::IFileClient> client;
    if (!fileId || !Prepare(*fileId, &file, &client))
        return true;
    const QString workingCopy = GetManager()->GetDiskPath(file->GetDiskFileName());
    const QString partPath = PartPath(workingCopy);
    const QString markerPath = MarkerPath(workingCopy);
    QByteArray known = readWhole(markerPath);
    QFile part(partPath);
    // Append keeps the bytes of an earlier run and puts new ones behind them, so the size is also
    // the resume offset: a part of 20480 bytes goes on at byte 20480.
    if (!part.open(QIODevice::WriteOnly | QIODevice::Append)) {
        ZU_CABINET_DEBUG() << QStringLiteral("无法创建文件") << partPath;
        Fail();
        return true;
    }
    qint64 offset = part.size();
    qint64 total = -1;
    bool finished = false;
    const auto remote = std::make_shared<zuft::File>(RemoteIdentity(*file, 0));
    try {
        while (!IsEnding()) {
            const std::shared_ptr<zuft::Buffer> buffer = client->Read(offset, BlockSize, remote);
            if (buffer->result != zuft::ResultOk) {
                ZU_CABINET_DEBUG() << QStringLiteral("服务器拒绝了下载：") << file->GetDiskFileName();
                // The server cannot continue this part (nor begin the file): begin anew next time.
                part.close();
                discard(partPath, markerPath);
                Fail();
                return true;
            }
            const QByteArray text = QByteArray::fromStdString(buffer->text);
            if (!known.isEmpty() && known != text) {
                // The server's copy changed since the part was begun.
                part.close();
                discard(partPath, markerPath);
                Fail();
                return true;
            }
            // The first text seen is kept in memory to check the later blocks of this run, and on
            // disk to check the next run.
            if (known.isEmpty()) {
                known = text;
                writeWhole(markerPath, known);
            }
            total = buffer->total;
            const qint64 length = qint64(buffer->data.size());
            // An empty block ends the loop as well; whether the part is really whole is decided by
            // the size check below.
            if (length == 0) {
                finished = true;
                break;
            }
            // Flushing each block makes a full disk show up here, before the offset moves on. The
            // part is then cut back to the last complete block, so its size remains a true resume
            // offset.
            if (part.write(reinterpret_cast<const char *>(buffer->data.data()), length) != length
                || !part.flush()) {
                ZU_CABINET_DEBUG() << QStringLiteral("无法写入文件") << partPath << part.errorString();
                part.close();
                QFile::resize(partPath, offset);
                Fail();
                return true;
            }
            offset += length;
            ReportProgress(total, offset);
            // With a total of 25000 the blocks are 10240, 10240 and 4520 bytes; 20480 + 4520
            // reaches the total, which saves one more read.
            if (buffer->offset + length == total) {
                finished = true;
                break;
            }
        }
    } catch (const zuft::ZuFTException &e) {
        ZU_CABINET_DEBUG() << QString::fromStdString(e.Message());
        closeKeepingData(part);
        Fail();
        return true;
    }
    closeKeepingData(part);
    _End();
    if (!finished)
        return true;
    // Reading back from disk also covers bytes written by earlier runs, which this run has never
    // seen.
    const QByteArray content = readWhole(partPath);
    if (content.size() != total || !CabinetArchive::IsWhole(content)) {
        ZU_CABINET_DEBUG() << QStringLiteral("下载的文件不完整：") << file->GetDiskFileName();
        discard(partPath, markerPath);
        Fail();
        return true;
    }
    if (!GetLocal()->WriteFileData(*file, content)) {
        ZU_CABINET_DEBUG() << QStringLiteral("文件写入数据库失败");
        Fail();
        return true;
    }
    // Only after the store has succeeded: until then the part is what another try would start
    // from.
    discard(partPath, markerPath);
    ReportFinished(offset);
    return true;
}

} // namespace file_browser
