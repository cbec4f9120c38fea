/*
 * Describes one cabinet file and ties its record to the working copy on disk. LoopFields presents
 * the members under their column names, and GetDiskFileName derives the disk name from key and
 * extension. IsDiskFileUnchanged resolves that name through an IFileManager and compares hashes,
 * which is meaningful once md5 has been set, for example by SetDiskFileInfo.
 */
#include "DBFile.h"

#include "FileMD5.h"
#include "IFileManager.h"

#include <QFileInfo>

namespace file_browser {

DBFile::DBFile()
    : keyGuid(QUuid::createUuid())
{
}

DBFile::DBFile(const QUuid &keyGuid, const QUuid &catalogTreeGuid, const QString &fileName,
               const QString &extensionName, const QDateTime &registerDate, int fileSize, int flowStatus,
               const QString &md5, int rightCode, int downloadCount)
    : keyGuid(keyGuid)
    , catalogTreeGuid(catalogTreeGuid)
    , fileName(fileName)
    , extensionName(extensionName)
    , registerDate(registerDate)
    , fileSize(fileSize)
    , flowStatus(flowStatus)
    , md5(md5)
    , rightCode(rightCode)
    , downloadCount(downloadCount)
{
}

DBFile::DBFile(const DBFile &other) = default;
DBFile &DBFile::operator=(const DBFile &other) = default;
DBFile::~DBFile() = default;

void DBFile::LoopFields(FieldsLooper &looper) const
{
    // The && chain ends the walk at the first Visit that returns false.
    looper.Visit(QStringLiteral("KeyGuid"), keyGuid)
        && looper.Visit(QStringLiteral("CatalogTreeGuid"), catalogTreeGuid)
        && looper.Visit(QStringLiteral("FileName"), fileName)
        && looper.Visit(QStringLiteral("ExtensionName"), extensionName)
        && looper.Visit(QStringLiteral("RegisterDate"), registerDate)
        && looper.Visit(QStringLiteral("FileSize"), fileSize)
        && looper.Visit(QStringLiteral("FlowStatus"), flowStatus)
        && looper.Visit(QStringLiteral("MD5"), md5)
        && looper.Visit(QStringLiteral("RightCode"), rightCode)
        && looper.Visit(QStringLiteral("DownloadCount"), downloadCount);
}

bool DBFile::IsSafeNamePart(const QString &piece)
{
    // The ".." test finds the pair anywhere: "a..b" is refused, while "tar.gz" and an empty text
    // pass.
    if (piece.contains(QLatin1Char('/')) || piece.contains(QLatin1Char('\\')) || piece.contains(QLatin1String("..")))
        return false;
    for (const QChar c : piece) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString DBFile::GetDiskFileName() const
{
    if (!IsSafeNamePart(extensionName))
        return QString();
    // The key's text holds just braces, hex digits and hyphens, so only the extension needs the
    // test.
    return keyGuid.toString() + QLatin1Char('.') + extensionName;
}

void DBFile::SetDiskFileInfo(const QFileInfo &info, const QString &md5Text)
{
    md5 = md5Text;
    // The size wraps at 32 bits: 5 GiB (5368709120) is kept as 1073741824, and 3 GiB becomes
    // -1073741824.
    fileSize = int(quint32(quint64(info.size())));
}

bool DBFile::IsDiskFileUnchanged(const IFileManager &manager) const
{
    const QString name = GetDiskFileName();
    if (name.isEmpty())
        return false;
    // The working copy is hashed anew on each call. The comparison is case-sensitive, so both
    // texts must use the same letter case.
    return FileMD5(manager.GetDiskPath(name)).GetMD5Str() == md5;
}

QString DBFile::GetFlowStatusText() const
{
    switch (flowStatus) {
    case StatusReturned: return QStringLiteral("退回");
    case StatusNotUploaded: return QStringLiteral("未上传");
    case StatusUploading: return QStringLiteral("上传中");
    case StatusUploaded: return QStringLiteral("已上传");
    default: return QStringLiteral("无");
    }
}

} // namespace file_browser
