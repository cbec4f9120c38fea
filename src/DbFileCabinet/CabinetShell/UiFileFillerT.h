#pragma once

#include "IUiFileFiller.h"

#include <utility>

// A folder filler that hands each sub-folder and each file to its function object:
// addFolder(const QString &title, qint64 treeId) and
// addFile(const QString &diskFileName, const QString &fileName, const QString &extension,
//         const QList<int> &actions, qint64 dataId, const FileUiState &state).
template <typename AddFolder, typename AddFile>
class UiFileFillerT : public IUiFileFiller
{
public:
    UiFileFillerT(AddFolder addFolder, AddFile addFile)
        : m_addFolder(std::move(addFolder))
        , m_addFile(std::move(addFile))
    {
    }

    void AddFolderItem(const QString &title, qint64 treeId) override { m_addFolder(title, treeId); }
    void AddFileItem(const QString &diskFileName, const QString &fileName, const QString &extension,
                     const QList<int> &actions, qint64 dataId, const FileUiState &state) override
    {
        m_addFile(diskFileName, fileName, extension, actions, dataId, state);
    }

private:
    AddFolder m_addFolder;
    AddFile m_addFile;
};
