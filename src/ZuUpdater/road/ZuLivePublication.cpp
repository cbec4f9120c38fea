/*
 * Compares recorded files with a publication and takes those that do not match out of the record.
 * Lists walks a zip recursively, and StrikeUnlisted applies it to the top-level files, so one
 * stale child strikes out the whole zip.
 */
#include "ZuLivePublication.h"

#include "ZuIConfig.h"
#include "ZuIFile.h"
#include "ZuLog.h"
#include "ZuZipFile.h"

using namespace zudeployer;

namespace {

bool SameFile(const ZuIFile &listed, const ZuIFile &file)
{
    // Two empty MD5s would compare equal, so the emptiness test keeps a file without one from
    // counting as listed.
    const QString md5 = file.GetFileMD5Str();
    return listed.GetFileKind() == file.GetFileKind() && listed.GetVersion() == file.GetVersion() && !md5.isEmpty()
           && listed.GetFileMD5Str().compare(md5, Qt::CaseInsensitive) == 0;
}

// The name of file and of every file below it.
void CollectNames(const ZuIFile &file, QStringList &names)
{
    names.append(file.GetName());
    if (const auto *zip = dynamic_cast<const ZuZipFile *>(&file)) {
        for (const ZuIFile *child : zip->GetChildFiles())
            CollectNames(*child, names);
    }
}

} // namespace

bool ZuLivePublication::Lists(const ZuIConfig &published, const ZuIFile &file)
{
    const ZuIFile *listed = published.FindFileByName(file.GetName());
    if (!listed || !SameFile(*listed, file))
        return false;
    if (const auto *zip = dynamic_cast<const ZuZipFile *>(&file)) {
        for (const ZuIFile *child : zip->GetChildFiles()) {
            // The child is looked up by name in published itself, not among the children of
            // listed, so the nesting there is not compared.
            if (!Lists(published, *child))
                return false;
        }
    }
    return true;
}

QStringList ZuLivePublication::StrikeUnlisted(const ZuIConfig &published, ZuIConfig &record, const char *recordName)
{
    // Collected first, because RemoveFile inside that loop could change the list being walked.
    QList<ZuIFile *> unlisted;
    for (ZuIFile *file : record.GetDownloadFiles()) {
        if (!Lists(published, *file))
            unlisted.append(file);
    }
    QStringList names;
    for (ZuIFile *file : qAsConst(unlisted)) {
        ZU_LOG(zulog::KindInfo, "%s: %s (version %ld) is not in the publication as it was recorded; struck out",
               recordName, qUtf8Printable(file->GetName()), long(file->GetVersion()));
        // The names must be read before the delete below.
        CollectNames(*file, names);
        record.RemoveFile(file);
        delete file;
    }
    return names;
}
