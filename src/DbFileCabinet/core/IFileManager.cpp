/*
 * Joins the folder from the virtual GetFilesFolder and a name with a forward slash.
 */
#include "IFileManager.h"

namespace file_browser {

IFileManager::IFileManager() = default;
IFileManager::~IFileManager() = default;

QString IFileManager::GetDiskPath(const QString &name) const
{
    return GetFilesFolder() + QLatin1Char('/') + name;
}

} // namespace file_browser
