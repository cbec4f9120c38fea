#pragma once

#include "ZuFileFillStatus.h"
#include "ZuQuickCmd.h"

#include <QList>
#include <QString>

namespace zufile_browser {

// Receives the contents of one folder from a file manager: its subfolders, then its files.
class ZuIUiFileFiller
{
public:
    virtual ~ZuIUiFileFiller() = default;
    virtual void FillFolderRow(const QString &title, unsigned long id) = 0;
    // path: the file's absolute path; name: without the extension; ext: without the dot.
    virtual void FillFileRow(const QString &path, const QString &name, const QString &ext,
                             const QList<ZuQuickCmd> &cmds, unsigned long id, const ZuFileFillStatus &status) = 0;
};

} // namespace zufile_browser
