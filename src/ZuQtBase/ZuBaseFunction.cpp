/*
 * Helpers for deleting folders, showing byte counts and preparing the start of a GUI program on a
 * Unix-like system. The start-up helpers work on the process environment: EnsureRuntimeDirectory
 * may set XDG_RUNTIME_DIR, while RequireDisplay only reads, asking HasDisplayOrPlatform, which in
 * turn falls back on PlatformChosen.
 */
#include "ZuBaseFunction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace zubasefunction {

bool RemoveDirWithContent(const QString &folderPath)
{
    const QFileInfo root(folderPath);
    // exists() follows links and is false for a dangling one, so isSymLink is asked too; such a
    // link is then refused below instead of counting as gone.
    if (!root.exists() && !root.isSymLink())
        return true;
    if (root.isSymLink() || !root.isDir())
        return false;

    QStringList folders{folderPath};
    // The list grows while it is walked, so each folder stands before its sub-folders, as in d,
    // d/a, d/a/b. The second loop runs backwards and so finds every folder after its sub-folders
    // were removed.
    for (int i = 0; i < folders.size(); ++i) {
        // QDir::System also lists dangling links, which would otherwise stay unseen and make rmdir
        // fail.
        const QFileInfoList entries = QDir(folders.at(i)).entryInfoList(
            QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDir::Unsorted);
        for (const QFileInfo &entry : entries) {
            // Read-only entries are left alone, so their folder stays and the call fails.
            if (!entry.isSymLink() && !(entry.isReadable() && entry.isWritable()))
                continue;
            if (entry.isDir() && !entry.isSymLink()) {
                folders.append(entry.filePath());
            } else if (!QFile::remove(entry.filePath())) {
                return false;
            }
        }
    }
    for (int i = folders.size() - 1; i >= 0; --i) {
        if (!QDir().rmdir(folders.at(i)))
            return false;
    }
    return true;
}

QString FormatByteSize(qint64 bytes)
{
    constexpr qint64 kilo = 1024;
    constexpr qint64 mega = kilo * 1024;
    constexpr qint64 giga = mega * 1024;
    // The unit is chosen from the exact count, before rounding: 1536 gives "1.50KB" and 1048575
    // gives "1024.00KB".
    if (bytes < kilo)
        return QString::number(bytes) + QStringLiteral("B");
    if (bytes < mega)
        return QString::number(double(bytes) / kilo, 'f', 2) + QStringLiteral("KB");
    if (bytes < giga)
        return QString::number(double(bytes) / mega, 'f', 2) + QStringLiteral("M");
    return QString::number(double(bytes) / giga, 'f', 2) + QStringLiteral("G");
}

bool EnsureRuntimeDirectory()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return true;
    const QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-")
                                                + QString::number(getuid()));
    // An existing folder is no failure yet; the check below decides whether it will do.
    if (mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // Whatever was there before: only a folder of ours that nobody else can enter will do.
    struct stat status;
    // lstat does not follow a link, so a link to a suitable folder is refused. The mask 07777
    // covers the setuid, setgid and sticky bits, so mode 01700 is refused as well.
    if (lstat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid()
        || (status.st_mode & 07777) != 0700)
        return false;
    return qputenv("XDG_RUNTIME_DIR", folder);
}

bool PlatformChosen(int argc, char *argv[])
{
    // Being set is enough here, even to an empty value, whereas the display variables count only
    // when they are not empty.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i) {
        // Qt takes the option with one dash or two.
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

bool HasDisplayOrPlatform(int argc, char *argv[])
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || PlatformChosen(argc, argv);
}

bool RequireDisplay(int argc, char *argv[], const char *program)
{
    if (HasDisplayOrPlatform(argc, argv))
        return true;
    std::fprintf(stderr,
                 "%s: no display: neither DISPLAY nor WAYLAND_DISPLAY is set. Start it in a desktop session, "
                 "or with QT_QPA_PLATFORM=offscreen to run it without showing a window.\n",
                 program);
    return false;
}

} // namespace zubasefunction
