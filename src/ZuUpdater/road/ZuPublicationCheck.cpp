#include "ZuPublicationCheck.h"

#include "ZuIConfig.h"
#include "ZuIFile.h"
#include "ZuInstallPath.h"
#include "ZuLog.h"
#include "ZuZipFile.h"

#include <QSet>

using namespace zudeployer;

namespace {

// Every file of the tree below files, zips and their children alike; false at the first name
// refused or met twice, or the first file without an MD5.
bool CheckFiles(const QList<ZuIFile *> &files, const QString &installFolder, QSet<QString> &seen)
{
    for (const ZuIFile *file : files) {
        const QString name = file->GetName();
        if (!ZuInstallPath::CheckName(name, installFolder, "published file"))
            return false;
        if (file->GetFileMD5Str().trimmed().isEmpty()) {
            ZU_LOG(zulog::KindError, "the published file \"%s\" has no MD5: nothing could check it",
                   qUtf8Printable(name));
            return false;
        }
        const QString folded = name.toCaseFolded();
        if (seen.contains(folded)) {
            ZU_LOG(zulog::KindError, "the published file \"%s\" is named twice (letter case aside)",
                   qUtf8Printable(name));
            return false;
        }
        seen.insert(folded);
        if (const auto *zip = dynamic_cast<const ZuZipFile *>(file)) {
            if (!CheckFiles(zip->GetChildFiles(), installFolder, seen))
                return false;
        }
    }
    return true;
}

} // namespace

bool ZuPublicationCheck::IsAcceptable(const ZuIConfig &published, const QString &installFolder)
{
    if (published.GetConfigKind() != ConfigWeb) {
        ZU_LOG(zulog::KindError, "the published configuration is of kind %ld, not a published one",
               long(published.GetConfigKind()));
        return false;
    }
    if (!published.GetUpdateKind()) {
        ZU_LOG(zulog::KindError, "the published configuration has no update mode");
        return false;
    }
    QSet<QString> seen;
    return CheckFiles(published.GetDownloadFiles(), installFolder, seen);
}
