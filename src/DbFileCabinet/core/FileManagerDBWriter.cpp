/*
 * Serves the side of the cabinet that submits files: it works on the host's own database and
 * starts the full set of workers, including the one from local to web. Whether a file may be
 * changed, submitted or deleted comes from the rights hook or, without one, from its status.
 * Returns are refused here, and the status text is put together from local records alone, with no
 * remote call.
 */
#include "FileManagerDBWriter.h"

#include "DBFile.h"
#include "DataBaseLocalMdb.h"
#include "ZuBaseFunction.h"
#include "IRightCheck.h"

#include <QDir>

namespace file_browser {

namespace {

bool notUploadedOrReturned(int status)
{
    return status == DBFile::StatusNotUploaded || status == DBFile::StatusReturned;
}

} // namespace

FileManagerDBWriter::FileManagerDBWriter(const InitParam &param)
    : FileManagerDB(param)
{
    StartWorkers(true);
}

FileManagerDBWriter::~FileManagerDBWriter()
{
    // The workers and the call thread call this side's operations: they end before it goes.
    EndAll();
}

bool FileManagerDBWriter::CanUploadAll()
{
    return true;
}

bool FileManagerDBWriter::CanGobackAll()
{
    return false;
}

QString FileManagerDBWriter::GetFilesFolder() const
{
    const QString folder = QDir::currentPath() + QStringLiteral("/uploadfiles");
    QDir().mkpath(folder);
    return folder;
}

QString FileManagerDBWriter::GetStatusText()
{
    const auto count = [this](const DBFile::FileStatus *status) { return Local().GetFileCount(status, nullptr); };
    // Summed once, so the four sizes below come from the same pass over the records.
    const SizeSums sums = ShownSizeSums();
    const auto size = [&sums](const DBFile::FileStatus *status) {
        // A status that no file has is missing from the map, and value() then gives 0.
        return zubasefunction::FormatByteSize(status ? sums.byStatus.value(*status) : sums.all);
    };
    // Named constants because the lambdas take a pointer, where null stands for all files.
    const DBFile::FileStatus uploaded = DBFile::StatusUploaded;
    const DBFile::FileStatus uploading = DBFile::StatusUploading;
    const DBFile::FileStatus notUploaded = DBFile::StatusNotUploaded;
    // Returned files have no group of their own but are in the total: 2 uploaded, 1 uploading, 1
    // not uploaded and 1 returned show a total of 5.
    return QStringLiteral("总共%1个文件（%2），已经上传%3个（%4），上传中%5个（%6），未上传%7个（%8）")
        .arg(count(nullptr))
        .arg(size(nullptr))
        .arg(count(&uploaded))
        .arg(size(&uploaded))
        .arg(count(&uploading))
        .arg(size(&uploading))
        .arg(count(&notUploaded))
        .arg(size(&notUploaded));
}

bool FileManagerDBWriter::CanAddFile()
{
    return true;
}

bool FileManagerDBWriter::CanModifyFile(const DBFile &file)
{
    IRightCheck *check = RightCheck();
    return check ? check->CheckModify(file.flowStatus) : notUploadedOrReturned(file.flowStatus);
}

bool FileManagerDBWriter::CanUploadFile(const DBFile &file)
{
    return CanModifyFile(file);
}

bool FileManagerDBWriter::CanGobackFile(const DBFile &)
{
    return false;
}

QList<int> FileManagerDBWriter::GetFileActions(const DBFile &file)
{
    // With a hook, submitting and deleting are asked separately, so a row may offer just one.
    // Without it they go together: status 0 or -1 gives {0, 2}, status 2 gives an empty list.
    IRightCheck *check = RightCheck();
    QList<int> actions;
    if (check ? check->CheckUpload(file.flowStatus) : notUploadedOrReturned(file.flowStatus))
        actions.append(0);
    if (check ? check->CheckDelete(file.flowStatus) : notUploadedOrReturned(file.flowStatus))
        actions.append(2);
    return actions;
}

FlowKind FileManagerDBWriter::GetTransferKind()
{
    return Upload;
}

} // namespace file_browser
