/*
 * Turns a server-side file name into a path below the local root by stripping the server's
 * additions and checking what remains.
 */
#include "ProjectnameCastDiskFileDevice.h"

#include "ZuInstallPath.h"

namespace zudeployer {

ProjectnameCastDiskFileDevice::ProjectnameCastDiskFileDevice(const QString &projectName, const QString &root)
    : zuft::DiskFileDevice(root)
    , m_projectName(projectName)
    , m_root(root)
{
}

ProjectnameCastDiskFileDevice::~ProjectnameCastDiskFileDevice() = default;

QString ProjectnameCastDiskFileDevice::GetFileDiskPath(const QString &relative) const
{
    QString name = relative;
    // With the project name App, App/bin/a.txt.xml becomes bin/a.txt. An empty project name strips
    // nothing in front.
    if (!m_projectName.isEmpty() && name.startsWith(m_projectName))
        name = name.mid(m_projectName.size() + 1);
    if (name.endsWith(QLatin1String(".xml")))
        name.chop(4);
    if (!ZuInstallPath::CheckName(name, m_root, "transferred file"))
        return QString();
    return zuft::DiskFileDevice::GetFileDiskPath(name);
}

} // namespace zudeployer
