#pragma once

#include "zuqtbase_global.h"
#include "ZuZipFileTreeItem.h"

#include <QString>
#include <QStringList>

// Packs files into a zip archive, flat (each file under its own name) or laid out as a tree of
// ZuZipFileTreeItem folders, and unpacks an archive into a folder. Entries are deflated; names are
// stored in UTF-8. Every operation answers false on failure and says why on Qt's debug output.
class ZUQTBASE_EXPORT ZuZipTool
{
    Q_DISABLE_COPY(ZuZipTool)

public:
    ZuZipTool();
    virtual ~ZuZipTool();

    // Stores the file under its own name at the top of the archive.
    void AddFile(const QString &path);
    // Takes item over as a top folder of the archive and returns it; null is returned unchanged.
    ZuZipFileTreeItem *AddFileTreeItem(ZuZipFileTreeItem *item);
    bool ZipFiles(const QString &zipPath) const;

    // A new archive (an existing file is replaced) holding each file under its own name, in list
    // order. A missing file ends it with false, keeping the entries written before.
    static bool s_ZipFiles(const QStringList &files, QString zipPath);
    // A new archive laid out as the tree.
    static bool s_ZipFiles(const ZuZipFileTreeItem &tree, const QString &zipPath);

    // Unpacks every entry into folder, keeping the entries' paths (split at "/" and "\" alike) and
    // making the folders they name. An entry that would land outside folder (an absolute path, or
    // one that climbs out with "..") ends it with false before anything of it is written. A file
    // is written under its final name only when all of it arrived intact, so a damaged entry (bad
    // checksum, failed read or write) leaves no half-written file behind.
    static bool s_UnZipFiles(const QString &zipPath, const QString &folder);

    // Makes sure the folder that will hold filePath exists.
    static bool s_MakeFilePath(const QString &filePath);

private:
    ZuZipFileTreeItem m_root;
};
