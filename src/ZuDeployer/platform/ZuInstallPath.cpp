#include "ZuInstallPath.h"

#include "ZuLog.h"
#include "ZuPathCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace zudeployer {

namespace {

bool IsUnder(const QString &path, const QString &folder)
{
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool HasDrive(const QString &name)
{
    return name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter();
}

} // namespace

bool ZuInstallPath::IsSafeRelativeName(const QString &name)
{
    if (!zuft::ZuPathCheck::IsSafeName(name.toStdString()) || HasDrive(name))
        return false;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    return !name.split(separators).contains(QStringLiteral(".."));
}

bool ZuInstallPath::IsSafeName(const QString &name, const QString &folder)
{
    return IsSafeRelativeName(name) && StaysInside(name, folder);
}

bool ZuInstallPath::CheckName(const QString &name, const QString &folder, const char *what)
{
    if (IsSafeName(name, folder))
        return true;
    ZU_LOG(zulog::KindError, "%s \"%s\" is refused: it does not name a place inside %s", what,
           qUtf8Printable(name), qUtf8Printable(folder));
    return false;
}

bool ZuInstallPath::CheckRelativeName(const QString &name, const char *what)
{
    if (IsSafeRelativeName(name))
        return true;
    ZU_LOG(zulog::KindError, "%s \"%s\" is refused: it is no relative name", what, qUtf8Printable(name));
    return false;
}

QString ZuInstallPath::Join(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

// Walks the real path (on this system only "/" separates) from the folder down to the name and
// looks at every part that exists: a link must resolve to a place inside the folder.
bool ZuInstallPath::StaysInside(const QString &name, const QString &folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return true; // no folder yet, so nothing below it exists
    QString current = QDir(folder).absolutePath();
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        current += QLatin1Char('/') + part;
        const QFileInfo info(current);
        if (info.isSymLink()) {
            const QString target = info.canonicalFilePath();
            if (target.isEmpty() || !IsUnder(target, canonicalFolder))
                return false;
        } else if (!info.exists()) {
            return true;
        }
    }
    return true;
}

} // namespace zudeployer
