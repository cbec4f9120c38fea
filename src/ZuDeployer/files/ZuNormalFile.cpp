/*
 * Gives the shared file behaviour its plain kind, adding no values of its own.
 */
#include "ZuNormalFile.h"

namespace zudeployer {

ZuNormalFile::ZuNormalFile() = default;

ZuNormalFile::ZuNormalFile(const QString &fileName, const QString &md5)
    : ZuAFile(fileName, md5)
{
}

ZuNormalFile::ZuNormalFile(const ZuNormalFile &other) = default;

ZuNormalFile::~ZuNormalFile() = default;

ZuIFile *ZuNormalFile::Clone() const
{
    return new ZuNormalFile(*this);
}

FileKind ZuNormalFile::GetFileKind() const
{
    return FileNormal;
}

bool ZuNormalFile::OnDownloaded(const ZuIFileInfoHelper &helper) const
{
    // The base check is the whole test: the file must be present and match its listed md5, which
    // may not be empty.
    return CheckDownloaded(helper);
}

} // namespace zudeployer
