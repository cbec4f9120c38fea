#pragma once

#include "IUiTreeFiller.h"

#include <utility>

// A tree filler that hands each folder to a function object:
// addFolder(void *parentUiItem, const QString &title, qint64 treeId, int warningCount) -> void *.
template <typename AddFolder>
class UiTreeFillerT : public IUiTreeFiller
{
public:
    explicit UiTreeFillerT(AddFolder addFolder)
        : m_addFolder(std::move(addFolder))
    {
    }

    void *AddFolderItem(void *parentUiItem, const QString &title, qint64 treeId, int warningCount) override
    {
        return m_addFolder(parentUiItem, title, treeId, warningCount);
    }

private:
    AddFolder m_addFolder;
};
