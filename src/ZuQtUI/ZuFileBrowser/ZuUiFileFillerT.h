#pragma once

#include "ZuIUiFileFiller.h"

#include <utility>

namespace zufile_browser {

// A file filler that hands folder rows to the first callable and file rows to the second, with
// the arguments of FillFolderRow and FillFileRow.
template <class FolderF, class FileF>
class ZuUiFileFillerT : public ZuIUiFileFiller
{
public:
    ZuUiFileFillerT(FolderF fillFolder, FileF fillFile)
        : m_fillFolder(std::move(fillFolder))
        , m_fillFile(std::move(fillFile))
    {
    }

    void FillFolderRow(const QString &title, unsigned long id) override { m_fillFolder(title, id); }
    void FillFileRow(const QString &path, const QString &name, const QString &ext, const QList<ZuQuickCmd> &cmds,
                     unsigned long id, const ZuFileFillStatus &status) override
    {
        m_fillFile(path, name, ext, cmds, id, status);
    }

private:
    FolderF m_fillFolder;
    FileF m_fillFile;
};

} // namespace zufile_browser
