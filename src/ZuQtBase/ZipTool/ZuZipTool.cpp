/*
 * Writes and reads zip archives through QuaZip, one entry at a time. Packing opens the archive,
 * streams each source file through writeEntry and closes the archive; a tree is walked
 * recursively, with entry names taken from the folder titles. Unpacking first maps each entry name
 * to a path inside the destination, then makes a folder or streams the data through a QSaveFile.
 * Errors of QuaZip can surface as late as the closing of an entry or archive, so results are
 * judged after close.
 */
#include "ZuZipTool.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#define ZIP_DEBUG(message) (qDebug().noquote() << __FILE__ << __LINE__ << Q_FUNC_INFO << (message))

namespace {

constexpr qint64 kBlockSize = 1048576;

// Copies the source into the current entry of the archive, in blocks.
bool copyInto(QIODevice &source, QIODevice &target)
{
    QByteArray block;
    for (;;) {
        block = source.read(kBlockSize);
        // An empty block means either the end of the data or a failed read; atEnd tells them
        // apart.
        if (block.isEmpty())
            return source.atEnd();
        if (target.write(block) != block.size())
            return false;
    }
}

// Writes one entry, deflated, from a source file.
bool writeEntry(QuaZip &zip, const QString &entryName, const QString &sourcePath)
{
    if (!QFileInfo(sourcePath).isFile()) {
        ZIP_DEBUG(QStringLiteral("无法打开现有文件"));
        return false;
    }
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName, sourcePath), nullptr, 0, Z_DEFLATED,
                    Z_DEFAULT_COMPRESSION, false, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY)) {
        ZIP_DEBUG(QStringLiteral("无法创建压缩写入文件"));
        return false;
    }
    const bool copied = copyInto(source, entry);
    entry.close();
    // Closing finishes the compressed data and can itself fail, so the error code is read only
    // after it.
    return copied && entry.getZipError() == ZIP_OK;
}

bool g_ZipFile(QuaZip &zip, const ZuZipFileTreeItem &item)
{
    // A folder's own files come before its sub-folders. Folders get no entry of their own, so one
    // without any files below it does not appear in the archive.
    for (const QString &file : item.GetFiles()) {
        if (!writeEntry(zip, ZuZipFileTreeItem::s_GetRelativePath(&item, QFileInfo(file).fileName()), file))
            return false;
    }
    for (const ZuZipFileTreeItem *child : item.GetChildItems()) {
        if (!g_ZipFile(zip, *child))
            return false;
    }
    return true;
}

bool openForCreate(QuaZip &zip)
{
    zip.setUtf8Enabled(true);
    return zip.open(QuaZip::mdCreate);
}

bool closeArchive(QuaZip &zip)
{
    // The archive's central directory is written during close, so only the error code afterwards
    // tells whether the archive is complete.
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

QString withSlashes(const QString &path)
{
    return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The path an entry is unpacked to, or an empty text when it would land outside the folder.
QString targetPath(const QString &folder, const QString &entryName)
{
    const QString name = withSlashes(entryName);
    // Matches "/x" as well as "C:/x" and "C:x", on every platform, since an archive may come from
    // another system.
    const bool absolute = name.startsWith(QLatin1Char('/'))
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter());
    if (absolute)
        return QString();
    const QString target = QDir::cleanPath(folder + QLatin1Char('/') + name);
    // The slash at the end keeps siblings out: with folder "/out", the target "/output/x" starts
    // with "/out" but not with "/out/".
    const QString inside = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // An entry such as "./" cleans to the folder itself, which is allowed.
    return target == folder || target.startsWith(inside) ? target : QString();
}

// Unpacks the current entry to target; the file gets its name only once the entry was read
// whole and its checksum matched.
bool unpackEntry(QuaZip &zip, const QString &target)
{
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    if (!ZuZipTool::s_MakeFilePath(target))
        return false;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const bool copied = copyInto(entry, file);
    // QuaZip reports a checksum mismatch when an entry read to its end is closed, so close has to
    // come before the error check and before commit.
    entry.close();
    if (!copied || entry.getZipError() != UNZ_OK) {
        ZIP_DEBUG(QStringLiteral("解压文件损坏：") + target);
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

ZuZipTool::ZuZipTool() = default;
ZuZipTool::~ZuZipTool() = default;

void ZuZipTool::AddFile(const QString &path)
{
    m_root.AddFile(path);
}

ZuZipFileTreeItem *ZuZipTool::AddFileTreeItem(ZuZipFileTreeItem *item)
{
    return m_root.AddChildItem(item);
}

bool ZuZipTool::ZipFiles(const QString &zipPath) const
{
    return s_ZipFiles(m_root, zipPath);
}

bool ZuZipTool::s_ZipFiles(const QStringList &files, QString zipPath)
{
    QuaZip zip(zipPath);
    if (!openForCreate(zip)) {
        ZIP_DEBUG(QStringLiteral("无法创建压缩文件"));
        return false;
    }
    for (const QString &file : files) {
        if (!writeEntry(zip, QFileInfo(file).fileName(), file))
            return false;
    }
    return closeArchive(zip);
}

bool ZuZipTool::s_ZipFiles(const ZuZipFileTreeItem &tree, const QString &zipPath)
{
    QuaZip zip(zipPath);
    if (!openForCreate(zip))
        return false;
    const bool written = g_ZipFile(zip, tree);
    // closeArchive stands first so that the archive is closed even when writing an entry failed.
    return closeArchive(zip) && written;
}

bool ZuZipTool::s_UnZipFiles(const QString &zipPath, const QString &folder)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip)) {
        ZIP_DEBUG(QStringLiteral("无法打开压缩文件"));
        return false;
    }
    const QString base = QDir::cleanPath(QDir::current().absoluteFilePath(withSlashes(folder)));
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        const QString target = targetPath(base, name);
        if (target.isEmpty()) {
            ZIP_DEBUG(QStringLiteral("压缩文件条目越出目标文件夹：") + name);
            return false;
        }
        // The test uses the entry name because cleaning has already removed the trailing slash
        // from target.
        const bool isFolder = withSlashes(name).endsWith(QLatin1Char('/'));
        // The first failure ends the unpacking; entries unpacked before it stay in the folder.
        if (isFolder ? !QDir().mkpath(target) : !unpackEntry(zip, target))
            return false;
    }
    // The loop ends after the last entry as well as on a listing error. The code is read before
    // closeArchive, whose close sets a new one.
    const int listError = zip.getZipError();
    return (listError == UNZ_OK || listError == UNZ_END_OF_LIST_OF_FILE) && closeArchive(zip);
}

bool ZuZipTool::s_MakeFilePath(const QString &filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}
