#pragma once

#include "DiskFileDevice.h"
#include "zudeployer_global.h"

namespace zudeployer {

// The local device of the Ice and HTTP transfers: files travel under the server's names
// (project name + "/" + name + ".xml") and lie on disk under their own names below the root.
// A name that the mapping turns into one leading out of the root (ZuInstallPath) is refused:
// it maps to no path, so every operation on it fails.
class ZUDEPLOYER_EXPORT ProjectnameCastDiskFileDevice : public zuft::DiskFileDevice
{
public:
    ProjectnameCastDiskFileDevice(const QString &projectName, const QString &root);
    ~ProjectnameCastDiskFileDevice() override;

    // Drops the project name and the one character after it when the name begins with it
    // (letter case counts), then a trailing ".xml", and gives root + "/" + the rest.
    QString GetFileDiskPath(const QString &relative) const override;

private:
    const QString m_projectName;
    const QString m_root;
};

} // namespace zudeployer
