/*
 * Joins paths onto the root that the concrete manager's GetDiskPath() returns; an empty
 * relativePath leaves a trailing slash.
 */
#include "ZuIFileManager.h"

namespace zufile_browser {

ZuIFileManager::~ZuIFileManager() = default;

QString ZuIFileManager::GetFileDiskPath(const QString &relativePath)
{
    return GetDiskPath() + QLatin1Char('/') + relativePath;
}

} // namespace zufile_browser
