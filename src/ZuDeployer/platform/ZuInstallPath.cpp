#include "ZuInstallPath.h"

#include "ZuLog.h"
#include "ZuPathCheck.h"

#include <QDir>
#include <QFileInfo>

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
    QString separated = name;
    separated.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return !separated.split(QLatin1Char('/')).contains(QStringLiteral(".."));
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

bool ZuInstallPath::StaysInside(const QString &name, const QString &folder)
{
    const QString base = Resolve(QDir(folder).absolutePath(), 0);
    const QString target = Resolve(QDir(folder).absolutePath() + QLatin1Char('/') + name, 0);
    return !base.isEmpty() && !target.isEmpty() && IsUnder(target, base);
}

// Goes down the path part by part as the system would: a part that is a link (also one whose
// target is missing) is replaced by where it points; parts that do not exist are taken as they
// are. On this system only "/" separates. Empty for a loop of links.
QString ZuInstallPath::Resolve(const QString &absolutePath, int depth)
{
    if (depth > 40)
        return QString();
    QString resolved;
    const QStringList parts = QDir::cleanPath(absolutePath).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString next = resolved + QLatin1Char('/') + part;
        const QFileInfo info(next);
        if (info.isSymLink()) {
            resolved = Resolve(info.symLinkTarget(), depth + 1);
            if (resolved.isEmpty())
                return QString();
        } else {
            resolved = next;
        }
    }
    return resolved.isEmpty() ? QStringLiteral("/") : resolved;
}

} // namespace zudeployer
