/*
 * Models an archive as a file that owns child files, which may be archives themselves. Searches
 * try the archive first and then go down through the children, while GetLeafFiles returns only the
 * files at the bottom. After a download the archive is checked, unpacked, and each child checked
 * in turn.
 */
#include "ZuZipFile.h"

#include "ZuDeployerFactories.h"
#include "ZuIFileInfoHelper.h"
#include "ZuKindXml.h"
#include "ZuLog.h"
#include "ZuZipTool.h"

namespace zudeployer {

ZuZipFile::ZuZipFile() = default;

// The md5 starts empty, so SetFileMD5Str or a load must supply one before OnDownloaded can
// succeed.
ZuZipFile::ZuZipFile(const QString &fileName)
    : ZuAFile(fileName, QString())
{
}

ZuZipFile::ZuZipFile(const ZuZipFile &other)
    : ZuAFile(other)
{
    // Each child is cloned because both archives delete their children on destruction; shared
    // pointers would be deleted twice.
    for (const ZuIFile *child : other.m_children)
        m_children.append(child->Clone());
}

ZuZipFile::~ZuZipFile()
{
    qDeleteAll(m_children);
}

ZuIFile *ZuZipFile::Clone() const
{
    return new ZuZipFile(*this);
}

FileKind ZuZipFile::GetFileKind() const
{
    return FileZip;
}

bool ZuZipFile::OnDownloaded(const ZuIFileInfoHelper &helper) const
{
    // The archive must match its md5 before anything is unpacked from it.
    if (!CheckDownloaded(helper))
        return false;
    const QString archive = helper.GetLocalFilePath(m_fileName);
    if (!ZuZipTool::s_UnZipFiles(archive, helper.GetLocalFilePath(QString()))) {
        ZU_LOG(zulog::KindError, "the archive %s cannot be unpacked", qUtf8Printable(archive));
        return false;
    }
    // Children are looked up in the helper's folder, where the archive was unpacked, each against
    // its own md5. The first failure ends the check.
    for (const ZuIFile *child : m_children) {
        if (!child->OnDownloaded(helper))
            return false;
    }
    return true;
}

bool ZuZipFile::IsNeedDownload(const ZuIFile &) const
{
    // Holds whatever the versions are: version 5 against 3 still gives false.
    return false;
}

QList<QSharedPointer<ZuICommand>> ZuZipFile::GetAutoCommands(const ZuIFile *)
{
    return {};
}

const ZuIFile *ZuZipFile::MatchFile(const ZuIFile &other) const
{
    if (const ZuIFile *own = ZuAFile::MatchFile(other))
        return own;
    for (const ZuIFile *child : m_children) {
        if (const ZuIFile *found = child->MatchFile(other))
            return found;
    }
    return nullptr;
}

ZuIFile *ZuZipFile::FindFileByName(const QString &name) const
{
    if (ZuIFile *own = ZuAFile::FindFileByName(name))
        return own;
    for (const ZuIFile *child : m_children) {
        if (ZuIFile *found = child->FindFileByName(name))
            return found;
    }
    return nullptr;
}

bool ZuZipFile::RemoveFile(const ZuIFile *file)
{
    for (int i = 0; i < m_children.size(); ++i) {
        // Nested archives are searched first. The match is by pointer, so a clone with the same
        // name is not removed. The object taken out is not deleted here, and this archive no
        // longer owns it.
        if (m_children.at(i)->RemoveFile(file))
            return true;
        if (m_children.at(i) == file) {
            m_children.removeAt(i);
            return true;
        }
    }
    return false;
}

QList<ZuIFile *> ZuZipFile::GetLeafFiles()
{
    QList<ZuIFile *> leaves;
    // The leaves stay owned by their archives, so the caller must not delete them. An archive
    // without children adds nothing.
    for (ZuIFile *child : qAsConst(m_children))
        leaves += child->GetLeafFiles();
    return leaves;
}

bool ZuZipFile::ToXml(QDomElement &element) const
{
    ZuAFile::ToXml(element);
    ZuAppendRecordElements(element, QStringLiteral("file"), m_children);
    return true;
}

bool ZuZipFile::FromXml(const QDomElement &element)
{
    ZuAFile::FromXml(element);
    // The children follow the archive's own fields; one that cannot be read makes the result
    // false.
    return ZuReadChildElements<FileKind, ZuIFile>(element, QStringLiteral("FileKind"), &g_RegisterFiles, m_children);
}

ZuIFile *ZuZipFile::AddChildFile(ZuIFile *file)
{
    // The archive takes ownership, so the file must come from new and be held by no other list.
    // Null is not stored, just returned.
    if (file)
        m_children.append(file);
    return file;
}

} // namespace zudeployer
