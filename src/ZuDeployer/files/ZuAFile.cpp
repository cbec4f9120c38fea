/*
 * Implements what the file kinds share: comparing names and versions, making the close command,
 * and checking a downloaded file. A file here is a leaf, so searches answer with the file itself
 * or null. Subclasses supply the kind, which MatchFile and LoopFields ask for.
 */
#include "ZuAFile.h"

#include "FileMD5.h"
#include "ZuDeployerFactories.h"
#include "ZuICommand.h"
#include "ZuICommandUserDefine_CloseCmd.h"
#include "ZuIFileInfoHelper.h"
#include "ZuInstallPath.h"
#include "ZuKindXml.h"
#include "ZuLog.h"
#include "ZuSingletonFactory.h"

#include <QFileInfo>

namespace zudeployer {

ZuAFile::ZuAFile() = default;

ZuAFile::ZuAFile(const QString &fileName, const QString &md5)
    : FileData(fileName, md5)
{
}

ZuAFile::ZuAFile(const ZuAFile &other) = default;

ZuAFile::~ZuAFile() = default;

QString ZuAFile::GetName() const
{
    return m_fileName;
}

bool ZuAFile::IsNameEqual(const QString &name) const
{
    // Only letter case is ignored: "App.EXE" equals "app.exe", but "bin/app.exe" and "bin\app.exe"
    // differ.
    return m_fileName.compare(name, Qt::CaseInsensitive) == 0;
}

long ZuAFile::GetVersion() const
{
    return m_version;
}

void ZuAFile::SetName(const QString &name)
{
    m_fileName = name;
}

void ZuAFile::SetVersion(long version)
{
    m_version = version;
}

bool ZuAFile::IsNeedDownload(const ZuIFile &other) const
{
    // Strictly newer: version 4 against 3 needs a download, 3 against 3 or 2 against 3 does not.
    return m_version > other.GetVersion();
}

QList<QSharedPointer<ZuICommand>> ZuAFile::GetAutoCommands(const ZuIFile *other)
{
    // A null other means there is no counterpart to compare with, so the close command is made as
    // for a newer file.
    if (other && !IsNeedDownload(*other))
        return {};
    QSharedPointer<ZuICommand> close(
        ZuSingletonFactory<CommandKind, ZuICommand>::Instance(&g_RegisterCommands).Create(CommandClose));
    if (!close)
        return {};
    close->UserDefine(ZuICommandUserDefine_CloseCmd(m_fileName));
    return {close};
}

const ZuIFile *ZuAFile::MatchFile(const ZuIFile &other) const
{
    // Kind and name must both agree, and the result is this file, not the one passed in.
    return other.GetFileKind() == GetFileKind() && IsNameEqual(other.GetName()) ? this : nullptr;
}

ZuIFile *ZuAFile::FindFileByName(const QString &name) const
{
    return IsNameEqual(name) ? const_cast<ZuAFile *>(this) : nullptr;
}

bool ZuAFile::RemoveFile(const ZuIFile *)
{
    // A leaf has no children to take out and cannot remove itself; the archive holding it does
    // that by comparing pointers.
    return false;
}

QList<ZuIFile *> ZuAFile::GetLeafFiles()
{
    return {this};
}

ZuFieldsObject *ZuAFile::ToFieldsObject() const
{
    // The record is this very object, not a copy: the caller must not delete it, and it lives only
    // as long as the file.
    return const_cast<ZuAFile *>(this);
}

QString ZuAFile::GetFileMD5Str() const
{
    return m_md5;
}

void ZuAFile::SetFileMD5Str(const QString &md5)
{
    m_md5 = md5;
}

// The kind is offered whether or not the stored values were all taken.
void ZuAFile::LoopFields(FieldsLooper &looper) const
{
    FileData::LoopFields(looper);
    ZuVisitKindField(looper, QStringLiteral("FileKind"), GetFileKind());
}

bool ZuAFile::CheckDownloaded(const ZuIFileInfoHelper &helper) const
{
    // An empty name asks the helper for the folder itself. The name is checked against it before
    // any path built from the name is used.
    const QString folder = helper.GetLocalFilePath(QString());
    if (!ZuInstallPath::CheckName(m_fileName, folder, "downloaded file"))
        return false;
    const QString path = helper.GetLocalFilePath(m_fileName);
    // The MD5 is the only check of what arrived: a file without one is never taken.
    if (m_md5.isEmpty()) {
        ZU_LOG(zulog::KindError, "the downloaded file %s is listed without an MD5 and is refused",
               qUtf8Printable(path));
        return false;
    }
    // A folder of that name does not count as the file.
    if (!QFileInfo(path).isFile()) {
        ZU_LOG(zulog::KindError, "the downloaded file %s is missing", qUtf8Printable(path));
        return false;
    }
    const QString actual = FileMD5(path).GetMD5Str();
    if (actual.compare(m_md5, Qt::CaseInsensitive) == 0)
        return true;
    ZU_LOG(zulog::KindError, "the downloaded file %s has the MD5 %s instead of %s", qUtf8Printable(path),
           qUtf8Printable(actual), qUtf8Printable(m_md5));
    return false;
}

} // namespace zudeployer
