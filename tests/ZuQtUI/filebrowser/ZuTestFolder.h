#pragma once

#include <QString>
#include <QStringList>

namespace zufile_browser {
class ZuADiskFileManager;
}

namespace zutest {

// Makes the entries under root: a name ending in "/" is a folder, any other a file whose content
// is its name, or the text after "=" ("a/b.txt=hello"). False when one cannot be made.
bool MakeFolderTree(const QString &root, const QStringList &entries);
bool WriteFile(const QString &path, const QByteArray &content);
QByteArray ReadFile(const QString &path);

// Every file and folder under root (folders end in "/"), relative to it, sorted; links are listed
// but not entered.
QStringList DiskListing(const QString &root);
// The same for the manager's tree.
QStringList TreeListing(zufile_browser::ZuADiskFileManager &manager);

} // namespace zutest
