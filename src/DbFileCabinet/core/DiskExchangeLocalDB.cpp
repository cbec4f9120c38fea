#include "DiskExchangeLocalDB.h"

#include "CabinetArchive.h"
#include "CabinetLog.h"
#include "DBFile.h"
#include "FileAutoLocker.h"
#include "FileMD5.h"
#include "IDataBaseLocal.h"
#include "IFileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace file_browser {

namespace {

// Whether another program holds the file: it cannot be opened for appending. Never creates it.
bool isHeldOpen(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        return true;
    file.close();
    return false;
}

// Removes what an interrupted replacement of the working copy left where the system gives
// QSaveFile no unnamed temporary file: its temporary files, named after the working copy with a
// dot and six letters or digits. No other file of the working folder has such a name (working
// copies have one dot, transfer files longer suffixes).
void removeStaleReplacements(const QString &path)
{
    const QFileInfo info(path);
    const QRegularExpression stale(QStringLiteral("^") + QRegularExpression::escape(info.fileName())
                                   + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    const QDir folder = info.absoluteDir();
    for (const QString &name : folder.entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files)) {
        if (stale.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

} // namespace

DiskExchangeLocalDB::DiskExchangeLocalDB(IDataBaseLocal *local)
    : m_local(local)
{
}

bool DiskExchangeLocalDB::FileToDb(const DBFile &file, IFileManager &manager) const
{
    const QString name = file.GetDiskFileName();
    if (name.isEmpty()) {
        ZU_CABINET_DEBUG() << QStringLiteral("文件扩展名无效：") << file.extensionName;
        return false;
    }
    const QString path = manager.GetDiskPath(name);
    if (!QFileInfo::exists(path)) {
        // Storing an empty file over the stored copy would lose it.
        ZU_CABINET_DEBUG() << path << QStringLiteral("不存在");
        return false;
    }
    if (isHeldOpen(path)) {
        ZU_CABINET_DEBUG() << path + QStringLiteral("被占用了");
        return false;
    }
    FileAutoLocker busy(file.keyGuid, &manager);
    const QString before = FileMD5(path).GetMD5Str();
    QByteArray archive;
    QString message;
    if (!CabinetArchive::Pack(path, &archive, &message)) {
        ZU_CABINET_DEBUG() << message;
        return false;
    }
    if (!m_local->WriteFileData(file, archive)) {
        ZU_CABINET_DEBUG() << QStringLiteral("存入数据库失败");
        return false;
    }
    const QString after = FileMD5(path).GetMD5Str();
    if (after != before) {
        ZU_CABINET_DEBUG() << QStringLiteral("写入过程中文件发生变化");
        return false;
    }
    return true;
}

bool DiskExchangeLocalDB::DbToFile(const DBFile &file, IFileManager &manager) const
{
    const QString name = file.GetDiskFileName();
    if (name.isEmpty()) {
        ZU_CABINET_DEBUG() << QStringLiteral("文件扩展名无效：") << file.extensionName;
        return false;
    }
    const QString path = manager.GetDiskPath(name);
    if (QFileInfo::exists(path) && isHeldOpen(path)) {
        ZU_CABINET_DEBUG() << path + QStringLiteral("被占用了");
        return false;
    }
    if (FileMD5(path).GetMD5Str() == file.md5)
        return true;
    FileAutoLocker busy(file.keyGuid, &manager);
    QByteArray data;
    m_local->ReadFileData(file, data);
    if (data.isEmpty()) {
        ZU_CABINET_DEBUG() << QStringLiteral("读取数据库失败");
        return false;
    }
    removeStaleReplacements(path);
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly)) {
        ZU_CABINET_DEBUG() << QStringLiteral("无法创建文件");
        return false;
    }
    QString message;
    switch (CabinetArchive::UnpackFirst(data, target, &message)) {
    case CabinetArchive::UnpackResult::NoEntry:
        target.cancelWriting();
        return true;
    case CabinetArchive::UnpackResult::Failed:
        target.cancelWriting();
        ZU_CABINET_DEBUG() << message;
        return false;
    case CabinetArchive::UnpackResult::Written:
        break;
    }
    if (!target.commit()) {
        ZU_CABINET_DEBUG() << QStringLiteral("无法创建文件") << target.errorString();
        return false;
    }
    return true;
}

} // namespace file_browser
