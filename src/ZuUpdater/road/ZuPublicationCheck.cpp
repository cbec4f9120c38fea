/*
 * Decides whether a published configuration may be acted on, and stops at the first reason against
 * it. IsAcceptable tests the kind and the update mode, then CheckFiles walks the file tree depth
 * first. One set of folded names is shared by all levels, so a zip's child also clashes with a
 * file outside the zip.
 */
#include "ZuPublicationCheck.h"

#include "ZuIConfig.h"
#include "ZuIFile.h"
#include "ZuInstallPath.h"
#include "ZuLog.h"
#include "ZuZipFile.h"

#include <QSet>
#include <QStringList>

using namespace zudeployer;

namespace {

// The entries are in lower case because IsUpdatersOwn looks up case-folded parts; an entry with a
// capital would never match.
const QStringList &OwnFiles()
{
    static const QStringList files{QStringLiteral("zuupdater.ini"), QStringLiteral("config.xml"),
                                   QStringLiteral("web_config.xml"), QStringLiteral("download_config.xml"),
                                   QStringLiteral("replace_config.xml")};
    return files;
}

const QStringList &OwnFolders()
{
    static const QStringList folders{QStringLiteral("certs"), QStringLiteral("update_download_files")};
    return folders;
}

// Every file of the tree below files, zips and their children alike; false at the first name
// refused or met twice, or the first file without an MD5.
bool CheckFiles(const QList<ZuIFile *> &files, const QString &installFolder, QSet<QString> &seen)
{
    for (const ZuIFile *file : files) {
        const QString name = file->GetName();
        if (!ZuInstallPath::CheckName(name, installFolder, "published file"))
            return false;
        // Comes after CheckName because IsUpdatersOwn drops a ".." part and does not resolve it,
        // so such names must already be refused.
        if (ZuPublicationCheck::IsUpdatersOwn(name)) {
            ZU_LOG(zulog::KindError,
                   "the published file \"%s\" is one of the updater's own files, which only the installation sets: "
                   "the publication is refused",
                   qUtf8Printable(name));
            return false;
        }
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
        // The zip's own name is already in seen, so a child of the same name is refused too.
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

// Splits the name into folded parts and compares those. For "Certs.\.\ca.pem" the split gives
// "Certs.", "." and "ca.pem"; trimming and folding leave "certs" and "ca.pem", and the first part
// matches an own folder.
bool ZuPublicationCheck::IsUpdatersOwn(const QString &name)
{
    QString separated = name;
    separated.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts;
    for (QString part : separated.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        while (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' ')))
            part.chop(1);
        if (!part.isEmpty())
            parts.append(part.toCaseFolded());
    }
    if (parts.isEmpty())
        return false;
    // A folder matches by the first part, so everything below it counts, but a file matches only
    // when it stands alone: "config.xml" does, "data/config.xml" does not.
    return OwnFolders().contains(parts.first()) || (parts.size() == 1 && OwnFiles().contains(parts.first()));
}
