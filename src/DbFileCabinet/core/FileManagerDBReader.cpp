/*
 * Serves the side of the cabinet that receives files: the database path is worked out before the
 * base is built, and the workers start once the ids have passed. Ids that fail leave the path
 * empty and the manager refused, and the status text then says so. Adding, changing and uploading
 * are refused whatever the rights hook says, so a return is the one action a row can offer.
 */
#include "FileManagerDBReader.h"

#include "CabinetLog.h"
#include "DBFile.h"
#include "DataBaseLocalMdb.h"
#include "DataBaseWebService.h"
#include "ZuBaseFunction.h"
#include "IRightCheck.h"
#include "file_browser/ZuDBException.h"

#include <QDir>
#include <QFile>

namespace file_browser {

FileManagerDBReader::FileManagerDBReader(const InitParam &param)
    : FileManagerDB(ReaderParam(param))
{
    // The base already got an empty path for such ids; returning here also skips StartWorkers, so
    // no worker runs on a manager without a database.
    if (!AreSafeIds(param.userId, param.moduleId)) {
        ZU_CABINET_DEBUG() << QStringLiteral("用户或模块标识无效，文件柜未打开");
        Refuse();
        return;
    }
    StartWorkers(false);
}

FileManagerDBReader::~FileManagerDBReader()
{
    // The workers and the call thread call this side's operations: they end before it goes.
    EndAll();
}

// Static because it runs while the base's argument is being built, before any member exists. It
// changes a copy, so the caller's parameters stay as they were.
InitParam FileManagerDBReader::ReaderParam(const InitParam &param)
{
    InitParam own = param;
    if (!AreSafeIds(param.userId, param.moduleId)) {
        own.mdbPath.clear();
        return own;
    }
    own.mdbPath = FilesFolder() + QLatin1Char('/') + param.userId + param.moduleId + QStringLiteral(".mdb");
    // An existing database is kept with its contents; the template is copied just when the file is
    // missing. A failed copy is logged and the path is passed on all the same.
    if (!QFile::exists(own.mdbPath) && !QFile::copy(param.templateMdbPath, own.mdbPath))
        ZU_CABINET_DEBUG() << QStringLiteral("无法复制数据库模板：") << param.templateMdbPath;
    return own;
}

// Checking the joined text also catches a ".." that forms at the seam: "a." and ".b" pass singly
// but give "a..b".
bool FileManagerDBReader::AreSafeIds(const QString &userId, const QString &moduleId)
{
    // The two make one file name together.
    return DBFile::IsSafeNamePart(userId + moduleId);
}

QString FileManagerDBReader::FilesFolder()
{
    const QString folder = QDir::currentPath() + QStringLiteral("/downloadfiles");
    QDir().mkpath(folder);
    return folder;
}

bool FileManagerDBReader::CanUploadAll()
{
    return false;
}

bool FileManagerDBReader::CanGobackAll()
{
    return true;
}

QString FileManagerDBReader::GetFilesFolder() const
{
    return FilesFolder();
}

QString FileManagerDBReader::GetStatusText()
{
    if (!IsOpen())
        return QStringLiteral("用户或模块标识无效，文件柜未打开");
    qint64 total = 0;
    bool reached = true;
    try {
        total = UserWeb().GetFileCount(nullptr, nullptr);
    } catch (const ZuDBException &) {
        // The server cannot be reached: the files here are what can be counted, and the line
        // says so.
        total = Local().GetFileCount(nullptr, nullptr);
        reached = false;
    }
    // Tasks of both kinds count as files still on their way: with a total of 10, two Download and
    // one WebToLocal task, the text shows 7 downloaded and 3 downloading. The size comes from the
    // local records even when the total came from the server.
    const qint64 pending = GetTaskCountByStatus(nullptr, {Download}, {}) + GetTaskCountByStatus(nullptr, {WebToLocal}, {});
    const qint64 size = ShownSizeSums().all;
    const QString text = QStringLiteral("总共%1个文件（%2），已经下载%3个，下载中%4个")
                             .arg(total)
                             .arg(zubasefunction::FormatByteSize(size))
                             .arg(total - pending)
                             .arg(pending);
    return reached ? text : text + QStringLiteral("（网络调用失败）");
}

bool FileManagerDBReader::CanAddFile()
{
    return false;
}

bool FileManagerDBReader::CanModifyFile(const DBFile &)
{
    return false;
}

bool FileManagerDBReader::CanUploadFile(const DBFile &)
{
    return false;
}

bool FileManagerDBReader::CanGobackFile(const DBFile &file)
{
    // A rights hook decides alone; the status is looked at just when there is none.
    IRightCheck *check = RightCheck();
    return check ? check->CheckGoback(file.flowStatus) : file.flowStatus == DBFile::StatusUploaded;
}

QList<int> FileManagerDBReader::GetFileActions(const DBFile &file)
{
    return CanGobackFile(file) ? QList<int>{1} : QList<int>();
}

FlowKind FileManagerDBReader::GetTransferKind()
{
    return Download;
}

} // namespace file_browser
